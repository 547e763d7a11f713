/*
 * Maps a child window's name to the settings path that holds its placement, by a linear search of
 * a fixed table; a name not in the table gets an empty path.
 */
#include "shared/PlacementKeys.h"

#include <utility>

QString screenSettingsKey(const QString& windowName)
{
    static const std::pair<const char*, const char*> kKeys[] = {
        {"frmLog", "RaceLog"},
        {"frmWindSpeed", "WindSpeed"},
        {"frmWindDirection", "WindDirection"},
        {"frmRosePlot", "WindDirectionSpeed"},
        {"frmWeather", "Weather"},
        {"frmVP", "VaporPressure"},
        {"frmAADA", "AADA"},
        {"frmABP", "ABP"},
        {"frmGR", "GR"},
        {"frmRH", "RH"},
        {"frmCF", "CF"},
        {"frmADR", "ADR"},
        {"frmGraph", "Graph"},
        {"frmGraphTS", "GraphTS"},
        // The performance-factor graph shares the throttle-stop graph's placement.
        {"frmGraphET", "GraphTS"},
        {"frmVPE", "View"},
        {"frmReportViewer", "Report"},
    };
    // The match is exact and case-sensitive; the first entry that matches wins, and its key is set
    // into the fixed path ahead of ScreenSettings.
    for (const auto& [window, key] : kKeys)
        if (windowName == QLatin1String(window))
            return QStringLiteral("SOFTWARE\\Borvenn\\%1\\ScreenSettings").arg(QLatin1String(key));
    return QString();
}
