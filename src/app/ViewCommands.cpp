/*
 * Clears every open weather chart in a fixed order, skipping any window the view store reports as
 * closed.
 */
#include "app/ViewCommands.h"

#include "graphs/WeatherWindows.h"
#include "live/Globals.h"

void ClearViews(CirrodynState& state)
{
    for (Trend trend : {Trend::WindSpeed, Trend::ABP, Trend::RH, Trend::GR, Trend::VP, Trend::AADA})
        if (TrendView* view = state.views.trend(trend))
            view->clearGraph();
    // The wind rose is cleared only when it is flagged open and its pointer is set.
    if (state.views.bRosePlotOpen && state.views.rosePlot)
        state.views.rosePlot->clearValues();
    for (Trend trend : {Trend::ADR, Trend::CF})
        if (TrendView* view = state.views.trend(trend))
            view->clearGraph();
}
