/*
 * Connects the race log, report and chart windows to the main window. The register function adds
 * named tools to the shared table, and connectCirrodynWindows installs the callbacks that frmMain
 * and frmLog call later. The main window's lambdas capture window by reference, so the window must
 * outlive them.
 */
#include "CirrodynTools.h"

#include "ShellTools.h"
#include "ToolTable.h"
#include "frmMain.h"
#include "graphs/RaceChartTools.h"
#include "graphs/RunMarkers.h"
#include "racelog/frmLog.h"
#include "racelog/frmRaceLogs.h"
#include "reports/frmIncrementalTimes.h"
#include "reports/frmVPE.h"

#include <QMdiArea>
#include <QMdiSubWindow>

// A subsystem with windows of its own adds its registration here.
void registerCirrodynTools(ToolTable& tools)
{
    registerShellTools(tools);
    registerRaceLogTools(tools);
    tools.add(QStringLiteral("miIncrementalTimes"), [](MainWindowHost& host) {
        showRankingReportDialog(host.window(), host.state(), host.mdiArea());
    });
}

void connectCirrodynWindows(frmMain& window)
{
    window.LoadRaceLog = [&window](const QString& path, const QString& title) {
        return RaceLogDesk::of(window).LoadRaceLog(path, title);
    };
    for (const RaceChartWindow& chart : raceChartWindows())
        window.setChildWindow(chart.name, [&window, make = chart.make] {
            return make(window.state(), window.mdiArea());
        });
    frmLog::previewHandler = [](frmLog& log, const QString& item, const QString& title) {
        // A log that is not inside a sub-window passes nullptr as its MDI area.
        auto* sub = qobject_cast<QMdiSubWindow*>(log.parentWidget());
        showRaceLogSheet(log.state(), sub ? sub->mdiArea() : nullptr, log.log(), item, title);
    };
    // The runs of a race log as markers on the open trend windows.
    frmLog::annotationsHandler = [](frmLog& log) {
        const RaceLogModel& runs = log.log();
        // Passes Rows() - 1 as the run count and reads each cell through runs when it is needed.
        loadAnnotations(log.state(), runs.txtPageIdentifier, runs.Rows() - 1,
                        [&runs](int run, int column) { return runs.cellText(run, column); });
    };
}
