#pragma once
// The state of Cirrodyn's window thread: one object that the program creates (main.cpp) and
// hands to the main window, the station link, the pager and every window that needs it.
#include "RaceLogs.h"
#include "StationRecord.h"
#include "WeatherWindows.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

// The trend windows, each with one TrendView.
enum class Trend { WindSpeed, VP, AADA, ABP, RH, GR, CF, ADR };

struct CirrodynState {
    WeatherData udtWeather;       // the live reading, written only by ParseWeatherRecord
    WeatherData udtLoggedWeather; // record buffer of the weather log replay

    // Window-open flags: set while the window is loaded. The weather windows' flags are set
    // and cleared together with their views, through the set... calls below.
    bool bWeatherOpen = false, bRosePlotOpen = false, bWindDirectionOpen = false,
         bWindSpeedOpen = false, bABPOpen = false, bRHOpen = false, bGROpen = false,
         bCFOpen = false, bADROpen = false, bVPOpen = false, bAADAOpen = false, bVPEOpen = false,
         bReportViewerOpen = false;

    bool bAutoUpdates = false;    // on at every start (the main window's load), never stored
    bool bDeltaVP = false;        // "DeltaVP" under "SOFTWARE\Borvenn\Main\Defaults\"
    bool bDisplayMode = false;    // the display-only instance
    bool bLoggingWeather = false; // a weather log file is being written or searched
    // The system is stopping the program: nobody is there to answer what its close asks.
    bool stoppedBySystem = false;

    // Status text of the last reading; empty until the first one.
    QString sWeatherStatus;

    // Link settings (list indexes): iCommPort 0 none, 1..24 COM1..COM24, 25 TCP/IP.
    qint16 iCommPort = 0, iBaudRate = 0, iParity = 0, iDataBits = 0, iStopBits = 0,
           iFlowControl = 0;
    QString sServerHost, sServerPort;

    RunClipboard sClipboard;

    // The open race log windows; an empty slot holds nullptr. Never shrinks except through
    // resetRaceLogs.
    std::vector<RaceLogWindow*> RaceLogs{nullptr};
    std::vector<quint64> raceLogGenerations; // per slot, beside RaceLogs
    quint64 lastRaceLogGeneration = 0;       // never reused, also across resetRaceLogs

    // The weather windows' views; nothing touches a view whose flag is clear.
    WeatherViews weatherViews;

    // The main window's status bar: the status text goes to lblStatus, the online call lights
    // lblPluvex. Unset, both do nothing.
    std::function<void(const QString& status)> statusSink;
    std::function<void()> stationOnlineSink;

    // A weather window's view and its open flag in one call; nullptr clears both.
    void setWeatherPanel(WeatherPanelView* view);
    void setRosePlot(RosePlotView* view);
    void setWindDirection(WindDirectionView* view);
    void setTrend(Trend trend, TrendView* view);
    // The view of an open trend window, else nullptr.
    TrendView* trend(Trend trend) const;

    // One empty slot, as the main window's load and Close All leave it.
    void resetRaceLogs();
    // The lowest empty slot, or a new one at the end; the window is put there. Returns the slot.
    int takeRaceLogSlot(RaceLogWindow* window);
    // Empties the slot holding window (its unload does this).
    void releaseRaceLogSlot(RaceLogWindow* window);
    // A number that changes each time the slot is taken, so that a reference kept from an earlier
    // window in the slot never reaches the window that reuses it. 0 for a slot never taken.
    quint64 raceLogGeneration(qint64 slot) const;

    void showStatusText(const QString& status) const;
    void showStationOnline() const;
};
