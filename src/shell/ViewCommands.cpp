#include "ViewCommands.h"

#include "Globals.h"
#include "WeatherWindows.h"

#include <utility>

void ClearViews()
{
    const std::pair<bool, TrendView*> before[] = {
        {bWindSpeedOpen, weatherViews.windSpeed}, {bABPOpen, weatherViews.abp},
        {bRHOpen, weatherViews.rh},               {bGROpen, weatherViews.gr},
        {bVPOpen, weatherViews.vp},               {bAADAOpen, weatherViews.aada},
    };
    for (const auto& [open, view] : before)
        if (open && view)
            view->clearGraph();
    if (bRosePlotOpen && weatherViews.rosePlot)
        weatherViews.rosePlot->clearValues();
    if (bADROpen && weatherViews.adr)
        weatherViews.adr->clearGraph();
    if (bCFOpen && weatherViews.cf)
        weatherViews.cf->clearGraph();
}

QString screenSettingsKey(const QString& windowName)
{
    static const std::pair<const char*, const char*> kKeys[] = {
        {"frmLog", "RaceLog"},           {"frmWindSpeed", "WindSpeed"},
        {"frmWindDirection", "WindDirection"}, {"frmRosePlot", "WindDirectionSpeed"},
        {"frmWeather", "Weather"},       {"frmVP", "VaporPressure"},
        {"frmAADA", "AADA"},             {"frmABP", "ABP"},
        {"frmGR", "GR"},                 {"frmRH", "RH"},
        {"frmCF", "CF"},                 {"frmADR", "ADR"},
        {"frmGraph", "Graph"},           {"frmGraphTS", "GraphTS"},
        // The performance-factor graph shares the throttle-stop graph's placement.
        {"frmGraphET", "GraphTS"},       {"frmVPE", "View"},
        {"frmReportViewer", "Report"},
    };
    for (const auto& [window, key] : kKeys)
        if (windowName == QLatin1String(window))
            return QStringLiteral("SOFTWARE\\Borvenn\\%1\\ScreenSettings").arg(QLatin1String(key));
    return QString();
}
