// One station record from serial bytes to the day's log line, with the weather panel open and
// the main window's status bar fed; target: median under 70 microseconds a record, printed as
// the counter us_per_record. These leave out the paint: the window is never shown.
// BM_RecordOnScreen is the racer's case: the main window shown (offscreen platform, 1024x720),
// each record fed through the station link and the event loop run until the repaints it caused
// are done (layout, status field, backing store flush); target under 500 us a record. It leaves
// out the serial port's own read and the compositor. BM_StatusTextFloor is its floor in the same
// run: a bare main window of the same size whose status field paints the same two texts in turn,
// without our code. Measured at load 20 to 26, the old and new program in turn: 237 to 300 us a
// record (floor 46 to 57) while every status text laid out the main window again, 93 to 128 us
// (floor 42 to 51) since the text sits in a field of fixed size and is shaped once. The settings
// look taken once a second, the clock's zone once a second and the log's folder once a day change
// it within its noise (load 3 to 4: 88 to 94 us before, 71 to 117 after, floor 45 to 48): with
// its caches warm a look at the store costs a few microseconds here, against about a tenth of the
// real program's CPU a record under X. Counted by callgrind, a record's own work (the link's
// receive, without the paint) went from 100k to 71k instructions.
#include "FedMainWindow.h"
#include "app/frmMain.h"
#include "live/Globals.h"
#include "live/Properties.h"
#include "live/Serial.h"
#include "live/StatusText.h"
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
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QStatusBar>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const QByteArray kRecord = testenv::kSampleRecord;

const QByteArray kRecord2 =
    " 12/10/2026 10:15:32 29.93 75.4 45.0 1235 5.8 78 0.4355 52 0.9876 2346 456 280 6 9 1023\r";
// The shortest log line of the two records: "hh:mm:ssam" in quotes and fifteen values.
const qint64 kLogLineLength = 70;

// Microseconds a record over the timed loop of one run, as a counter beside the time; none when
// the run failed.
class PerRecord {
public:
    explicit PerRecord(benchmark::State& state) : m_state(state) {}
    ~PerRecord()
    {
        const std::chrono::duration<double, std::micro> spent = Clock::now() - m_start;
        if (m_state.iterations() > 0 && !m_state.error_occurred())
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

// A measure found void once its loop has run: the error stands in place of its figures.
void voidMeasure(benchmark::State& state, const char* why)
{
    state.counters.clear();
    state.SkipWithError(why);
}

// The framing loop's own entry: bytes as the port's receive event hands them over.
void BM_SerialBytesToLogLine(benchmark::State& state)
{
    FedMainWindow fed;
    CirrodynState& cirrodyn = fed.state;
    frmMain& window = fed.window;
    window.toolClick("miWeather");
    if (!fed.loaded || !cirrodyn.views.bWeatherOpen) {
        state.SkipWithError("the main window did not load with the weather panel open");
        return;
    }
    window.link().ResetReceiveState();
    // Two records in turn, so that the status bar and the panel really change each time.
    const QByteArray records[] = {kRecord, kRecord2};
    const qint64 before = logSize();
    qint64 n = 0;
    {
        const PerRecord perRecord(state);
        for (auto _ : state)
            window.link().receiveSerial(records[n++ % 2]);
    }
    if (!cirrodyn.views.bWeatherOpen || !window.lblStatus->text().startsWith("ABP=29.9"))
        voidMeasure(state, "the records did not reach the panel and the status bar");
    else if (logSize() - before < n * kLogLineLength)
        voidMeasure(state, "log lines missing");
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
    if (records != qint64(state.iterations()))
        voidMeasure(state, "records lost");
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
        const bool loaded = window.load();
        window.tmrSend.stop();
        window.tmrMain.stop();
        window.toolClick("miWeather");
        if (!loaded || !window.link().portOpen()) {
            state.SkipWithError("the main window did not load with the port open");
            return;
        }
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
                if (!station.write(record)) {
                    state.SkipWithError("write failed");
                    break;
                }
                while (window.lblStatus->text() == previous)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        if (state.error_occurred())
            return;
        if (!window.link().portOpen())
            voidMeasure(state, "the port closed");
        else if (logSize() - before < n * kLogLineLength)
            voidMeasure(state, "log lines missing");
    }
}
BENCHMARK(BM_PseudoTerminalToLogLine)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Runs the event loop until what a change posted is done: a paint is posted as an update request,
// and a layout request may post more paints.
void runPosted()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Counts the paints a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    qint64 paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

QString statusOf(const QByteArray& record)
{
    WeatherData r;
    applyStationRecord(r, QString::fromLatin1(record));
    return WeatherStatusLine(r);
}

void BM_RecordOnScreen(benchmark::State& state)
{
    FedMainWindow fed;
    frmMain& window = fed.window;
    if (!fed.loaded) {
        state.SkipWithError("the main window did not load");
        return;
    }
    fed.showOnScreen();
    runPosted();
    window.link().ResetReceiveState();
    const PaintCount statusPaints(window.lblStatus);
    const QByteArray records[] = {kRecord, kRecord2};
    qint64 n = 0;
    {
        const PerRecord perRecord(state);
        for (auto _ : state) {
            window.link().receiveSerial(records[n++ % 2]);
            runPosted();
        }
    }
    if (statusPaints.paints < n || !window.lblStatus->text().startsWith("ABP=29.9"))
        voidMeasure(state, "the status was not painted with every record");
}
BENCHMARK(BM_RecordOnScreen)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// A field of the status bar that paints its text, as Qt alone would.
class BareStatusField : public QWidget {
public:
    QString text;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
};

void BM_StatusTextFloor(benchmark::State& state)
{
    QMainWindow window;
    window.setCentralWidget(new QMdiArea);
    auto* field = new BareStatusField;
    window.statusBar()->addPermanentWidget(field, 1);
    window.resize(1024, 720);
    window.show();
    runPosted();
    const PaintCount statusPaints(field);
    const QString texts[] = {statusOf(kRecord), statusOf(kRecord2)};
    qint64 n = 0;
    {
        const PerRecord perRecord(state);
        for (auto _ : state) {
            field->text = texts[n++ % 2];
            field->update();
            runPosted();
        }
    }
    if (statusPaints.paints < n)
        voidMeasure(state, "the status was not painted with every text");
}
BENCHMARK(BM_StatusTextFloor)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace
