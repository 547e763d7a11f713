#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MsgBoxHandler g_handler;

QMessageBox::Icon iconOf(int buttons)
{
    switch (buttons & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The answers of each button set, in the order the buttons stand.
std::vector<std::pair<int, QString>> buttonsOf(int buttons)
{
    switch (buttons & 0x0F) {
    case vbOKCancel: return {{vbOK, "OK"}, {vbCancel, "Cancel"}};
    case vbAbortRetryIgnore: return {{vbAbort, "&Abort"}, {vbRetry, "&Retry"}, {vbIgnore, "&Ignore"}};
    case vbYesNoCancel: return {{vbYes, "&Yes"}, {vbNo, "&No"}, {vbCancel, "Cancel"}};
    case vbYesNo: return {{vbYes, "&Yes"}, {vbNo, "&No"}};
    case vbRetryCancel: return {{vbRetry, "&Retry"}, {vbCancel, "Cancel"}};
    default: return {{vbOK, "OK"}};
    }
}

int defaultIndex(int buttons) { return (buttons >> 8) & 0x3; }
}

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    MsgBoxCall call{prompt, buttons, title.isEmpty() ? QStringLiteral("Cirrodyn") : title};
    if (g_handler)
        return g_handler(call);

    QMessageBox box(iconOf(buttons), call.title, prompt, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const auto set = buttonsOf(buttons);
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const auto& [answer, text] : set) {
        const auto role = (answer == vbCancel) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        answers.emplace_back(box.addButton(text, role), answer);
    }
    const int def = defaultIndex(buttons);
    if (def < int(answers.size()))
        box.setDefaultButton(qobject_cast<QPushButton*>(answers[def].first));
    box.exec();
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button)
            return answer;
    // Closed without a button: the box's cancel answer, or its only answer.
    for (const auto& [answer, text] : set)
        if (answer == vbCancel)
            return vbCancel;
    return set.front().first;
}

int defaultAnswer(int buttons)
{
    const auto set = buttonsOf(buttons);
    const int def = defaultIndex(buttons);
    return def < int(set.size()) ? set[size_t(def)].first : set.front().first;
}

void setMsgBoxHandler(MsgBoxHandler handler) { g_handler = std::move(handler); }

MsgBoxRecorder::MsgBoxRecorder(int answer) : m_answer(answer)
{
    setMsgBoxHandler([this](const MsgBoxCall& call) {
        m_calls.push_back(call);
        return m_answer ? m_answer : buttonsOf(call.buttons).front().first;
    });
}

MsgBoxRecorder::~MsgBoxRecorder() { setMsgBoxHandler(nullptr); }
