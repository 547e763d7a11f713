#include "MessageBoxWidgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon iconOf(int icon)
{
    switch (icon) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString buttonText(int answer)
{
    switch (answer) {
    case vbCancel:
        return "Cancel";
    case vbAbort:
        return "&Abort";
    case vbRetry:
        return "&Retry";
    case vbIgnore:
        return "&Ignore";
    case vbYes:
        return "&Yes";
    case vbNo:
        return "&No";
    default:
        return "OK";
    }
}
} // namespace

int showMessageBox(const MsgBoxCall& call)
{
    QMessageBox box(iconOf(call.icon()), call.title, call.prompt, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const std::vector<int> set = call.answers();
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (int answer : set) {
        const auto role = (answer == vbCancel) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        answers.emplace_back(box.addButton(buttonText(answer), role), answer);
    }
    const int def = call.defaultButton();
    if (def < int(answers.size()))
        box.setDefaultButton(qobject_cast<QPushButton*>(answers[def].first));
    box.exec();
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button)
            return answer;
    // Closed without a button: the box's cancel answer, or its only answer.
    for (int answer : set)
        if (answer == vbCancel)
            return vbCancel;
    return set.front();
}

void installWidgetMessageBoxes()
{
    // Started by a script that cannot click: CIRRODYN_ANSWER_BOXES holds the answer to give.
    const QByteArray scripted = qgetenv("CIRRODYN_ANSWER_BOXES");
    if (!scripted.isEmpty()) {
        const int wanted = scripted.toInt();
        setMsgBoxHandler([wanted](const MsgBoxCall& call) { return scriptedAnswer(call, wanted); });
        return;
    }
    setMsgBoxHandler(showMessageBox);
}
