#include "GraphTools.h"

#include "TrendDesign.h"
#include "frmRosePlot.h"
#include "frmTrend.h"
#include "frmWindDirection.h"
#include "shell/ToolTable.h"

void registerGraphTools(ToolTable& tools)
{
    for (const TrendDesign& design : trendDesigns())
        tools.add(design.showTool,
                  [&design](MainWindowHost& host) { frmTrend::open(host.state(), host.mdiArea(), design); });
    tools.add("miWindPlot", [](MainWindowHost& host) { frmRosePlot::open(host.state(), host.mdiArea()); });
    tools.add("miWindDirection",
              [](MainWindowHost& host) { frmWindDirection::open(host.state(), host.mdiArea()); });
}
