#pragma once
// The station's serial line as the rest of the program sees it; the main window's link
// (serial port and relay client) answers these.
#include <QString>

// True while the serial port to the station is open.
bool stationPortOpen();
// Writes text as it is to the station's serial port; nothing when the port is closed.
void stationWrite(const QString& text);

class PluvexLink;
// The link that answers the two calls above: the first one created, until it is destroyed.
PluvexLink* activeStationLink();
void setActiveStationLink(PluvexLink* link);
