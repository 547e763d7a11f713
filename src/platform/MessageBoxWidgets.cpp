#include "MessageBoxWidgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QSpacerItem>

#include <algorithm>
#include <unistd.h>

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

// The title in bold, with room for the title bar's buttons on either side of a centred title.
int titleBarWidth(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

// A text taller than the screen has room for would push the buttons off it: the text then
// scrolls in a part as tall as two thirds of the screen (never less than ten lines), wrapped
// at the width the box gives any long text, and the buttons stay in view. A text that fits
// leaves the box as it is.
void scrollTextTallerThanTheScreen(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QWidget* parent = box.parentWidget();
    const QScreen* screen = parent ? parent->screen() : box.screen();
    if (!label || !grid || !screen)
        return;
    const QRect available = screen->availableGeometry();
    label->setWordWrap(false);
    const int width = std::min({label->sizeHint().width(), available.width() / 2, 500});
    label->setWordWrap(true);
    const int tallest =
        std::max(10 * label->fontMetrics().lineSpacing(), available.height() * 2 / 3);
    if (label->heightForWidth(width) <= tallest)
        return;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("cirrodyn_msgbox_scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setWidgetResizable(true);
    area->setWidget(label);
    area->setMinimumSize(width + area->verticalScrollBar()->sizeHint().width(), tallest);
    grid->addWidget(area, row, column, rows, columns);
}

// A box that a script answers when it chooses: written to the error output, it stays up, with
// events running as under a box on the screen, until a line of the standard input brings the
// answer. At the input's end (or once the program is told to end) it takes its default button.
int answerFromInput(const MsgBoxCall& call)
{
    static QByteArray input; // read past the line a box took
    writeScriptedBox(call);
    if (!input.contains('\n')) {
        QEventLoop loop;
        QSocketNotifier readable(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
            char bytes[256];
            const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (got > 0)
                input.append(bytes, got);
            if (got <= 0 || input.contains('\n')) {
                readable.setEnabled(false);
                loop.quit();
            }
        });
        loop.exec();
    }
    const std::vector<int> set = call.answers();
    const qsizetype end = input.indexOf('\n');
    if (end < 0) {
        const int def = call.defaultButton();
        return def < int(set.size()) ? set[def] : set.front();
    }
    const int wanted = input.left(end).trimmed().toInt();
    input.remove(0, end + 1);
    for (int answer : set)
        if (answer == wanted)
            return answer;
    return set.front();
}
} // namespace

void makeRoomForTitle(QDialog& dialog)
{
    const int width = titleBarWidth(dialog.windowTitle());
    // A message box sets its own fixed size from its layout: the room goes into the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        grid && qobject_cast<QMessageBox*>(&dialog)) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
        return;
    }
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), width));
}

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
    makeRoomForTitle(box);
    scrollTextTallerThanTheScreen(box);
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
    // Started by a script that cannot click: CIRRODYN_ANSWER_BOXES holds the answer to give, or
    // "stdin" when each answer comes as a line of the standard input.
    const QByteArray scripted = qgetenv("CIRRODYN_ANSWER_BOXES");
    if (scripted == "stdin") {
        setMsgBoxHandler(answerFromInput);
        return;
    }
    if (!scripted.isEmpty()) {
        const int wanted = scripted.toInt();
        setMsgBoxHandler([wanted](const MsgBoxCall& call) { return scriptedAnswer(call, wanted); });
        return;
    }
    setMsgBoxHandler(showMessageBox);
}
