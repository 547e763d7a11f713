/*
 * Keeps one process-wide pointer to the station link and routes the port test and text writes
 * through it. With no link set, the test is false and writes are dropped.
 */
#include "StationLink.h"

#include "PluvexLink.h"

namespace {
PluvexLink* g_link = nullptr;
}

PluvexLink* activeStationLink() { return g_link; }
void setActiveStationLink(PluvexLink* link) { g_link = link; }

bool stationPortOpen() { return g_link && g_link->portOpen(); }

void stationWrite(const QString& text)
{
    if (g_link)
        g_link->write(text.toLatin1());
}
