#pragma once
// The status text of a reading and the main window's status bar as the fan-out sees it.
#include "shared/StationRecord.h"
#include <QString>

// "ABP=29.92 Temp=75.3 ... AL=1023": each value whose log-column switch under
// "SOFTWARE\Borvenn\LogColumns\" does not read exactly "0". The switches are kept and read
// again when the settings store changed.
QString WeatherStatusLine(const WeatherData& reading);

// The status text until the first reading of an opened port.
inline const QString kWaitingStatus = QStringLiteral("Waiting for Weather Update...");
