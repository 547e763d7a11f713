#include "Globals.h"
#include "frmMain.h"
#include "platform/FileDialog.h"
#include "racelog/frmLog.h"
#include "racelog/frmRaceLogs.h"
#include "reports/frmVPE.h"
#include "platform/MessageBoxWidgets.h"
#include "platform/Registry.h"
#include "platform/TermSignals.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Cirrodyn");
    installWidgetMessageBoxes();
    CirrodynState state;
    frmMain window(state);
    RaceLogDesk::of(window);
    frmLog::previewHandler = [&window](frmLog& log, const QString& item, const QString& title) {
        showRaceLogSheet(window.state(), window.mdiArea(), log.log(), item, title);
    };
    bool stopRequested = false;
    // Stopped by the system: close as the user would, so that the close steps still run.
    onTermSignals([&window, &stopRequested] {
        if (window.isVisible()) {
            // Nobody is there to answer what the close asks: each box takes its default
            // button (a race log that has a file is saved to it), a file dialog is cancelled.
            const MsgBoxHandler boxes = msgBoxHandler();
            setMsgBoxHandler([](const MsgBoxCall& call) { return defaultAnswer(call); });
            setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
            window.close();
            if (window.isVisible()) {
                setMsgBoxHandler(boxes);
                setFileDialogHandler(nullptr);
            }
        } else
            stopRequested = true;   // still loading
        // A box still up (one of the load, or one that no window owns) would wait for an
        // answer nobody gives; every loop ends, and boxes shown later return at once. A close
        // that was refused keeps the program running, as it would for the user.
        if (stopRequested || !window.isVisible())
            QCoreApplication::exit(0);
    });
    if (!window.load())
        return 1;
    if (stopRequested) {
        window.close();
        return 0;
    }
    window.show();
    // A race log named on the command line opens in a window.
    if (const QString path = commandLinePath(app.arguments()); !path.isEmpty())
        openRaceLogFile(window, path);
    const QString notice = takeSettingsStoreNotice();
    if (!notice.isEmpty()) {
        // Said on stderr too: a box may have nobody to read it.
        std::fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
        std::fflush(stderr);
        MsgBox(notice, vbExclamation, "Cirrodyn - Settings");
    }
    // Stopped while a box of the start was up: the window has closed already.
    if (!window.isVisible())
        return 0;
    return app.exec();
}
