#include "live/WeatherReplay.h"

#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "platform/MessageBox.h"
#include "shared/TextRules.h"
#include "shared/WeatherLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
// Work between two rounds of event processing: short enough that the program answers.
constexpr qint64 kSliceMs = 40;
qint64 g_sliceMs = kSliceMs;
// The clock is looked at after each record and after each stretch of this many bytes of lines
// that are none: a file of nothing but line ends yields as well, at little cost per line.
constexpr qint64 kLookBytes = 4096;
bool g_replaying = false;
} // namespace

void setReplaySliceMs(qint64 ms)
{
    g_sliceMs = ms < 0 ? kSliceMs : ms;
}

ReplayOutcome LoadLoggedWeather(CirrodynState& state, const QString& path,
                                const ReplayProgress& progress)
{
    ReplayOutcome out;
    if (g_replaying) {
        out.busy = true;
        return out;
    }
    g_replaying = true;
    // Live readings handled in the load's gaps are charted after the day's points, however the
    // load ends: a hold left standing would stop the charts for good.
    state.held.holding = true;
    const struct End {
        CirrodynState& state;
        ~End()
        {
            state.held.holding = false;
            chartHeldReadings(state);
            g_replaying = false;
        }
    } end{state};
    QTime last;
    // Charts one line; false when it is no record.
    const auto chartLine = [&](QByteArrayView line) {
        if (line.trimmed().isEmpty())
            return false;
        QTime time;
        WeatherData record;
        if (!readWeatherLogLine(line, time, record)) {
            ++out.unreadable;
            return false;
        }
        state.reading.udtLoggedWeather = record;
        last = time;
        const double x = float(toDayFraction(time));
        chartTrend(state, Trend::WindSpeed, record, x);
        chartTrend(state, Trend::ABP, record, x);
        chartTrend(state, Trend::RH, record, x);
        // The correction factor is computed for every record, the window open or not; one
        // that cannot be computed costs only that point.
        if (correctionFactor(record.ABP, record.Temp, record.VP))
            chartTrend(state, Trend::CF, record, x);
        else
            ++out.noCF;
        chartTrend(state, Trend::ADR, record, x);
        chartTrend(state, Trend::GR, record, x);
        chartTrend(state, Trend::VP, record, x);
        chartTrend(state, Trend::AADA, record, x);
        feedRose(state, record);
        ++out.records;
        return true;
    };
    QElapsedTimer slice;
    slice.start();
    qint64 fileSize = 0;
    qint64 lookedAt = 0;
    out.opened = forEachWeatherLogLine(path, [&](QByteArrayView line, qint64 read, qint64 size) {
        fileSize = size;
        if (!chartLine(line) && read - lookedAt < kLookBytes)
            return true;
        lookedAt = read;
        if (slice.elapsed() < g_sliceMs)
            return true;
        // Told only where events flow anyway: the lines between cost nothing more.
        if (progress && !progress(read, size)) {
            out.cancelled = true;
            return false;
        }
        QCoreApplication::processEvents();
        slice.restart();
        return true;
    });
    if (progress && out.opened && !out.cancelled)
        progress(fileSize, fileSize);
    // The buffer holds the last record; its time text is written once, not for every record.
    if (last.isValid())
        state.reading.udtLoggedWeather.sTime = formatTime(last, "hh:mm:ssam/pm");
    return out;
}

QString replaySkipMessage(const ReplayOutcome& o)
{
    if (!o.opened)
        return QStringLiteral("The weather log file could not be read.");
    QStringList parts;
    if (o.unreadable > 0)
        parts << QString::number(o.unreadable)
                     + (o.unreadable == 1 ? " line that is no weather record was skipped."
                                          : " lines that are no weather records were skipped.");
    if (o.noCF > 0)
        parts << QString::number(o.noCF)
                     + (o.noCF == 1 ? " record has no correction factor (ABP 0 or equal to VP,"
                                      " or Temp below -459.7) and was left out of that graph."
                                    : " records have no correction factor (ABP 0 or equal to VP,"
                                      " or Temp below -459.7) and were left out of that graph.");
    return parts.join('\n');
}

void replayLoggedWeather(CirrodynState& state, const QString& path, const ReplayProgress& progress)
{
    const ReplayOutcome outcome = LoadLoggedWeather(state, path, progress);
    if (outcome.busy || outcome.cancelled)
        return;
    const QString skipped = replaySkipMessage(outcome);
    if (!skipped.isEmpty())
        MsgBox(skipped, outcome.opened ? vbInformation : vbExclamation,
               "Cirrodyn - Load Logged Weather");
}
