#include "GraphTools.h"

#include "TrendDesign.h"
#include "frmRosePlot.h"
#include "frmTrend.h"
#include "frmWindDirection.h"

void registerGraphWindows(CirrodynState& state, QMdiArea* area,
                          const std::function<void(const QString& window, WindowMaker make)>& add)
{
    for (const TrendDesign& design : trendDesigns())
        add(design.window, [&state, area, &design] { return frmTrend::open(state, area, design); });
    add("frmRosePlot", [&state, area] { return frmRosePlot::open(state, area); });
    add("frmWindDirection", [&state, area] { return frmWindDirection::open(state, area); });
}
