#pragma once
// Cirrodyn's start: which kind of start this is (a handoff to the running Cirrodyn, the
// display-only instance, or the normal one), the splash, the main window, and what the start
// opens or starts.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QApplication;
class QWidget;

struct StartOptions {
    // The least time the splash is up; the main window is built and loaded meanwhile.
    int splashPauseMs = 1000;
    // Runs once the main window is shown, and then ends the program (for timing the start).
    std::function<void()> shown;
    // How long a start with a path waits for the normal instance, while that one is starting,
    // to take the path.
    int handoffWaitMs = 20000;
    // The normal instance stops itself (as at SIGTERM) each time it has told a later start that
    // it is ready for its path: the stop then comes between the handoff's steps (for tests).
    bool stopWhenReady = false;
};

// The command line as one path: the program's arguments joined by blanks, unchanged otherwise.
QString commandLineOf(const QStringList& arguments);
// The command line's path made whole: a relative path names the file in folder, the folder where
// the start was made (the normal instance that opens it works in another). An absolute or empty
// path stays as it is; a relative path with a folder that is not whole (the start's folder could
// not be read) gives an empty text.
QString wholePathOf(const QString& commandLine, const QString& folder);

// Runs Cirrodyn; the program's exit code.
int Main(QApplication& app, const QString& commandLine, const StartOptions& options = {});

class frmMain;
struct clsMonitor;
class clsMonitors;

// The display-only instance's start: Nubilo from the program's folder, the relay connected,
// the window on the second screen. False when the instance must end (said to the user when
// Nubilo is missing or does not start).
bool startDisplayOnly(frmMain& window);

// The monitor for the display-only instance: the first in the list that does not hold the
// point where the normal instance stands; nullptr with a single monitor.
const clsMonitor* secondMonitor(const clsMonitors& monitors, const QPoint& normalInstanceAt);

// Moves the display-only instance's window to a screen other than the normal instance's and
// maximises it there; with a single screen, beside the normal instance's window. True when done.
bool PlaceOnSecondMonitor(QWidget* window);
// The program that the display-only instance starts.
QString nubiloPath();
