#include "RaceChartTools.h"

#include "frmGraph.h"
#include "frmGraphET.h"
#include "frmGraphTS.h"
#include "shell/ToolTable.h"

void registerRaceChartTools(ToolTable& tools)
{
    tools.add("miGraph", [](MainWindowHost& host) { openRunChart(host.state(), host.mdiArea()); });
    tools.add("miGraphTS", [](MainWindowHost& host) { openTsrChart(host.state(), host.mdiArea()); });
    tools.add("miGraphET", [](MainWindowHost& host) { openPfChart(host.state(), host.mdiArea()); });
}
