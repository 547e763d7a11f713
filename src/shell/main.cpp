#include "frmMain.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/TermSignals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Cirrodyn");
    frmMain window;
    bool stopRequested = false;
    // Stopped by the system: close as the user would, so that the close steps still run.
    onTermSignals([&window, &stopRequested] {
        if (window.isVisible()) {
            window.close();
            return;
        }
        // Still loading: a box of the load would wait for an answer nobody gives, and the
        // window would then show as if nothing had been asked. Its boxes only inform.
        stopRequested = true;
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    if (!window.load())
        return 1;
    if (stopRequested) {
        window.close();
        return 0;
    }
    window.show();
    const QString notice = takeSettingsStoreNotice();
    if (!notice.isEmpty())
        MsgBox(notice, vbExclamation, "Cirrodyn - Settings");
    return app.exec();
}
