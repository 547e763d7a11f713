// One station record from serial bytes to the day's log line, with the weather panel open and
// the main window's status bar fed; target: median under 70 microseconds a record, printed as
// the counter us_per_record.
#include "app/frmMain.h"
#include "live/Globals.h"
#include "live/Properties.h"
#include "live/Serial.h"
#include "live/frmWeather.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/WeatherLog.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleReading.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const QByteArray kRecord = testenv::kSampleRecord;

const QByteArray kRecord2 =
    " 12/10/2026 10:15:32 29.93 75.4 45.0 1235 5.8 78 0.4355 52 0.9876 2346 456 280 6 9 1023\r";
// The shortest log line of the two records: "hh:mm:ssam" in quotes and fifteen values.
const qint64 kLogLineLength = 70;

// Microseconds a record over the timed loop of one run, as a counter beside the time.
class PerRecord {
public:
    explicit PerRecord(benchmark::State& state) : m_state(state) {}
    ~PerRecord()
    {
        const std::chrono::duration<double, std::micro> spent = Clock::now() - m_start;
        if (m_state.iterations() > 0)
            m_state.counters["us_per_record"] = spent.count() / double(m_state.iterations());
    }

private:
    using Clock = std::chrono::steady_clock;
    benchmark::State& m_state;
    Clock::time_point m_start = Clock::now();
};

qint64 logSize()
{
    return QFileInfo(weatherLogPath(clockToday())).size();
}

// The framing loop's own entry: bytes as the port's receive event hands them over.
void BM_SerialBytesToLogLine(benchmark::State& state)
{
    CirrodynState cirrodyn;
    MsgBoxRecorder boxes(vbOK);
    linktest::storeLink(25);
    frmMain window(cirrodyn);
    window.load();
    window.tmrSend.stop();
    window.tmrMain.stop();
    window.toolClick("miWeather");
    window.link().ResetReceiveState();
    // Two records in turn, so that the status bar and the panel really change each time.
    const QByteArray records[] = {kRecord, kRecord2};
    qint64 n = 0;
    {
        const PerRecord perRecord(state);
        for (auto _ : state)
            window.link().receiveSerial(records[n++ % 2]);
    }
    state.SetLabel(cirrodyn.views.bWeatherOpen && window.lblStatus->text().startsWith("ABP=29.9")
                       ? "panel open"
                       : "PANEL CLOSED");
}
BENCHMARK(BM_SerialBytesToLogLine)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The link's own share: framing and the hand-over, with a fan-out that does nothing.
void BM_SerialFramingOnly(benchmark::State& state)
{
    CirrodynState cirrodyn;
    PluvexLink link(cirrodyn);
    link.ResetReceiveState();
    qint64 records = 0;
    link.setRecordHandler([&](const QString&) { ++records; });
    {
        const PerRecord perRecord(state);
        for (auto _ : state)
            link.receiveSerial(kRecord);
    }
    state.SetLabel(records == qint64(state.iterations()) ? "one record each" : "RECORDS LOST");
}
BENCHMARK(BM_SerialFramingOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same through a pseudo-terminal: the station writes, the port's event reads and frames,
// timed until the log line is on disk.
void BM_PseudoTerminalToLogLine(benchmark::State& state)
{
    CirrodynState cirrodyn;
    linktest::PseudoTerminal station;
    if (!station.isOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    linktest::storeLink(1);
    MsgBoxRecorder boxes(vbOK);
    {
        frmMain window(cirrodyn);
        window.load();
        window.tmrSend.stop();
        window.tmrMain.stop();
        window.toolClick("miWeather");
        // Two records in turn, so that each one changes the status text; the fan-out, log line
        // included, has run when the event that read the record returns.
        const QByteArray records[] = {kRecord, kRecord2};
        const qint64 before = logSize();
        qint64 n = 0;
        {
            const PerRecord perRecord(state);
            for (auto _ : state) {
                const QByteArray& record = records[n++ % 2];
                const QString previous = window.lblStatus->text();
                if (!station.write(record))
                    state.SkipWithError("write failed");
                while (window.lblStatus->text() == previous)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        const qint64 lineLength = kLogLineLength;
        state.SetLabel(!window.link().portOpen()             ? "PORT CLOSED"
                       : logSize() - before < n * lineLength ? "LOG LINES MISSING"
                                                             : "port open");
    }
}
BENCHMARK(BM_PseudoTerminalToLogLine)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
