#include "ViewCommands.h"

#include "Globals.h"
#include "RaceLogs.h"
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
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

std::map<QString, WindowTool>& windowTools()
{
    static std::map<QString, WindowTool> tools;
    return tools;
}

void clearTrend(bool open, TrendView* view)
{
    if (open && view)
        view->clearGraph();
}
}

void ClearViews()
{
    clearTrend(bWindSpeedOpen, weatherViews.windSpeed);
    clearTrend(bABPOpen, weatherViews.abp);
    clearTrend(bRHOpen, weatherViews.rh);
    clearTrend(bGROpen, weatherViews.gr);
    clearTrend(bVPOpen, weatherViews.vp);
    clearTrend(bAADAOpen, weatherViews.aada);
    if (bRosePlotOpen && weatherViews.rosePlot)
        weatherViews.rosePlot->clearValues();
    clearTrend(bADROpen, weatherViews.adr);
    clearTrend(bCFOpen, weatherViews.cf);
}

void loadLoggedWeatherCommand(QWidget* owner)
{
    QString folder = weatherLogFolder();
    if (!QDir(folder).exists())
        folder = programFolder();
    QString path;
    {
        BusyPointer busy;
        path = QFileDialog::getOpenFileName(
            owner, "Load Logged Weather", folder,
            "Cirrodyn Weather Log Files (*.csv);;All Files (*.*)");
    }
    QCoreApplication::processEvents();
    if (path.isEmpty())
        return;
    loadLoggedWeatherFile(path);
}

void loadLoggedWeatherFile(const QString& path)
{
    const int answer = MsgBox("Do you want to clear the existing logged weather data\n"
                              "from the graph before loading\n" + QDir::toNativeSeparators(path)
                                  + "?",
                              vbQuestion + vbYesNo, "Load Logged Weather");
    if (answer == vbYes)
        ClearViews();
    ReplayOutcome outcome;
    {
        BusyPointer busy;
        outcome = LoadLoggedWeather(path);
    }
    if (outcome.busy)
        return;
    const QString skipped = replaySkipMessage(outcome);
    if (!skipped.isEmpty())
        MsgBox(skipped, outcome.opened ? vbInformation : vbExclamation,
               "Cirrodyn - Load Logged Weather");
}

bool closeAllChildWindows(QMdiArea* area)
{
    // Each window is asked once: one that refuses (a race log whose save failed) ends the
    // command, instead of being asked again for ever.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        QPointer<QMdiSubWindow> guard(sub);
        if (guard && !guard->close())
            return false;
    }
    resetRaceLogs();
    return true;
}

void printActiveChild(QMdiArea* area, bool pdf)
{
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub)
        return;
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

void registerWindowTool(const QString& name, WindowTool command)
{
    windowTools()[name] = std::move(command);
}

bool runWindowTool(const QString& name, QMdiArea* area)
{
    const auto it = windowTools().find(name);
    if (it == windowTools().end())
        return false;
    it->second(area);
    return true;
}
