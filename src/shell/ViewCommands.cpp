/*
 * Implements the main-window commands that act on the trend windows, the wind rose and the MDI
 * child windows, and registers them in a ToolTable under their tool names. Each registered lambda
 * takes what it needs from the MainWindowHost at run time: the state, the window that owns the
 * dialog, or the MDI area. Load Logged Weather runs in two steps. The file dialog comes first.
 * Then loadLoggedWeatherFile asks whether to clear the views, replays the log and reports what the
 * replay skipped.
 */
#include "ViewCommands.h"

#include "Globals.h"
#include "RaceLogs.h"
#include "ToolTable.h"
#include "WeatherLog.h"
#include "WeatherReplay.h"
#include "WeatherWindows.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <map>

namespace {
// The hourglass for the length of a command, restored on every way out.
struct BusyPointer {
    // The constructor and destructor pair one setOverrideCursor with one restoreOverrideCursor.
    // Any scope exit therefore leaves Qt's cursor stack balanced.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

void clearTrend(CirrodynState& state, Trend trend)
{
    // A null view is skipped, so clearing is safe to request for every trend whether or not its
    // window is open.
    if (TrendView* view = state.trend(trend))
        view->clearGraph();
}
}

void ClearViews(CirrodynState& state)
{
    clearTrend(state, Trend::WindSpeed);
    clearTrend(state, Trend::ABP);
    clearTrend(state, Trend::RH);
    clearTrend(state, Trend::GR);
    clearTrend(state, Trend::VP);
    clearTrend(state, Trend::AADA);
    // The rose is cleared only when both its open flag and its view pointer are set.
    if (state.bRosePlotOpen && state.weatherViews.rosePlot)
        state.weatherViews.rosePlot->clearValues();
    clearTrend(state, Trend::ADR);
    clearTrend(state, Trend::CF);
}

void loadLoggedWeatherCommand(CirrodynState& state, QWidget* owner)
{
    QString folder = weatherLogFolder();
    // If the log folder is missing, the dialog opens in the program folder instead.
    if (!QDir(folder).exists())
        folder = programFolder();
    QString path;
    {
        // The busy pointer lasts only as long as the dialog and is gone before events are
        // processed.
        BusyPointer busy;
        path = QFileDialog::getOpenFileName(
            owner, "Load Logged Weather", folder,
            "Cirrodyn Weather Log Files (*.csv);;All Files (*.*)");
    }
    QCoreApplication::processEvents();
    // Cancelling the dialog returns an empty path, which ends the command.
    if (path.isEmpty())
        return;
    loadLoggedWeatherFile(state, path);
}

void loadLoggedWeatherFile(CirrodynState& state, const QString& path)
{
    const int answer = MsgBox("Do you want to clear the existing logged weather data\n"
                              "from the graph before loading\n" + QDir::toNativeSeparators(path)
                                  + "?",
                              vbQuestion + vbYesNo, "Load Logged Weather");
    // Only Yes clears the views. Any other answer replays without clearing.
    if (answer == vbYes)
        ClearViews(state);
    ReplayOutcome outcome;
    {
        BusyPointer busy;
        outcome = LoadLoggedWeather(state, path);
    }
    // A busy outcome ends the command with no message at all.
    if (outcome.busy)
        return;
    const QString skipped = replaySkipMessage(outcome);
    // The skip message is informational when the file opened and a warning when it did not.
    if (!skipped.isEmpty())
        MsgBox(skipped, outcome.opened ? vbInformation : vbExclamation,
               "Cirrodyn - Load Logged Weather");
}

bool closeAllChildWindows(CirrodynState& state, QMdiArea* area)
{
    // Each window is asked once: one that refuses (a race log whose save failed) ends the
    // command, instead of being asked again for ever.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        // subWindowList returns a copy. If closing one child deletes another, the QPointer for the
        // deleted one becomes null and that window is skipped.
        QPointer<QMdiSubWindow> guard(sub);
        if (guard && !guard->close())
            return false;
    }
    // Race logs are reset only after every child window has closed.
    state.resetRaceLogs();
    return true;
}

void printActiveChild(QMdiArea* area, bool pdf)
{
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub)
        return;
    // Only children whose widget derives from PrintableWindow can print. Any other child gets the
    // message box instead.
    auto* printable = dynamic_cast<PrintableWindow*>(sub->widget());
    if (!printable) {
        MsgBox("The Active Form does not support this feature.", vbInformation,
               "Cirrodyn - Print");
        return;
    }
    if (pdf)
        printable->SaveAsPDF();
    else
        printable->PrintDocument();
}

void registerViewTools(ToolTable& tools)
{
    // These names must match the objectName of the actions built in frmMain::buildBars, because
    // toolClick looks commands up by that name.
    tools.add("miClearViews", [](MainWindowHost& host) { ClearViews(host.state()); });
    tools.add("miLoadLoggedWeather",
              [](MainWindowHost& host) { loadLoggedWeatherCommand(host.state(), host.window()); });
    tools.add("miCloseAll", [](MainWindowHost& host) { closeAllChildWindows(host.state(), host.mdiArea()); });
    tools.add("miPrint", [](MainWindowHost& host) { printActiveChild(host.mdiArea(), false); });
    tools.add("miPDFExport", [](MainWindowHost& host) { printActiveChild(host.mdiArea(), true); });
}
