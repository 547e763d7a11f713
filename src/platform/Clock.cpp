#include "Clock.h"

#include <QElapsedTimer>

namespace {
// A set clock runs on from the moment it was set.
QDateTime g_setAt;
QElapsedTimer g_sinceSet;
} // namespace

QDateTime clockNow()
{
    if (!g_setAt.isValid())
        return QDateTime::currentDateTime();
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
    g_sinceSet.start();
}
