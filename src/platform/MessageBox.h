#pragma once
// Message boxes as logic asks them: the prompt, title, icon, buttons and default button go in,
// the answer comes out. Each program installs the window implementation at its start
// (platform/MessageBoxWidgets.h); tests answer through the same handler (tests/support).
#include <QString>
#include <functional>
#include <vector>

// Buttons, icons and default button, added together as the callers write them.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// Shows a box and returns the button chosen. An empty title shows "Cirrodyn".
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

struct MsgBoxCall {
    QString prompt;
    int buttons = 0; // as passed: buttons + icon + default button
    QString title;   // as shown, "Cirrodyn" when none was given
    int icon() const { return buttons & 0x70; }
    int buttonSet() const { return buttons & 0x0F; }
    int defaultButton() const { return (buttons >> 8) & 0x3; } // index into answers()
    // The answers of the box's buttons, in the order the buttons stand.
    std::vector<int> answers() const;
};

// While a handler is set no box appears: the handler sees each call and gives the answer.
using MsgBoxHandler = std::function<int(const MsgBoxCall&)>;
void setMsgBoxHandler(MsgBoxHandler handler);
// A box answered without a person: wanted when the box has that button, else its first; the
// box is written to the error output, so that a script sees what was asked.
int scriptedAnswer(const MsgBoxCall& call, int wanted);
// Writes the box to the error output as scriptedAnswer does.
void writeScriptedBox(const MsgBoxCall& call);
// The handler in place (empty when none).
const MsgBoxHandler& msgBoxHandler();

// What answers while no handler is installed: the default button, the prompt on stderr, so that
// a program without windows (or a test that forgot its recorder) never waits for a person.
int defaultAnswer(const MsgBoxCall& call);
