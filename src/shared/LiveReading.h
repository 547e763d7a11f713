#pragma once
// Two named parts of Cirrodyn's owned state that every subsystem may read: the live reading
// and the program's switches. The station link writes them; windows are handed what they read.
#include "shared/StationRecord.h"

#include <QString>

struct LiveReading {
    WeatherData udtWeather;       // the live reading, written only by ParseWeatherRecord
    WeatherData udtLoggedWeather; // record buffer of the weather log replay
    QString sWeatherStatus;       // status text of the last reading; empty until the first one
};

struct Switches {
    bool bAutoUpdates = false;    // on at every start (the main window's load), never stored
    bool bDeltaVP = false;        // "DeltaVP" under "SOFTWARE\Borvenn\Main\Defaults\"
    bool bDisplayMode = false;    // the display-only instance
    bool bLoggingWeather = false; // a weather log file is being written or searched
    // The system is stopping the program: nobody is there to answer what its close asks.
    bool stoppedBySystem = false;
};
