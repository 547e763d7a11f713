/*
 * Binds five tool names in the tool table to actions on the main window host: closing the window,
 * the weather panel, the port dialog and two page sends.
 */
#include "live/ShellTools.h"

#include "live/Pager.h"
#include "live/frmProperties.h"
#include "live/frmWeather.h"
#include "shared/ToolTable.h"

#include <QWidget>

void registerShellTools(ToolTable& tools)
{
    tools.add("miExit", [](MainWindowHost& host) { host.window()->close(); });
    tools.add("miWeather",
              [](MainWindowHost& host) { openWeatherPanel(host.state(), host.mdiArea()); });
    // The dialog is modal: exec blocks until it closes, and the dialog is destroyed when the
    // lambda returns.
    tools.add("miProperties", [](MainWindowHost& host) {
        frmProperties dialog(host.link(), host.window());
        dialog.exec();
    });
    tools.add("btnSendPage", [](MainWindowHost& host) { host.pager().forcePage(); });
    tools.add("btnSend", [](MainWindowHost& host) { host.pager().customPage(host.pageMessage()); });
}
