/*
 * Lists the three race-log chart windows by name, each with the maker that opens it: frmGraph,
 * frmGraphTS and frmGraphET. The list is built on the first call and kept for the program's life.
 */
#include "RaceChartTools.h"

#include "frmGraph.h"
#include "frmGraphET.h"
#include "frmGraphTS.h"

const std::vector<RaceChartWindow>& raceChartWindows()
{
    // As a static local, the vector is built once, so the returned reference stays valid across
    // calls.
    static const std::vector<RaceChartWindow> windows{
        {"frmGraph",
         [](RaceLogList& raceLogs, QMdiArea* area) -> QWidget* {
             return openRunChart(raceLogs, area);
         }},
        {"frmGraphTS",
         [](RaceLogList& raceLogs, QMdiArea* area) -> QWidget* {
             return openTsrChart(raceLogs, area);
         }},
        {"frmGraphET",
         [](RaceLogList& raceLogs, QMdiArea* area) -> QWidget* {
             return openPfChart(raceLogs, area);
         }},
    };
    return windows;
}
