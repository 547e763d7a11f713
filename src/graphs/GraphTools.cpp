/*
 * Registers a maker with the caller's add for each chart window: one per trend design, then the
 * rose plot and the wind-direction window. Each maker opens its window when it is called.
 */
#include "GraphTools.h"

#include "TrendDesign.h"
#include "frmRosePlot.h"
#include "frmTrend.h"
#include "frmWindDirection.h"

void registerGraphWindows(WeatherViews& views, QMdiArea* area,
                          const std::function<void(const QString& window, WindowMaker make)>& add)
{
    for (const TrendDesign& design : trendDesigns())
        add(design.window, [&views, area, &design] { return frmTrend::open(views, area, design); });
    add("frmRosePlot", [&views, area] { return frmRosePlot::open(views, area); });
    add("frmWindDirection", [&views, area] { return frmWindDirection::open(views, area); });
}
