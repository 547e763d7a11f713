/*
 * Routes every MsgBox call through one process-wide handler. With no handler set, defaultAnswer
 * prints the prompt and returns the default button. MsgBoxCall splits the packed buttons value
 * into a button set and a default index into answers(), and the scripted helpers use answers() to
 * reach the same results without a window.
 */
#include "MessageBox.h"

#include <cstdio>

namespace {
MsgBoxHandler g_handler;
}

std::vector<int> MsgBoxCall::answers() const
{
    switch (buttonSet()) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        // vbOKOnly, and any button set not listed above, has only OK.
        return {vbOK};
    }
}

int defaultAnswer(const MsgBoxCall& call)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(call.title), qPrintable(call.prompt));
    const std::vector<int> set = call.answers();
    const int def = call.defaultButton();
    // A default index past the set falls back to the first button. For example, vbOKOnly +
    // vbDefaultButton3 gives index 2 against a set of one, so the answer is OK.
    return def < int(set.size()) ? set[def] : set.front();
}

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    const MsgBoxCall call{prompt, buttons, title.isEmpty() ? QStringLiteral("Cirrodyn") : title};
    if (g_handler)
        return g_handler(call);
    return defaultAnswer(call);
}

int scriptedAnswer(const MsgBoxCall& call, int wanted)
{
    const std::vector<int> set = call.answers();
    int answer = set.front();
    for (int value : set)
        if (value == wanted)
            answer = value;
    writeScriptedBox(call);
    return answer;
}

void writeScriptedBox(const MsgBoxCall& call)
{
    std::fprintf(stderr, "Cirrodyn box [%s]: %s\n", qPrintable(call.title),
                 qPrintable(QString(call.prompt).replace(QLatin1Char('\n'), QLatin1String(" / "))));
    // The flush makes the line visible right away to a script that reads the error output while
    // the box waits.
    std::fflush(stderr);
}

void setMsgBoxHandler(MsgBoxHandler handler)
{
    g_handler = std::move(handler);
}

const MsgBoxHandler& msgBoxHandler()
{
    return g_handler;
}
