#include "GraphTools.h"

#include "TrendDesign.h"
#include "frmRosePlot.h"
#include "frmTrend.h"
#include "frmWindDirection.h"
#include "shell/ViewCommands.h"

void registerGraphTools()
{
    for (const TrendDesign& design : trendDesigns())
        registerWindowTool(design.showTool, [&design](QMdiArea* area) { frmTrend::open(area, design); });
    registerWindowTool("miWindPlot", [](QMdiArea* area) { frmRosePlot::open(area); });
    registerWindowTool("miWindDirection", [](QMdiArea* area) { frmWindDirection::open(area); });
}
