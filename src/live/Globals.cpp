/*
 * Passes status text and the online call to their sinks, when set.
 */
#include "live/Globals.h"

void CirrodynState::showStatusText(const QString& status) const
{
    if (statusSink)
        statusSink(status);
}

void CirrodynState::showStationOnline() const
{
    if (stationOnlineSink)
        stationOnlineSink();
}
