#include "Globals.h"

WeatherData udtWeather;

bool bWeatherOpen = false, bRosePlotOpen = false, bWindDirectionOpen = false,
     bWindSpeedOpen = false, bABPOpen = false, bRHOpen = false, bGROpen = false, bCFOpen = false,
     bADROpen = false, bVPOpen = false, bAADAOpen = false, bVPEOpen = false,
     bReportViewerOpen = false;

bool bAutoUpdates = true;
bool bDeltaVP = false;
bool bDisplayMode = false;
bool bLoggingWeather = false;

std::array<QString, 34> sClipboard;
