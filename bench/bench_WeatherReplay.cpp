// The weather charts under a long day. A station sending a record every second fills a day's log
// with 86,400 lines.
//  - Replay of such a day into every chart window, against the floor of reading and parsing the
//    same file alone plus one redraw of each window: the target is 3x the floor at most
//    (counter "x_floor").
//  - One live reading with every window open and a day of points in each: the fan-out, the log
//    line and a redraw of every window; the target is under 1.5 ms (counter "reading_ms").
//  - Memory of seven days of points in every window (counter "MB": the heap they take, which
//    what ran before does not move as it moves the resident size), the plots' cap.
// Note, measured on the 8-core build machine while other builds ran (load 12 to 16): the replay of
// a day took 1.5x to 2.1x its floor; seven days in all eleven plots (6.65 million points, each plot
// at its cap of 604,800) 123 to 130 MB of resident size, about 11 MB a plot, which sets the cap at
// seven days. Counted as heap in use, 125 to 126 MB whatever ran before (the resident size moved
// from 133 to 153 MB with it).
// One live reading after a day, the old and new program in the same runs at load 5 to 8: 3.4 to
// 4.8 ms while the rose drew all its 360 lines for every reading, 0.95 to 1.6 ms since it keeps
// its picture and changes only the pixels a reading changes. Of the rest, about a third is the
// fan-out (log line, status text), another third Qt painting the title bars of the windows whose
// captions change.
// These windows sit in a bare MDI area, without the main window and its status bar.
//  - BM_ReplayDayOnScreen is the replay of a day on the racer's screen (as the on-screen live
//    reading below sets it up), events flowing through it as in View -> Load Logged Weather,
//    against the same floor measured on that screen. It leaves out the command's progress box.
// Note, the build before the charts skipped drawing without room, the build that asked each
// chart for its room (Qt's visible region) with every point, and the build that asks once a
// redraw, in turn in the same runs at load 2 to 4: a day's replay 165, 281 and 162 ms; seven
// days 1213, 2079 and 1198 ms; the day on screen 156, 378 and 154 ms; a live reading on screen
// 1.06, 1.06 and 1.03 ms.
// Each bench opens its windows and loads its day itself, whatever ran before it, and closes them
// as it ends; one whose windows or day it could not set up says so as its error, with no figure.
//  - BM_LiveReadingAfterADayOnScreen is the racer's case: the main window shown at 1024x720, the
//    eleven weather windows open and tiled in it by Window -> Tile Horizontally with a day
//    loaded, the clock a second on with each reading, each reading through the fan-out (log line
//    included) and the event loop run until its repaints are done; target under 1.5 ms (counter
//    "reading_ms"). It leaves out the serial port and the compositor. Its floor is measured
//    reading by reading in the same run (counters "floor_ms" and "x_floor", the ratio): a Qt main
//    window of the same size with eleven windows tiled by the same code and the program's own
//    status field, their captions and the status text set to the same texts a reading gives and
//    painted, no chart drawn. BM_TitlesOnScreenFloor times that floor alone.
//    At load 20 to 26, the old and new program in turn: 1.20 to 1.75 ms (floor 0.78 to 1.30)
//    before, 0.77 to 1.25 ms (floor 0.63 to 0.74) since the status text no longer lays out the
//    main window and a frame draws its title bar only when the frame changes, not under the
//    weather panel's boxes. Those floors kept a status label that laid out their window with
//    each text, the windows were tiled in Qt's grid and the readings came a millisecond apart on
//    the clock: 4 of the 6 changed captions repainted and the charts seldom had a new column to
//    draw, which hid the ratio (0.61 to 1.0 ms against a floor of 0.65 to 1.0 at load 32 to 37).
//    Tiled as the menu tiles, the clock moving and the floor as above, in the same runs at load
//    28 to 37: 1.05 to 1.69 ms, 1.26 to 1.38 times the floor (0.82 to 1.27 ms), all 6 changed
//    captions repainting in each.
//  - BM_LiveReadingAfterADayAtTitleBars is the same with the main window at 420x300, where the
//    windows tiled one above the other keep their title bars alone and no chart has room, beside
//    a floor of that size. Each reading comes 250 ms after the one before (not timed), past the
//    charts' 200 ms redraw interval as a station's reading a second apart is, so that whatever a
//    reading starts in a chart (its redraw timer) runs within it; the pause leaves the caches
//    cold, which the floor, measured right after, does not see. It leaves out the serial port,
//    the compositor and the rest of the second between readings.
//    Medians of 4 rounds, the builds run in turn in the same runs at load 2 to 11: the build that
//    asked each chart for its room with every reading (b1474d5) 2.38 ms a reading, 1.80 times
//    the floor; the build whose chart with no room ran its redraw timer for each reading 2.18 ms,
//    1.79 times; since a chart with no room only notes what it missed until it can get room back,
//    2.38 ms, 1.73 times (each figure moved by 10 to 20% from round to round: the charts' share
//    of a reading at this size is below what the runs resolve). Readings back to back, the same
//    windows: 0.94 ms (1.12 times the floor) for b1474d5 against 0.86 ms (1.12 times) since.
#include "FedMainWindow.h"
#include "app/MainWindowParts.h"
#include "app/ViewCommands.h"
#include "app/frmMain.h"
#include "graphs/TrendAxis.h"
#include "graphs/TrendDesign.h"
#include "graphs/frmRosePlot.h"
#include "graphs/frmTrend.h"
#include "graphs/frmWindDirection.h"
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/StatusText.h"
#include "live/WeatherReplay.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/ChildWindow.h"
#include "shared/WeatherLog.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleReading.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <qcustomplot.h>

namespace {

QString dayFile()
{
    static const QString path = [] {
        QString p = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                        .filePath("cirrodyn-bench-day.csv");
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        WeatherData r = testenv::sampleReading();
        QByteArray content;
        for (int i = 0; i < 86400; ++i) {
            r.Temp = 60.0f + float(i % 300) / 10.0f;
            r.ABP = 29.5f + float(i % 1000) / 1000.0f;
            r.WS = i % 17;
            r.WD = (i * 7) % 360;
            content += weatherLogRecord(r, QTime(0, 0).addSecs(i)).toUtf8();
        }
        file.write(content);
        return p;
    }();
    return path;
}

// True when view is a window in a sub-window of area.
template <typename View> bool inArea(View* view, const QMdiArea& area)
{
    auto* window = dynamic_cast<QWidget*>(view);
    return window
           && area.subWindowList().contains(qobject_cast<QMdiSubWindow*>(windowFrame(window)));
}

// True when area holds the chart windows that views feeds, and the weather panel with them when
// asked, and nothing else. The registry holds one window of each name: one that something
// before left open elsewhere (another area, another state) is shown there again rather than
// opened here, and the readings would feed no window of this bench.
bool windowsFedIn(const WeatherViews& views, const QMdiArea& area, bool panel)
{
    bool fed = area.subWindowList().size() == qsizetype(trendDesigns().size()) + 2 + panel
               && inArea(views.rosePlot, area) && inArea(views.windDirection, area)
               && (!panel || inArea(views.weather, area));
    for (const TrendDesign& d : trendDesigns())
        fed = fed && inArea(views.trend(d.trend), area);
    return fed;
}

// What the charts' redraw timers run, or every chart drawn whole (all), and the paints after.
void redrawCharts(const std::vector<frmTrend*>& trends, frmRosePlot* rose, bool all)
{
    for (frmTrend* t : trends)
        all ? t->redrawAll() : t->redrawNow();
    // The rose repaints what a reading changes by itself; the floor paints it whole.
    if (all)
        rose->plot()->update();
    // The paint that shows them, as the event loop runs it: the rose takes in its changes in
    // one pass and paints them in the next.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Every chart window open in a shown MDI area, as at the track. Each bench opens its own and
// they close with it, so that no bench finds what another left.
struct Windows {
    Windows()
    {
        area.resize(1600, 1000);
        area.show();
        for (const TrendDesign& d : trendDesigns())
            trends.push_back(frmTrend::open(state.views, &area, d));
        rose = frmRosePlot::open(state.views, &area);
        frmWindDirection::open(state.views, &area);
        area.tileSubWindows();
        QCoreApplication::processEvents();
    }
    // False, said as the bench's error, when the windows are not all open here.
    bool allOpen(benchmark::State& bench)
    {
        if (windowsFedIn(state.views, area, false))
            return true;
        bench.SkipWithError("the chart windows are not all open in this bench's area");
        return false;
    }
    // Clears the windows and replays the day into them. False, said as the bench's error, when
    // the windows are not all open here or the day was not replayed whole.
    bool holdADay(benchmark::State& bench)
    {
        if (!allOpen(bench))
            return false;
        ClearViews(state);
        if (LoadLoggedWeather(state, dayFile()).records != 86400) {
            bench.SkipWithError("not every record of the day was replayed");
            return false;
        }
        return true;
    }
    void redraw(bool all = false) { redrawCharts(trends, rose, all); }
    CirrodynState state;
    QMdiArea area;
    std::vector<frmTrend*> trends;
    frmRosePlot* rose = nullptr;
};

// The floor's work once: the day's file read and parsed alone, then every window redrawn whole.
void parseDayAlonePlusOneRedraw(const std::vector<frmTrend*>& trends, frmRosePlot* rose)
{
    qint64 records = 0;
    forEachWeatherLogLine(dayFile(), [&](QByteArrayView line) {
        QTime time;
        WeatherData r;
        records += readWeatherLogLine(line, time, r);
        benchmark::DoNotOptimize(r);
        return true;
    });
    redrawCharts(trends, rose, true);
    benchmark::DoNotOptimize(records);
}

void parseDayAlonePlusOneRedraw(Windows& w)
{
    parseDayAlonePlusOneRedraw(w.trends, w.rose);
}

// The day replayed into the windows, cleared before each time, then what their redraw timers
// draw and the paints after; against the floor measured here before it (windows holding the
// day, the file written before), so that the ratio compares like with like in one run.
void measureDayReplay(benchmark::State& state, CirrodynState& cirrodyn,
                      const std::vector<frmTrend*>& trends, frmRosePlot* rose)
{
    QElapsedTimer floorTimer;
    floorTimer.start();
    for (int i = 0; i < 3; ++i)
        parseDayAlonePlusOneRedraw(trends, rose);
    const double floorMs = floorTimer.nsecsElapsed() / 3e6;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearViews(cirrodyn);
        redrawCharts(trends, rose, false);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const ReplayOutcome out = LoadLoggedWeather(cirrodyn, dayFile());
        redrawCharts(trends, rose, false);
        totalMs += t.nsecsElapsed() / 1e6;
        if (out.records != 86400) {
            state.SkipWithError("not every record was replayed");
            return;
        }
    }
    state.counters["floor_ms"] = floorMs;
    state.counters["x_floor"] = totalMs / state.iterations() / floorMs;
}

// The windows hold the day, as after a replay.
void BM_ParseDayAlonePlusOneRedraw(benchmark::State& state)
{
    Windows w;
    if (!w.holdADay(state))
        return;
    for (auto _ : state)
        parseDayAlonePlusOneRedraw(w);
}
BENCHMARK(BM_ParseDayAlonePlusOneRedraw)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReplayDayIntoEveryWindow(benchmark::State& state)
{
    Windows w;
    if (!w.holdADay(state))
        return;
    // The floor again, measured here as BM_ParseDayAlonePlusOneRedraw measures it.
    measureDayReplay(state, w.state, w.trends, w.rose);
}
BENCHMARK(BM_ReplayDayIntoEveryWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LiveReadingAfterADay(benchmark::State& state)
{
    Windows w;
    if (!w.holdADay(state))
        return;
    w.redraw();
    setClockNow(QDateTime(QDate(2026, 12, 11), QTime(0, 0, 1)));
    // Readings a second apart as the station sends them, the temperature and wind moving.
    int n = 0;
    double parseNs = 0, drawNs = 0;
    for (auto _ : state) {
        ++n;
        const QString record =
            QString(" 12/11/2026 00:00:01 29.92 %1 45.0 1234 5.8 78 0.4355 52 0.9876 "
                    "2345 456 %2 %3 8 1023\r")
                .arg(70 + (n % 100) / 10.0)
                .arg((n * 7) % 360)
                .arg(n % 15);
        QElapsedTimer t;
        t.start();
        ParseWeatherRecord(w.state, record);
        parseNs += t.nsecsElapsed();
        t.restart();
        w.redraw();
        drawNs += t.nsecsElapsed();
    }
    state.counters["fanout_ms"] = parseNs / 1e6 / state.iterations();
    state.counters["draw_ms"] = drawNs / 1e6 / state.iterations();
    state.counters["reading_ms"] = (parseNs + drawNs) / 1e6 / state.iterations();
    setClockNow(QDateTime());
    QFile::remove(weatherLogPath(QDate(2026, 12, 11)));
}
BENCHMARK(BM_LiveReadingAfterADay)->Unit(benchmark::kMillisecond)->Iterations(1000);

// A reading a second apart as the station sends it, the temperature and wind moving.
QString liveRecord(int n)
{
    return QString(" 12/11/2026 00:00:01 29.92 %1 45.0 1234 5.8 78 0.4355 52 0.9876 "
                   "2345 456 %2 %3 8 1023\r")
        .arg(70 + (n % 100) / 10.0)
        .arg((n * 7) % 360)
        .arg(n % 15);
}

// Runs the event loop until what a reading posted is done: paints are posted as update
// requests, and a layout request or the rose's second pass may post more.
void runPosted()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Counts the caption changes and the paints of the sub-windows.
class TitleChanges : public QObject {
public:
    explicit TitleChanges(QMdiArea* area)
    {
        for (QMdiSubWindow* sub : area->subWindowList())
            sub->installEventFilter(this);
    }
    qint64 changes = 0;
    qint64 paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        changes += event->type() == QEvent::WindowTitleChange;
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Past the charts' redraw interval (200 ms): a reading this long after the one before finds
// their redraw timers idle and due, as a station's reading a second apart does.
constexpr unsigned long kPaceMs = 250;

// The captions that change from one reading of the on-screen bench to the next.
constexpr int kCaptionsChanged = 6;

// The racer's main window: its default size, and the size at which the windows tiled one above
// the other keep their title bars alone.
const QSize kDefaultScreen(1024, 720);
const QSize kTitleBarsOnly(420, 300);

// The on-screen floor: a Qt main window of the size given with eleven windows, tiled as the
// Window menu tiles them, and the program's own status field. A reading sets the captions and
// the status text it gives, and they are painted; no chart is drawn.
struct TitlesFloor {
    explicit TitlesFloor(QSize size = kDefaultScreen)
    {
        window.setCentralWidget(area);
        status = addStatusTextField(window.statusBar(), QString());
        window.resize(size);
        window.show();
        for (int i = 0; i < 11; ++i)
            subs.push_back(area->addSubWindow(new QWidget));
        for (QMdiSubWindow* sub : subs)
            sub->show();
        tileSubWindows(area, kTile);
        runPosted();
    }
    void reading(int n)
    {
        WeatherData r;
        applyStationRecord(r, liveRecord(n));
        // The captions a reading gives, of the same length, in every window.
        const QString values = WeatherStatusLine(r);
        for (int i = 0; i < kCaptionsChanged; ++i)
            subs[size_t(i)]->setWindowTitle(QString::number(i) + ": " + values.left(40));
        status->setText(values);
        runPosted();
    }
    // Window -> Tile Horizontally: one above the other.
    static constexpr Qt::Orientation kTile = Qt::Vertical;
    QMainWindow window;
    QMdiArea* area = new QMdiArea;
    QLabel* status = nullptr;
    std::vector<QMdiSubWindow*> subs;
};

// The racer's screen: the main window shown at a size, the eleven weather windows open and
// tiled in it by Window -> Tile Horizontally.
struct ElevenOnScreen {
    // False, said as the bench's error, when the main window or its eleven windows are not there.
    bool open(benchmark::State& bench, QSize size = kDefaultScreen)
    {
        if (!fed.loaded) {
            bench.SkipWithError("the main window did not load");
            return false;
        }
        fed.showOnScreen();
        fed.window.resize(size);
        for (const TrendDesign& d : trendDesigns())
            trends.push_back(frmTrend::open(fed.state.views, fed.window.mdiArea(), d));
        rose = frmRosePlot::open(fed.state.views, fed.window.mdiArea());
        frmWindDirection::open(fed.state.views, fed.window.mdiArea());
        fed.window.toolClick("miWeather");
        fed.window.toolClick("miTileHorizontally");
        runPosted();
        if (!windowsFedIn(fed.state.views, *fed.window.mdiArea(), true)) {
            bench.SkipWithError("the eleven weather windows are not all open in the main window");
            return false;
        }
        return true;
    }
    FedMainWindow fed;
    std::vector<frmTrend*> trends;
    frmRosePlot* rose = nullptr;
};

// Readings after a day, one by one through the fan-out and the event loop, on the racer's screen
// with its main window at size, beside the floor of that size. Spaced (paced), each comes after
// the charts' redraw interval as a station's reading a second apart does, so that what a reading
// starts in the charts (their redraw timers) runs with it; otherwise one follows the other at
// once, as in a burst, and the charts draw once an interval for all the readings in it.
void measureLiveReadingOnScreen(benchmark::State& state, QSize size, bool paced)
{
    // The floor is measured reading by reading beside the program, so that both see the same
    // load; the program's window is shown last and is the active one.
    TitlesFloor floor(size);
    ElevenOnScreen screen;
    if (!screen.open(state, size))
        return;
    CirrodynState& cirrodyn = screen.fed.state;
    frmMain& window = screen.fed.window;
    if (::LoadLoggedWeather(cirrodyn, dayFile()).records != 86400) {
        state.SkipWithError("not every record of the day was replayed");
        return;
    }
    runPosted();
    // The clock moves a second with each reading, as at the track, so that the charts draw the
    // new points as they do there rather than finding them in the column drawn last.
    const QDateTime start(QDate(2026, 12, 11), QTime(0, 0, 1));
    setClockNow(start);
    const TitleChanges titles(window.mdiArea());
    const TitleChanges floorTitles(floor.area);
    int n = 0;
    double parseNs = 0, drawNs = 0, floorNs = 0;
    for (auto _ : state) {
        if (paced) {
            state.PauseTiming();
            QThread::msleep(kPaceMs);
            state.ResumeTiming();
        }
        const QString record = liveRecord(++n);
        setClockNow(start.addSecs(n));
        QElapsedTimer t;
        t.start();
        ParseWeatherRecord(cirrodyn, record);
        parseNs += t.nsecsElapsed();
        t.restart();
        runPosted();
        drawNs += t.nsecsElapsed();
        t.restart();
        floor.reading(n);
        floorNs += t.nsecsElapsed();
    }
    const double readings = double(state.iterations());
    state.counters["fanout_ms"] = parseNs / 1e6 / readings;
    state.counters["draw_ms"] = drawNs / 1e6 / readings;
    state.counters["reading_ms"] = (parseNs + drawNs) / 1e6 / readings;
    state.counters["floor_ms"] = floorNs / 1e6 / readings;
    state.counters["x_floor"] = (parseNs + drawNs) / floorNs;
    state.counters["captions"] = double(titles.changes) / readings;
    state.counters["frame_paints"] = double(titles.paints) / readings;
    state.counters["floor_frame_paints"] = double(floorTitles.paints) / readings;
    setClockNow(QDateTime());
    QFile::remove(weatherLogPath(QDate(2026, 12, 11)));
}

void BM_LiveReadingAfterADayOnScreen(benchmark::State& state)
{
    measureLiveReadingOnScreen(state, kDefaultScreen, false);
}
BENCHMARK(BM_LiveReadingAfterADayOnScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500)
    ->Repetitions(3);

void BM_LiveReadingAfterADayAtTitleBars(benchmark::State& state)
{
    measureLiveReadingOnScreen(state, kTitleBarsOnly, true);
}
BENCHMARK(BM_LiveReadingAfterADayAtTitleBars)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3);

// View -> Load Logged Weather of a day on the racer's screen, events flowing through the replay
// as they do there (the charts' redraw timers, paints), then what the timers draw at its end and
// the paints after. The floor, measured here before it, is the floor of
// BM_ReplayDayIntoEveryWindow on this screen. It leaves out the command's progress box.
void BM_ReplayDayOnScreen(benchmark::State& state)
{
    ElevenOnScreen screen;
    if (!screen.open(state))
        return;
    CirrodynState& cirrodyn = screen.fed.state;
    if (::LoadLoggedWeather(cirrodyn, dayFile()).records != 86400) {
        state.SkipWithError("not every record of the day was replayed");
        return;
    }
    measureDayReplay(state, cirrodyn, screen.trends, screen.rose);
}
BENCHMARK(BM_ReplayDayOnScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor alone.
void BM_TitlesOnScreenFloor(benchmark::State& state)
{
    TitlesFloor floor;
    int n = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        floor.reading(++n);
    state.counters["reading_ms"] = timer.nsecsElapsed() / 1e6 / state.iterations();
}
BENCHMARK(BM_TitlesOnScreenFloor)->Unit(benchmark::kMillisecond)->Iterations(500)->Repetitions(3);

// The heap in use: unlike the resident size, the same whatever earlier benches freed and how
// that moved the allocator's own thresholds.
double heapMB()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

void BM_SevenDaysInEveryWindow(benchmark::State& state)
{
    Windows w;
    if (!w.allOpen(state))
        return;
    for (auto _ : state) {
        ClearViews(w.state);
        w.redraw();
        const double before = heapMB();
        for (int day = 0; day < 7; ++day)
            if (LoadLoggedWeather(w.state, dayFile()).records != 86400) {
                state.SkipWithError("not every record of the days was replayed");
                return;
            }
        w.redraw();
        state.counters["MB"] = heapMB() - before;
        qint64 points = 0;
        for (frmTrend* t : w.trends)
            for (const TrendPlotDesign& p : t->design().plots)
                points += t->points(p.name).size();
        state.counters["points"] = double(points);
    }
}
BENCHMARK(BM_SevenDaysInEveryWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
