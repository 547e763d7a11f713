#pragma once
// The state of Cirrodyn's window thread: one object that the program creates and hands, part by
// part, to the main window, the station link, the pager and the windows. Each window is handed
// only the parts it uses.
#include "graphs/WeatherWindows.h"
#include "racelog/RaceLogs.h"
#include "shared/LiveReading.h"
#include "shared/WeatherLog.h"

#include <QString>
#include <QTime>
#include <functional>
#include <utility>
#include <vector>

// Link settings (list indexes): iCommPort 0 none, 1..24 COM1..COM24, 25 TCP/IP.
struct LinkSettings {
    qint16 iCommPort = 0, iBaudRate = 0, iParity = 0, iDataBits = 0, iStopBits = 0,
           iFlowControl = 0;
    QString sServerHost, sServerPort;
};

// Live readings that arrive while a logged day loads: what they chart waits for the load's end,
// so that they go after the day's points and the day keeps its own times.
struct HeldReadings {
    bool holding = false;
    std::vector<std::pair<WeatherData, QTime>> readings; // each with the time it was taken
};

struct CirrodynState {
    LiveReading reading;         // the live reading and its status text
    WeatherViews views;          // the weather windows' views and open flags
    RaceLogList raceLogs;        // the open race log windows and the copied run row
    LinkSettings link;           // the station link's settings
    Switches switches;           // auto updates, delta VP, display mode, logging
    HeldReadings held;           // live readings waiting for a logged day's load to end
    WeatherLogWriter weatherLog; // the daily log's files and the lines kept from a locked one

    // The main window's status bar: the status text goes to lblStatus, the online call lights
    // lblPluvex. Unset, both do nothing.
    std::function<void(const QString& status)> statusSink;
    std::function<void()> stationOnlineSink;

    void showStatusText(const QString& status) const;
    void showStationOnline() const;
};
