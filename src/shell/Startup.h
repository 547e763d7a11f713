#pragma once
// Cirrodyn's start: which kind of start this is (a handoff to the running Cirrodyn, the
// display-only instance, or the normal one), the splash, the main window, and what the start
// opens or starts.
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

struct StartOptions {
    int splashPauseMs = 1000;
    // Ends the program once the main window is shown (for timing the start).
    bool quitWhenShown = false;
};

// The command line as one path: the program's arguments joined by blanks, unchanged otherwise.
QString commandLineOf(const QStringList& arguments);

// Runs Cirrodyn; the program's exit code.
int Main(QApplication& app, const QString& commandLine, const StartOptions& options = {});

// Moves the display-only instance's window to a screen other than the normal instance's and
// maximises it there. True when done, also with a single screen (nothing moves then).
bool PlaceOnSecondMonitor(QWidget* window);
// The program that the display-only instance starts.
QString nubiloPath();
