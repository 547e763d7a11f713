#include "Globals.h"
#include "frmMain.h"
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
    bool stopRequested = false;
    // Stopped by the system: close as the user would, so that the close steps still run.
    onTermSignals([&window, &stopRequested] {
        if (window.isVisible())
            window.close();
        else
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
    const QString notice = takeSettingsStoreNotice();
    if (!notice.isEmpty()) {
        // Said on stderr too: a box may have nobody to read it.
        std::fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
        std::fflush(stderr);
        MsgBox(notice, vbExclamation, "Cirrodyn - Settings");
    }
    return app.exec();
}
