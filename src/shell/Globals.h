#pragma once
// The shared state of Cirrodyn's window thread.
#include "StationRecord.h"
#include <QString>
#include <array>

extern WeatherData udtWeather;          // the live reading, written only by ParseWeatherRecord
extern WeatherData udtLoggedWeather;    // record buffer of the weather log replay

// Window-open flags: set while the window is loaded.
extern bool bWeatherOpen, bRosePlotOpen, bWindDirectionOpen, bWindSpeedOpen, bABPOpen, bRHOpen,
    bGROpen, bCFOpen, bADROpen, bVPOpen, bAADAOpen, bVPEOpen, bReportViewerOpen;

extern bool bAutoUpdates;     // on at every start, never stored
extern bool bDeltaVP;         // "DeltaVP" under "SOFTWARE\Borvenn\Main\Defaults\"
extern bool bDisplayMode;     // the display-only instance
extern bool bLoggingWeather;  // a weather log file is being written or searched

// Status text of the last reading; empty until the first one.
extern QString sWeatherStatus;

// Link settings (list indexes): iCommPort 0 none, 1..24 COM1..COM24, 25 TCP/IP.
extern qint16 iCommPort, iBaudRate, iParity, iDataBits, iStopBits, iFlowControl;
extern QString sServerHost, sServerPort;

// One copied run row for all race log windows; slot 0 is never used.
extern std::array<QString, 34> sClipboard;
