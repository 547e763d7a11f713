#pragma once
// The status text of a reading and the main window's status bar as the fan-out sees it.
#include "StationRecord.h"
#include <QString>
#include <functional>

// "ABP=29.92 Temp=75.3 ... AL=1023": each value whose log-column switch under
// "SOFTWARE\Borvenn\LogColumns\" does not read exactly "0"; the switches are read every call.
QString WeatherStatusLine(const WeatherData& reading);

// The main window sets these: the status text goes to lblStatus, the online call lights lblPluvex.
void setStatusSink(std::function<void(const QString& status)> sink);
void setStationOnlineSink(std::function<void()> sink);

// Used by the fan-out.
void showStatusText(const QString& status);
void showStationOnline();
