/*
 * Registers the subsystems' tools in one tool table by name, and connects the main window's hooks
 * and the race log window's shared handlers to the race log, chart, sheet and trend code. Each
 * lambda stored here holds the main window by reference, so these handlers are only valid while
 * that window lives.
 */
#include "app/CirrodynTools.h"

#include "app/frmMain.h"
#include "graphs/RaceChartTools.h"
#include "graphs/RunMarkers.h"
#include "live/ShellTools.h"
#include "racelog/frmLog.h"
#include "racelog/frmRaceLogs.h"
#include "reports/frmIncrementalTimes.h"
#include "reports/frmVPE.h"
#include "shared/ToolTable.h"

#include <QMdiArea>
#include <QMdiSubWindow>

// A subsystem with windows of its own adds its registration here.
void registerCirrodynTools(ToolTable& tools)
{
    registerShellTools(tools);
    registerRaceLogTools(tools);
    // The name matches the Reports menu's entry in menuBands. The window and MDI area are taken
    // from the host at each call, not at registration.
    tools.add(QStringLiteral("miIncrementalTimes"),
              [](MainWindowHost& host) { showRankingReportDialog(host.window(), host.mdiArea()); });
}

void connectCirrodynWindows(frmMain& window)
{
    window.LoadRaceLog = [&window](const QString& path, const QString& title) {
        // The race log desk is looked up for this window at each call.
        return RaceLogDesk::of(window).LoadRaceLog(path, title);
    };
    for (const RaceChartWindow& chart : raceChartWindows())
        window.setChildWindow(chart.name, [&window, make = chart.make] {
            // The init-capture copies the chart's factory, so each lambda keeps its own factory
            // after the loop variable is gone.
            return make(window.raceLogs(), window.mdiArea());
        });
    frmLog::previewHandler = [](frmLog& log, const QString& item, const QString& title) {
        // A log whose parent is not an MDI subwindow gets a null area here.
        auto* sub = qobject_cast<QMdiSubWindow*>(log.parentWidget());
        showRaceLogSheet(sub ? sub->mdiArea() : nullptr, log.log(), item, title);
    };
    // The runs of a race log as markers on the open trend windows.
    frmLog::annotationsHandler = [&window](frmLog& log) {
        const RaceLogModel& runs = log.log();
        // The cell reader refers to this log's model by reference, so it holds only as long as
        // that log does.
        loadAnnotations(window.views(), runs.txtPageIdentifier, runs.Rows() - 1,
                        [&runs](int run, int column) { return runs.cellText(run, column); });
    };
}
