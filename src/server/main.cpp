// Nubilo, the weather relay server.
#include "platform/MessageBoxWidgets.h"
#include "server/Nubilo.h"
#include "server/RelayServer.h"
#include "server/frmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installWidgetMessageBoxes();

    // A second Nubilo ends at once, so Cirrodyn may start one whether or not one runs.
    const auto instanceLock = nubilo::claimSingleInstance();
    if (!instanceLock)
        return 0;

    nubilo::RelayServer server;
    if (!nubilo::startNubilo(server))
        return 1;

    nubilo::frmMain window(server);
    window.showAtStart();
    // Reading the port may have found the store unreadable; the box runs the relay meanwhile.
    nubilo::showSettingsStoreNotice();
    return app.exec();
}
