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
    // Stopped by the system: close as the user would, so that the close steps still run.
    onTermSignals([&window] { window.close(); });
    if (!window.load())
        return 1;
    window.show();
    const QString notice = takeSettingsStoreNotice();
    if (!notice.isEmpty())
        MsgBox(notice, vbExclamation, "Cirrodyn - Settings");
    return app.exec();
}
