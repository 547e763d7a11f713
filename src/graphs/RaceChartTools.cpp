#include "RaceChartTools.h"

#include "frmGraph.h"
#include "frmGraphET.h"
#include "frmGraphTS.h"

const std::vector<RaceChartWindow>& raceChartWindows()
{
    static const std::vector<RaceChartWindow> windows{
        {"frmGraph",
         [](CirrodynState& state, QMdiArea* area) -> QWidget* {
             return openRunChart(state, area);
         }},
        {"frmGraphTS",
         [](CirrodynState& state, QMdiArea* area) -> QWidget* {
             return openTsrChart(state, area);
         }},
        {"frmGraphET",
         [](CirrodynState& state, QMdiArea* area) -> QWidget* { return openPfChart(state, area); }},
    };
    return windows;
}
