#include "Globals.h"

WeatherData udtWeather;
WeatherData udtLoggedWeather;

bool bWeatherOpen = false, bRosePlotOpen = false, bWindDirectionOpen = false,
     bWindSpeedOpen = false, bABPOpen = false, bRHOpen = false, bGROpen = false, bCFOpen = false,
     bADROpen = false, bVPOpen = false, bAADAOpen = false, bVPEOpen = false,
     bReportViewerOpen = false;

bool bAutoUpdates = false;   // the main window's load turns it on
bool bDeltaVP = false;
bool bDisplayMode = false;
bool bLoggingWeather = false;

QString sWeatherStatus;

qint16 iCommPort = 0, iBaudRate = 0, iParity = 0, iDataBits = 0, iStopBits = 0, iFlowControl = 0;
QString sServerHost, sServerPort;

std::array<QString, 34> sClipboard;
