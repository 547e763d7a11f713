#include "Clock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {
// A set clock runs on from the moment it was set, or steps on at each reading.
QDateTime g_setAt;
QElapsedTimer g_sinceSet;
qint64 g_stepMs = -1; // below zero: it runs with real time
std::atomic<qint64> g_readings{0};

// The local time through Qt asks the C library for the zone each time, which looks at the zone
// file on disk: a reading asks for the time three times. The offset from UTC is taken once a
// second of UTC instead; a change of zone or of daylight-saving time falls on a whole second, so
// the time is right across it, and a zone chosen anew shows within the second.
struct LocalOffset {
    qint64 second = std::numeric_limits<qint64>::min(); // the UTC second it was taken in
    int offset = 0;                                     // seconds east of UTC
};
thread_local LocalOffset t_offset;

QDateTime localNow()
{
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    if (second != t_offset.second) {
        t_offset.offset = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).offsetFromUtc();
        t_offset.second = second;
    }
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, t_offset.offset);
}
} // namespace

QDateTime clockNow()
{
    if (!g_setAt.isValid())
        return localNow();
    if (g_stepMs >= 0)
        return g_setAt.addMSecs(g_readings.fetch_add(1) * g_stepMs);
    return g_setAt.addMSecs(g_sinceSet.elapsed());
}

QDate clockToday()
{
    return clockNow().date();
}

QTime clockTime()
{
    return clockNow().time();
}

void setClockNow(const QDateTime& at)
{
    g_setAt = at;
    g_stepMs = -1;
    g_sinceSet.start();
}

void setClockSteps(const QDateTime& at, std::chrono::milliseconds step)
{
    g_setAt = at;
    g_stepMs = std::max<qint64>(step.count(), 0);
    g_readings = 0;
}
