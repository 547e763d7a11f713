#include "frmMain.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Cirrodyn");
    frmMain window;
    if (!window.load())
        return 1;
    window.show();
    const QString notice = takeSettingsStoreNotice();
    if (!notice.isEmpty())
        MsgBox(notice, vbExclamation, "Cirrodyn - Settings");
    return app.exec();
}
