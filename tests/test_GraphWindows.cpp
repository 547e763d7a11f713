// The weather chart windows as a racer uses them: opened from the main window's tools, fed by the
// station on a pseudo-terminal, cursors, markers, Clear Views, print and PDF.
#include "app/CirrodynTools.h"
#include "app/MainTools.h"
#include "app/ViewCommands.h"
#include "app/frmMain.h"
#include "graphs/ChartPrint.h"
#include "graphs/GraphTools.h"
#include "graphs/RosePicture.h"
#include "graphs/RunMarkers.h"
#include "graphs/TrendDesign.h"
#include "graphs/frmRosePlot.h"
#include "graphs/frmTrend.h"
#include "graphs/frmWindDirection.h"
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/WeatherReplay.h"
#include "platform/Clock.h"
#include "platform/DayNumber.h"
#include "platform/Registry.h"
#include "racelog/Database.h"
#include "racelog/RaceLogModel.h"
#include "racelog/frmLog.h"
#include "shared/ChildWindow.h"
#include "shared/PrintableWindow.h"
#include "shared/TextRules.h"
#include "shared/WeatherLog.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/ReportSupport.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMutex>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <qcustomplot.h>
#include <set>

namespace {

using namespace linktest;

const QString kDeg = QString(QChar(0xB0));

int points(frmTrend* w, const char* plot)
{
    return int(w->points(plot).size());
}

class GraphWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerGraphWindows(state.views, &area, [this](const QString& window, WindowMaker make) {
            makers[window] = make;
        });
        setClockNow(QDateTime(QDate(2026, 12, 10), QTime(10, 15, 30)));
        area.resize(1200, 900);
        area.show();
    }
    void TearDown() override
    {
        area.closeAllSubWindows();
        QCoreApplication::processEvents();
        setChartSaveDialog(nullptr);
        setChartPrinterFile(QString());
        setClockNow(QDateTime());
    }
    frmTrend* open(const char* window)
    {
        runWindowTool(trendDesign(window)->showTool, &area);
        return frmTrend::instance(*trendDesign(window));
    }
    // A view tool as the main window runs it: the maker of the window the tool shows.
    bool runWindowTool(const QString& name, QMdiArea*)
    {
        for (const ViewTool& view : viewTools())
            if (name == QLatin1String(view.tool) && makers.count(QLatin1String(view.window)))
                return makers[QLatin1String(view.window)]() != nullptr;
        return false;
    }
    // The eleven weather windows, each opened by its tool of the main window.
    static constexpr const char* kWeatherTools[] = {
        "miWindPlot", "miWindDirection", "miWindSpeed", "miVaporPressure", "miAADA", "miWeather",
        "miRH",       "miABP",           "miGR",        "miADR",           "miCF"};
    static void openEveryWeatherWindow(frmMain& window)
    {
        for (const char* tool : kWeatherTools)
            window.toolClick(tool);
    }
    // The eleven weather windows open in window, shown at size and tiled by a command of its
    // Window menu.
    static void showEveryWeatherWindowTiled(frmMain& window, QSize size, const char* tile);
    CirrodynState state;
    QMdiArea area;
    std::map<QString, WindowMaker> makers;
    MsgBoxRecorder boxes{vbOK};
};

TEST_F(GraphWindows, ShowToolsOpenEachWindowOnceWithItsFlagAndCaption)
{
    struct Case {
        const char* tool;
        const char* window;
        const char* caption;
        bool* flag;
    };
    const Case cases[] = {
        {"miWindSpeed", "frmWindSpeed", "Wind Speed", &state.views.bWindSpeedOpen},
        {"miVaporPressure", "frmVP", "Vapor Pressure", &state.views.bVPOpen},
        {"miAADA", "frmAADA", "Adjusted Altitude", &state.views.bAADAOpen},
        {"miABP", "frmABP", "Absolute Barometric Pressure", &state.views.bABPOpen},
        {"miGR", "frmGR", "Grains per lb", &state.views.bGROpen},
        {"miRH", "frmRH", "Relative Humidity", &state.views.bRHOpen},
        {"miCF", "frmCF", "Correction Factor", &state.views.bCFOpen},
        {"miADR", "frmADR", "Air Density Ratio", &state.views.bADROpen},
        {"miWindPlot", "frmRosePlot", "Rose Plot", &state.views.bRosePlotOpen},
        {"miWindDirection", "frmWindDirection", "Wind Direction", &state.views.bWindDirectionOpen},
    };
    int count = 0;
    for (const Case& c : cases) {
        EXPECT_FALSE(*c.flag) << c.tool;
        ASSERT_TRUE(runWindowTool(c.tool, &area)) << c.tool;
        ++count;
        ASSERT_EQ(area.subWindowList().size(), count) << c.tool;
        QWidget* w = area.activeSubWindow()->widget();
        EXPECT_EQ(w->objectName(), c.window);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_TRUE(*c.flag) << c.tool;
        runWindowTool(c.tool, &area); // again: only shown and brought to the front
        EXPECT_EQ(area.subWindowList().size(), count) << c.tool;
    }
    while (QMdiSubWindow* sub = area.activeSubWindow()) {
        sub->close();
        QCoreApplication::processEvents();
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(*c.flag) << c.tool;
        const QString key = c.window == QString("frmRosePlot")
                                ? "SOFTWARE\\Borvenn\\WindDirectionSpeed\\ScreenSettings"
                            : c.window == QString("frmWindDirection")
                                ? "SOFTWARE\\Borvenn\\WindDirection\\ScreenSettings"
                                : trendDesign(c.window)->placementKey;
        EXPECT_NE(GetRegistryValue(key, "Width"), kNoKeyValue) << c.window;
    }
    EXPECT_EQ(state.views.windSpeed, nullptr);
    EXPECT_EQ(state.views.rosePlot, nullptr);
    EXPECT_EQ(state.views.windDirection, nullptr);
}

TEST_F(GraphWindows, ReadingsFromTheStationAddPointsAndCaptions)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    storeLink(1);
    frmMain window(state);
    ASSERT_TRUE(window.load());
    for (const TrendDesign& d : trendDesigns())
        window.toolClick(d.showTool);
    window.toolClick("miWindPlot");
    window.toolClick("miWindDirection");
    frmTrend* vp = frmTrend::instance(*trendDesign("frmVP"));
    ASSERT_NE(vp, nullptr);
    // The point's time is the clock's when the reading came: between these two readings of it.
    const auto dayFraction = [] { return float(toDayFraction(clockTime())); };
    const double earliest = dayFraction();
    ASSERT_TRUE(pty.write(kRecord));
    ASSERT_TRUE(waitFor([&] { return points(vp, "VP") == 1; }));
    const double latest = dayFraction();
    struct Case {
        const char* window;
        const char* caption;
        std::vector<std::pair<const char*, double>> points;
    };
    const Case cases[] = {
        {"frmWindSpeed", "Wind Speed: 5 MPH  Gust: 8 MPH", {{"WS", 5}}},
        {"frmVP", "Vapor Pressure: 0.4355 Temp: 75.3°F", {{"VP", 0.4355f}, {"TEMP", 75.3f}}},
        {"frmAADA", "Adjusted Altitude: 1234 Density Altitude: 2345", {{"AA", 1234}, {"DA", 2345}}},
        {"frmABP", "Absolute Barometric Pressure: 29.92", {{"ABP", 29.92f}}},
        {"frmGR", "Grains per lb: 78", {{"GR", 78}}},
        {"frmRH", "Relative Humidity: 45", {{"RH", 45}, {"TEMP", 75.3f}}},
        {"frmCF", "", {{"CF", *correctionFactor(29.92f, 75.3f, 0.4355f)}}},
        {"frmADR", "Air Density Ratio: 0.9876", {{"ADR", 0.9876f}}},
    };
    for (const Case& c : cases) {
        frmTrend* w = frmTrend::instance(*trendDesign(c.window));
        const QString caption =
            *c.caption
                ? QString::fromUtf8(c.caption)
                : "Correction Factor: " + numberText(*correctionFactor(29.92f, 75.3f, 0.4355f));
        EXPECT_EQ(w->windowTitle(), caption) << c.window;
        for (const auto& [plot, y] : c.points) {
            ASSERT_EQ(points(w, plot), 1) << c.window << " " << plot;
            EXPECT_NEAR(w->points(plot).value(0), y, 1e-6) << c.window;
            EXPECT_GE(w->points(plot).key(0), earliest) << c.window;
            EXPECT_LE(w->points(plot).key(0), latest) << c.window;
        }
    }
    EXPECT_EQ(frmRosePlot::instance()->windowTitle(),
              "Wind Direction: 270 deg  Wind Speed: 5 MPH  Gust: 8 MPH");
    EXPECT_EQ(frmRosePlot::instance()->rose().sectorSum(15), 5);
    EXPECT_EQ(frmWindDirection::instance()->windowTitle(), "Wind Direction: 270 deg");
    EXPECT_EQ(frmWindDirection::instance()->dial()->caption(), "270");
    EXPECT_EQ(frmWindDirection::instance()->dial()->value(), 13);
    EXPECT_TRUE(window.close());
}

// Tiled, eleven windows in a small main window get a few pixels each, or none: the plot area of
// a chart then has a width of zero or less.
TEST_F(GraphWindows, EveryWeatherWindowTiledBothWaysAtAnySizeStaysAndTheProgramGoesOn)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    storeLink(1);
    frmMain window(state);
    ASSERT_TRUE(window.load());
    openEveryWeatherWindow(window);
    QMdiArea* mdi = window.mdiArea();
    ASSERT_EQ(mdi->subWindowList().size(), int(std::size(kWeatherTools)));
    // Two hours at one reading a second: more points than columns of pixels in every window.
    const QString path = QDir(testenv::rootDir()).filePath("tiled.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WeatherData r = testenv::sampleReading();
    for (int s = 0; s < 7200; ++s) {
        r.Temp = 70 + s / 720.0f;
        r.WD = s % 360;
        file.write(weatherLogRecord(r, QTime(8, 0).addSecs(s)).toUtf8());
    }
    file.close();
    ASSERT_EQ(LoadLoggedWeather(state, path).records, 7200);
    frmTrend* ws = frmTrend::instance(*trendDesign("frmWindSpeed"));
    window.show();
    const QSize sizes[] = {{1024, 720}, {420, 300}, {200, 160}};
    for (const QSize& size : sizes) {
        for (const char* tile : {"miTileHorizontally", "miTileVertically"}) {
            const QString what = QString("%1x%2 %3").arg(size.width()).arg(size.height()).arg(tile);
            window.resize(size);
            QCoreApplication::processEvents();
            window.toolClick(tile);
            // A reading arrives: each chart draws on its timer, then the program paints.
            const qsizetype before = ws->points("WS").size();
            ASSERT_TRUE(pty.write(kRecord)) << qPrintable(what);
            ASSERT_TRUE(waitFor([&] { return ws->points("WS").size() > before; }))
                << qPrintable(what);
            for (const TrendDesign& d : trendDesigns())
                frmTrend::instance(d)->redrawNow();
            window.grab();
            QCoreApplication::processEvents();
            ASSERT_EQ(mdi->subWindowList().size(), int(std::size(kWeatherTools)))
                << qPrintable(what);
            for (QMdiSubWindow* sub : mdi->subWindowList())
                EXPECT_TRUE(sub->isVisible())
                    << qPrintable(what + " " + sub->widget()->objectName());
        }
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.close());
}

// A narrow (tiled) trend window labels no more times than fit side by side.
TEST_F(GraphWindows, TheTimeLabelsOfANarrowWindowDoNotRunIntoEachOther)
{
    frmTrend* w = open("frmABP");
    ASSERT_NE(w, nullptr);
    QCPAxis* time = w->graph()->xAxis;
    const QFontMetrics metrics(time->tickLabelFont());
    for (int width : {60, 90, 160, 300, 700, 1100}) {
        w->parentWidget()->resize(width, 300);
        w->graph()->replot();
        const QVector<double> ticks = time->tickVector();
        const QVector<QString> labels = time->tickVectorLabels();
        ASSERT_EQ(ticks.size(), labels.size());
        for (int i = 1; i < ticks.size(); ++i) {
            const double gap = time->coordToPixel(ticks[i]) - time->coordToPixel(ticks[i - 1]);
            const int room =
                (metrics.horizontalAdvance(labels[i - 1]) + metrics.horizontalAdvance(labels[i]))
                / 2;
            EXPECT_GT(gap, room) << width << " px: " << qPrintable(labels[i - 1]) << " and "
                                 << qPrintable(labels[i]);
        }
    }
}

// What of a widget shows: its rectangle, cut by each of its parents', in its own coordinates.
QRect shownPart(const QWidget* w)
{
    QRect shown = w->rect();
    QPoint offset(0, 0);
    for (const QWidget* p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
        offset += p->pos();
        shown &= p->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

// The tick labels a trend window draws, as its chart laid them out: each beside its tick, on
// the outer side of its axis.
std::vector<std::pair<QRectF, QString>> drawnTickLabels(frmTrend* w)
{
    QCustomPlot* graph = w->graph();
    const QRect plot = graph->axisRect()->rect();
    std::vector<std::pair<QRectF, QString>> drawn;
    for (QCPAxis* axis : graph->axisRect()->axes()) {
        if (!axis->visible() || !axis->tickLabels())
            continue;
        const QFontMetrics metrics(axis->tickLabelFont());
        const int distance = std::max({0, axis->tickLengthOut(), axis->subTickLengthOut()})
                             + axis->tickLabelPadding() + axis->offset();
        const QVector<double> ticks = axis->tickVector();
        const QVector<QString> labels = axis->tickVectorLabels();
        EXPECT_EQ(ticks.size(), labels.size());
        for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
            if (labels[i].isEmpty())
                continue;
            const QSizeF size = metrics.boundingRect(labels[i]).size();
            const double at = axis->coordToPixel(ticks[i]);
            QPointF topLeft;
            if (axis->axisType() == QCPAxis::atBottom)
                topLeft = {at - size.width() / 2, double(plot.bottom() + distance)};
            else if (axis->axisType() == QCPAxis::atLeft)
                topLeft = {plot.left() - distance - size.width(), at - size.height() / 2};
            else if (axis->axisType() == QCPAxis::atRight)
                topLeft = {double(plot.right() + distance), at - size.height() / 2};
            else
                continue;
            const QRectF rect(topLeft, size);
            drawn.emplace_back(rect, labels[i]);
        }
    }
    return drawn;
}

// A drawn label that is cut by what shows of the widget, or two that meet; empty when there is
// none.
QString labelFault(const std::vector<std::pair<QRectF, QString>>& drawn, const QWidget* widget)
{
    const QRectF shown = shownPart(widget);
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (!shown.contains(drawn[i].first))
            return drawn[i].second + " is cut";
        for (size_t j = i + 1; j < drawn.size(); ++j)
            if (drawn[i].first.intersects(drawn[j].first))
                return drawn[i].second + " and " + drawn[j].second + " meet";
    }
    return QString();
}

QString labelFault(frmTrend* w)
{
    // A chart of which nothing shows draws no labels; it lays them out again when it shows.
    if (shownPart(w->graph()).isEmpty())
        return QString();
    return labelFault(drawnTickLabels(w), w->graph());
}

// Warnings of Qt about painting, and any critical message, while it lives: the error output is
// where the program says what was lost, and such noise hides it.
class PaintWarnings {
public:
    PaintWarnings()
    {
        s_caught = &m_caught;
        m_before = qInstallMessageHandler(&PaintWarnings::take);
        s_before = m_before;
    }
    ~PaintWarnings()
    {
        qInstallMessageHandler(m_before);
        s_caught = nullptr;
    }
    PaintWarnings(const PaintWarnings&) = delete;
    PaintWarnings& operator=(const PaintWarnings&) = delete;
    QStringList caught() const
    {
        const QMutexLocker lock(&s_lock);
        return m_caught;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        static const QRegularExpression painting(
            "QPainter|QCPPainter|paint buffer|painter|QPixmap|QImage|QWidget::repaint|"
            "QCPLayout|QCustomPlot",
            QRegularExpression::CaseInsensitiveOption);
        if (type == QtCriticalMsg || type == QtFatalMsg || painting.match(message).hasMatch()) {
            const QMutexLocker lock(&s_lock);
            if (s_caught)
                s_caught->append(message);
        }
        if (s_before)
            s_before(type, context, message);
    }
    static inline QMutex s_lock;
    static inline QStringList* s_caught = nullptr;
    static inline QtMessageHandler s_before = nullptr;
    QStringList m_caught;
    QtMessageHandler m_before = nullptr;
};

// Values whose labels are long ("1241.75", "78.875"): each plot of a trend window a few hours
// of them.
void chartLongLabels(frmTrend* w, int hours)
{
    const auto& plots = w->design().plots;
    for (int s = 0; s <= hours * 3600; s += 60)
        for (size_t i = 0; i < plots.size(); ++i)
            w->chart(plots[i].name, (8 * 3600 + s) / 86400.0,
                     (i == 0 ? 1241.3 : 78.1) + (i == 0 ? 1.15 : 0.85) * (s % 37) / 37.0);
    w->redrawNow();
}

// Narrowed as Tile narrows it (one resize from its own size, no second replot), a trend window
// draws its labels clear of each other at every plot width.
TEST_F(GraphWindows, LabelsDrawnAfterOneResizeNeverMeetAtAnyPlotWidth)
{
    struct Case {
        const char* window;
        int hours; // of readings on the chart
    };
    const Case cases[] = {{"frmAADA", 3}, {"frmWindSpeed", 30}, {"frmCF", 24 * 8}};
    for (const Case& c : cases) {
        frmTrend* w = open(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        const QString plot = trendDesign(c.window)->plots[0].name;
        for (int s = 0; s <= c.hours * 3600; s += 60)
            w->chart(plot, std::fmod((8 * 3600 + s) / 86400.0, 1.0), 1000 + s % 7);
        w->redrawNow();
        QWidget* frame = w->parentWidget();
        QCPAxisRect* plotArea = w->graph()->axisRect();
        for (int plotWidth = 20; plotWidth <= 400; ++plotWidth) {
            frame->resize(640, 300);
            QCoreApplication::processEvents();
            const int chrome = frame->width() - plotArea->width();
            frame->resize(plotWidth + chrome, 300);
            QCoreApplication::processEvents();
            ASSERT_EQ(plotArea->width(), plotWidth) << c.window;
            const QString fault = labelFault(w);
            ASSERT_TRUE(fault.isEmpty())
                << c.window << " at " << plotWidth << " px: " << qPrintable(fault);
        }
        frame->close();
    }
}

// Lowered as Tile lowers it, a trend window draws its labels clear of each other at every plot
// height: the value labels of each axis, and the time labels beside them.
TEST_F(GraphWindows, LabelsDrawnAfterOneResizeNeverMeetAtAnyPlotHeight)
{
    struct Case {
        const char* window;
        int width;         // of the window
        QTime from;        // the first reading
        int seconds, step; // of readings
    };
    // Hours of readings, and minutes that put a time label at the end of the plot, beside the
    // value labels.
    const Case cases[] = {{"frmAADA", 640, {10, 15}, 3 * 3600, 60},
                          {"frmVP", 300, {10, 15}, 3 * 3600, 60},
                          {"frmADR", 1016, {10, 15, 58}, 120, 1},
                          {"frmRH", 1016, {10, 15, 59}, 110, 1}};
    for (const Case& c : cases) {
        frmTrend* w = open(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        for (int s = 0; s <= c.seconds; s += c.step)
            for (const TrendPlotDesign& p : trendDesign(c.window)->plots)
                w->chart(p.name, (c.from.msecsSinceStartOfDay() / 1000 + s) / 86400.0,
                         1230 + s % 37);
        w->redrawNow();
        QWidget* frame = w->parentWidget();
        QCPAxisRect* plotArea = w->graph()->axisRect();
        for (int plotHeight = 4; plotHeight <= 300; ++plotHeight) {
            frame->resize(c.width, 400);
            QCoreApplication::processEvents();
            const int chrome = frame->height() - plotArea->height();
            frame->resize(c.width, plotHeight + chrome);
            QCoreApplication::processEvents();
            ASSERT_EQ(plotArea->height(), plotHeight) << c.window;
            const QString fault = labelFault(w);
            ASSERT_TRUE(fault.isEmpty())
                << c.window << " at " << plotHeight << " px: " << qPrintable(fault);
        }
        frame->close();
    }
}

// From 30 to 220 px wide, each trend window draws every label whole and clear of every other,
// the right axis's labels as well as the left's, and says nothing on the error output.
TEST_F(GraphWindows, EveryTrendWindowDrawsItsLabelsWholeAndApartAtAnyWidth)
{
    const PaintWarnings warnings;
    for (const TrendDesign& d : trendDesigns()) {
        frmTrend* w = open(qPrintable(d.window));
        ASSERT_NE(w, nullptr) << qPrintable(d.window);
        chartLongLabels(w, 3);
        QWidget* frame = w->parentWidget();
        for (int height : {300, 110}) {
            for (int width = 30; width <= 220; ++width) {
                frame->resize(width, height);
                QCoreApplication::processEvents();
                const QString fault = labelFault(w);
                ASSERT_TRUE(fault.isEmpty()) << qPrintable(d.window) << " " << width << "x"
                                             << height << ": " << qPrintable(fault);
            }
        }
        // With room, both value axes are labelled.
        frame->resize(640, 400);
        QCoreApplication::processEvents();
        for (const TrendPlotDesign& p : d.plots)
            EXPECT_TRUE(w->axis(p.name)->tickLabels()) << qPrintable(d.window);
        frame->close();
        QCoreApplication::processEvents();
    }
    EXPECT_THAT(warnings.caught(), ::testing::IsEmpty());
}

// As a trend window narrows, its axes give up their labels in turn, the right axis's first,
// then the left's, then the time axis's: a plot under 20 px wide keeps none, so that what is
// left of the window shows the plot rather than the numbers beside it.
TEST_F(GraphWindows, ANarrowPlotGivesUpItsAxesLabelsRightFirstAndUnder20PxAll)
{
    for (const char* window : {"frmVP", "frmABP"}) {
        frmTrend* w = open(window);
        ASSERT_NE(w, nullptr) << window;
        chartLongLabels(w, 3);
        QCustomPlot* graph = w->graph();
        std::vector<QCPAxis*> order = {graph->xAxis, graph->yAxis};
        if (w->design().plots.size() > 1)
            order.push_back(graph->yAxis2);
        QWidget* frame = w->parentWidget();
        std::set<size_t> seen; // how many axes kept their labels, over the widths
        for (int width = 400; width >= 20; --width) {
            frame->resize(width, 300);
            QCoreApplication::processEvents();
            size_t labelled = 0;
            while (labelled < order.size() && order[labelled]->tickLabels())
                ++labelled;
            for (size_t i = labelled; i < order.size(); ++i) {
                ASSERT_FALSE(order[i]->tickLabels())
                    << window << " at " << width << " px: axis " << i << " labelled out of turn";
            }
            const int plotWidth = graph->axisRect()->width();
            if (plotWidth < 20) {
                ASSERT_EQ(labelled, 0u)
                    << window << " at " << width << " px: a plot " << plotWidth << " px wide";
            }
            seen.insert(labelled);
        }
        // Every step was taken: all labelled, and each axis giving them up in turn.
        EXPECT_EQ(seen.size(), order.size() + 1) << window;
        frame->close();
        QCoreApplication::processEvents();
    }
}

// A compass label or the caption of the dial that falls outside what shows of it, or two that
// meet; empty when there is none.
QString dialLabelFault(WindDialWidget* dial)
{
    std::vector<std::pair<QRectF, QString>> drawn;
    const WindDialWidget::FaceText text = dial->faceText();
    for (const auto& label : text.labels)
        drawn.emplace_back(label.box, label.text);
    if (!text.caption.isEmpty())
        drawn.emplace_back(text.caption, "the caption");
    return labelFault(drawn, dial);
}

// A wind label of the rose window that is cut by what shows of the window, or the two over
// each other; empty when there is none.
QString roseLabelFault(frmRosePlot* rose)
{
    std::vector<std::pair<QRectF, QString>> drawn;
    for (const char* name : {"lblHeadWind", "lblTailWind"}) {
        const QLabel* label = rose->findChild<QLabel*>(name);
        if (!label) {
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        if (label->isHidden())
            continue;
        const QRect text = label->fontMetrics().boundingRect(label->text());
        QRectF box(QPointF(0, 0), text.size());
        box.moveCenter(QRectF(label->contentsRect()).center());
        drawn.emplace_back(box.translated(label->pos()), label->text());
    }
    return labelFault(drawn, rose);
}

// However small the dial's window, each compass label is drawn whole, or not at all.
TEST_F(GraphWindows, TheDialDrawsEachCompassLabelWholeOrNotAtAll)
{
    const PaintWarnings warnings;
    ASSERT_TRUE(runWindowTool("miWindDirection", &area));
    frmWindDirection* w = frmWindDirection::instance();
    ASSERT_NE(w, nullptr);
    QWidget* frame = w->parentWidget();
    for (const QSize size : {QSize(90, 300), QSize(300, 90), QSize(90, 90)}) {
        frame->resize(size);
        QCoreApplication::processEvents();
        QStringList shown;
        for (const auto& label : w->dial()->faceText().labels)
            shown << label.text;
        // Room for the numbers across and up and down.
        EXPECT_THAT(shown, ::testing::IsSupersetOf({"90", "270"}))
            << size.width() << "x" << size.height();
    }
    for (int width = 20; width <= 260; width += 3) {
        for (int height : {40, 90, 130, 260}) {
            frame->resize(width, height);
            QCoreApplication::processEvents();
            w->dial()->grab();
            const QString fault = dialLabelFault(w->dial());
            ASSERT_TRUE(fault.isEmpty()) << width << "x" << height << ": " << qPrintable(fault);
        }
    }
    frame->resize(380, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->dial()->faceText().labels.size(), 8u);
    EXPECT_FALSE(w->dial()->faceText().caption.isEmpty());
    EXPECT_THAT(warnings.caught(), ::testing::IsEmpty());
}

// Eleven windows tiled both ways in a small, a middling and a default main window: every
// trend window's labels and the dial's are drawn whole and apart, and the error output stays
// clean.
TEST_F(GraphWindows, ElevenWindowsTiledDrawEveryLabelWholeAndApartAndQuietly)
{
    const PaintWarnings warnings;
    frmMain window(state);
    ASSERT_TRUE(window.load());
    openEveryWeatherWindow(window);
    for (const TrendDesign& d : trendDesigns())
        chartLongLabels(frmTrend::instance(d), 3);
    window.show();
    const QSize defaultSize = window.size();
    for (const QSize& size : {QSize(420, 300), QSize(640, 420), defaultSize}) {
        for (const char* tile : {"miTileHorizontally", "miTileVertically"}) {
            const QString what = QString("%1x%2 %3").arg(size.width()).arg(size.height()).arg(tile);
            window.resize(size);
            QCoreApplication::processEvents();
            window.toolClick(tile);
            QCoreApplication::processEvents();
            for (const TrendDesign& d : trendDesigns()) {
                frmTrend* w = frmTrend::instance(d);
                w->redrawNow();
                const QString fault = labelFault(w);
                EXPECT_TRUE(fault.isEmpty()) << qPrintable(what + " " + d.window + ": " + fault);
            }
            WindDialWidget* dial = frmWindDirection::instance()->dial();
            const QString fault = dialLabelFault(dial);
            EXPECT_TRUE(fault.isEmpty()) << qPrintable(what + " dial: " + fault);
            const QString roseFault = roseLabelFault(frmRosePlot::instance());
            EXPECT_TRUE(roseFault.isEmpty()) << qPrintable(what + " rose: " + roseFault);
            window.grab();
        }
    }
    EXPECT_THAT(warnings.caught(), ::testing::IsEmpty());
    EXPECT_TRUE(window.close());
}

// The windows take in their changes when the program is idle and paint them in the pass
// after.
void settle()
{
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::processEvents();
}

// The main window at a size, its windows tiled by a command of its Window menu.
void tileAt(frmMain& window, QSize size, const char* tile)
{
    window.resize(size);
    QCoreApplication::processEvents();
    window.toolClick(tile);
    settle();
}

void GraphWindows::showEveryWeatherWindowTiled(frmMain& window, QSize size, const char* tile)
{
    openEveryWeatherWindow(window);
    window.show();
    tileAt(window, size, tile);
}

// Tiled one above the other in this main window, a trend window keeps its title bar alone; side
// by side in the larger one, each chart has room.
const QSize kTitleBarsOnly(420, 300);
const QSize kRoomForAll(1024, 720);

// A minute of readings, one a second, each value a little higher than the one before, the last
// one far above the rest.
constexpr int kMinute = 61;

// The reading of second s of that minute, through the fan-out.
void riseASecond(CirrodynState& cirrodyn, int s)
{
    WeatherData r = testenv::sampleReading();
    const float rise = s == kMinute - 1 ? 5.0f : s / 600.0f;
    r.WS = 5 + 10 * rise;
    r.VP = 0.4f + rise / 10;
    r.AA = 1234 + 100 * rise;
    r.ABP = 29.9f + rise;
    r.RH = 45 + 5 * rise;
    r.GR = 78 + 5 * rise;
    r.ADR = 0.98f + rise / 10;
    setClockNow(QDateTime(QDate(2026, 12, 10), QTime(10, 20)).addSecs(s));
    runLiveFanOut(cirrodyn, r, clockTime());
}

// The first plot of w holds count points, the latest inside its axes and in its colour on the
// screen (a grab of window).
void expectLatestPointOnScreen(const QImage& screen, const QWidget& window, frmTrend* w, int count)
{
    QCPGraph* plot = w->plot(w->design().plots[0].name);
    const PlotPoints& points = w->points(w->design().plots[0].name);
    ASSERT_EQ(points.size(), count);
    const double key = points.key(count - 1), value = points.value(count - 1);
    EXPECT_TRUE(plot->keyAxis()->range().contains(key));
    EXPECT_TRUE(plot->valueAxis()->range().contains(value));
    const QPoint at =
        w->graph()->mapTo(&window, QPoint(int(plot->keyAxis()->coordToPixel(key)),
                                          int(plot->valueAxis()->coordToPixel(value))));
    bool shown = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            shown = shown || screen.pixelColor(at + QPoint(dx, dy)) == plot->pen().color();
    EXPECT_TRUE(shown) << "at " << at.x() << "," << at.y();
}

// Tiled into a small main window, the trend windows keep their title bars alone: while readings
// arrive, a chart with no room does no drawing work (no layout, no plot drawn); given room again
// it draws at once, without waiting for another reading, and shows the latest one.
TEST_F(GraphWindows, AChartWithNoRoomDrawsNothingAndWithRoomAgainShowsTheLatestReading)
{
    frmMain window(state);
    ASSERT_TRUE(window.load());
    showEveryWeatherWindowTiled(window, kTitleBarsOnly, "miTileHorizontally");
    std::map<frmTrend*, int> drawn;
    for (const TrendDesign& d : trendDesigns()) {
        frmTrend* w = frmTrend::instance(d);
        ASSERT_TRUE(shownPart(w->graph()).isEmpty()) << qPrintable(d.window);
        drawn[w] = w->drawCount();
    }
    auto* rose = window.findChild<frmRosePlot*>();
    ASSERT_NE(rose, nullptr);
    ASSERT_TRUE(shownPart(rose->plot()).isEmpty());
    const int roseDrawn = rose->plot()->drawCount();
    for (int s = 0; s < kMinute; ++s) {
        riseASecond(state, s);
        // What the redraw timer runs, and the paints after it.
        for (const auto& [w, count] : drawn)
            w->redrawNow();
        QCoreApplication::processEvents();
    }
    for (const auto& [w, count] : drawn)
        EXPECT_EQ(w->drawCount(), count) << qPrintable(w->objectName());
    EXPECT_EQ(rose->plot()->drawCount(), roseDrawn);
    // Room again: side by side in a larger main window.
    tileAt(window, kRoomForAll, "miTileVertically");
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    for (const auto& [w, count] : drawn) {
        SCOPED_TRACE(qPrintable(w->objectName()));
        EXPECT_GT(w->drawCount(), count);
        expectLatestPointOnScreen(screen, window, w, kMinute);
    }
    // The rose took in the minute before it was painted with room again.
    EXPECT_GT(rose->plot()->drawCount(), roseDrawn);
    EXPECT_EQ(rose->plot()->grab().toImage(),
              rose->plot()
                  ->image(rose->plot()->size())
                  .convertToFormat(rose->plot()->grab().toImage().format()));
    EXPECT_TRUE(window.close());
}

// A daily weather log written by the log's own writer: a reading every step seconds from
// from on, for seconds, the temperature rising and the wind turning.
QString writeWeatherLog(const QString& name, QTime from, int seconds, int step)
{
    const QString path = QDir(testenv::rootDir()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    WeatherData r = testenv::sampleReading();
    for (int s = 0; s < seconds; s += step) {
        r.Temp = 70 + s / 360.0f;
        r.WD = s % 360;
        file.write(weatherLogRecord(r, from.addSecs(s)).toUtf8());
    }
    return path;
}

// A logged day loaded into the eleven tiled windows: a trend chart asks whether it has room
// once for each redraw, not for each point. While the load runs, its redraw timer fires only
// when the load lets events through, so a chart asks at most once for each of those and once
// after; with room it then shows the day, without room it draws nothing.
TEST_F(GraphWindows, AChartAsksForRoomOncePerRedrawWhileADayLoads)
{
    const QString day = writeWeatherLog("day.csv", QTime(0, 0), 86400, 10);
    struct Case {
        const char* name;
        QSize size;
        const char* tile;
        bool room;
    };
    for (const Case& c : {Case{"side by side", kRoomForAll, "miTileVertically", true},
                          Case{"title bars only", kTitleBarsOnly, "miTileHorizontally", false}}) {
        SCOPED_TRACE(c.name);
        CirrodynState cirrodyn;
        frmMain window(cirrodyn);
        ASSERT_TRUE(window.load());
        showEveryWeatherWindowTiled(window, c.size, c.tile);
        std::map<frmTrend*, std::pair<int, int>> before; // room checks, drawing work
        for (const TrendDesign& d : trendDesigns()) {
            frmTrend* w = frmTrend::instance(d);
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(shownPart(w->graph()).isEmpty(), !c.room) << qPrintable(d.window);
            before[w] = {w->roomChecks(), w->drawCount()};
        }
        int yields = 0;
        const ReplayOutcome out = LoadLoggedWeather(cirrodyn, day, [&](qint64, qint64) {
            ++yields;
            return true;
        });
        ASSERT_EQ(out.records, 8640);
        for (const auto& [w, counts] : before)
            EXPECT_LE(w->roomChecks() - counts.first, yields + 1) << qPrintable(w->objectName());
        // What the redraw timer runs after the load, and the paints after it.
        for (const auto& [w, counts] : before)
            w->redrawNow();
        settle();
        for (const auto& [w, counts] : before) {
            SCOPED_TRACE(qPrintable(w->objectName()));
            EXPECT_LE(w->roomChecks() - counts.first, yields + 2);
            if (!c.room) {
                EXPECT_EQ(w->drawCount(), counts.second);
                continue;
            }
            EXPECT_GT(w->drawCount(), counts.second);
            const PlotPoints& points = w->points(w->design().plots[0].name);
            ASSERT_FALSE(points.empty());
            EXPECT_TRUE(w->graph()->xAxis->range().contains(points.key(points.size() - 1)));
        }
        EXPECT_TRUE(window.close());
    }
}

// A chart with no room is resized as the main window is resized and its windows tiled again:
// it does no drawing work for any of it, nor for the resize that took its room.
TEST_F(GraphWindows, ATrendWithNoRoomDrawsNothingWhenItIsResized)
{
    struct Case {
        const char* name;
        QSize from; // tiled one above the other at first
        QSize to;   // then at this size
    };
    const Case cases[] = {
        {"its room taken", kRoomForAll, kTitleBarsOnly},
        {"narrower", kTitleBarsOnly, QSize(360, 300)},
        {"wider", kTitleBarsOnly, QSize(480, 290)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CirrodynState cirrodyn;
        frmMain window(cirrodyn);
        ASSERT_TRUE(window.load());
        showEveryWeatherWindowTiled(window, c.from, "miTileHorizontally");
        for (const TrendDesign& d : trendDesigns())
            chartLongLabels(frmTrend::instance(d), 1);
        settle();
        std::map<frmTrend*, QSize> sizes;
        std::map<frmTrend*, int> drawn;
        for (const TrendDesign& d : trendDesigns()) {
            frmTrend* w = frmTrend::instance(d);
            w->redrawNow();
            sizes[w] = w->graph()->size();
            drawn[w] = w->drawCount();
        }
        tileAt(window, c.to, "miTileHorizontally");
        for (const auto& [w, count] : drawn) {
            SCOPED_TRACE(qPrintable(w->objectName()));
            ASSERT_TRUE(shownPart(w->graph()).isEmpty());
            EXPECT_NE(w->graph()->size(), sizes[w]);
            EXPECT_EQ(w->drawCount(), count);
        }
        EXPECT_TRUE(window.close());
    }
}

// A chart that missed readings while it had no room draws them once, when it is given room
// again; after that a paint only shows what it drew, and a reading draws its plots and nothing
// more (no layout, no other layer).
TEST_F(GraphWindows, AChartDrawsWhatItMissedOnceAndLaterPaintsOnlyShowIt)
{
    const auto eachChart = [](const std::function<void(QCustomPlot*)>& paint) {
        return [paint](frmMain&, CirrodynState&) {
            for (const TrendDesign& d : trendDesigns())
                paint(frmTrend::instance(d)->graph());
        };
    };
    struct Case {
        const char* name;
        std::function<void(frmMain&, CirrodynState&)> then;
        bool plotsDrawn; // may draw its plots (once each)
    };
    const Case cases[] = {
        {"repainted", eachChart([](QCustomPlot* graph) { graph->repaint(); }), false},
        {"updated", eachChart([](QCustomPlot* graph) { graph->update(); }), false},
        {"the main window grabbed", [](frmMain& m, CirrodynState&) { m.grab(); }, false},
        // The next second, the values as before: the axes stay.
        {"a reading",
         [](frmMain&, CirrodynState& cirrodyn) {
             WeatherData r = testenv::sampleReading();
             r.ABP = 30.8f;
             setClockNow(QDateTime(QDate(2026, 12, 10), QTime(10, 20, 10)));
             runLiveFanOut(cirrodyn, r, clockTime());
             for (const TrendDesign& d : trendDesigns())
                 frmTrend::instance(d)->redrawNow();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CirrodynState cirrodyn;
        frmMain window(cirrodyn);
        ASSERT_TRUE(window.load());
        showEveryWeatherWindowTiled(window, kTitleBarsOnly, "miTileHorizontally");
        WeatherData r = testenv::sampleReading();
        for (int s = 0; s < 10; ++s) {
            setClockNow(QDateTime(QDate(2026, 12, 10), QTime(10, 20, s)));
            r.ABP = 29.9f + s / 10.0f;
            runLiveFanOut(cirrodyn, r, clockTime());
            for (const TrendDesign& d : trendDesigns())
                frmTrend::instance(d)->redrawNow();
        }
        std::map<frmTrend*, int> missed;
        for (const TrendDesign& d : trendDesigns())
            missed[frmTrend::instance(d)] = frmTrend::instance(d)->drawCount();
        tileAt(window, kRoomForAll, "miTileVertically");
        std::map<frmTrend*, int> drawn;
        for (const auto& [w, count] : missed) {
            EXPECT_GT(w->drawCount(), count) << qPrintable(w->objectName());
            drawn[w] = w->drawCount();
        }
        c.then(window, cirrodyn);
        settle();
        for (const auto& [w, count] : drawn)
            EXPECT_LE(w->drawCount() - count, c.plotsDrawn ? int(w->design().plots.size()) : 0)
                << qPrintable(w->objectName());
        EXPECT_TRUE(window.close());
    }
}

// A chart with no room (its window tiled to its title bar, minimized, hidden, covered by another
// window) notes that a reading missed it and does nothing more: it starts no redraw timer, asks
// for no room, draws nothing. Given room back (tiled anew, restored, shown, the other window
// moved off) it draws what it missed once, before its first paint, which shows the latest
// reading; with room, a reading starts its redraw timer again.
TEST_F(GraphWindows, AChartWithNoRoomRunsNoRedrawForReadingsAndDrawsWhatItMissedWithRoomBack)
{
    using Step = std::function<void(frmMain&, const std::vector<QMdiSubWindow*>&)>;
    const auto eachFrame = [](const std::function<void(QMdiSubWindow*)>& step) -> Step {
        return [step](frmMain&, const std::vector<QMdiSubWindow*>& frames) {
            for (QMdiSubWindow* frame : frames)
                step(frame);
        };
    };
    // The rose's window over the whole area, and moved off it again.
    const auto roseFrame = [](frmMain& window) {
        return qobject_cast<QMdiSubWindow*>(window.findChild<frmRosePlot*>()->parentWidget());
    };
    const Step cover = [roseFrame](frmMain& window, const std::vector<QMdiSubWindow*>&) {
        QMdiSubWindow* rose = roseFrame(window);
        rose->setGeometry(window.mdiArea()->viewport()->rect());
        rose->raise();
    };
    const Step uncover = [roseFrame](frmMain& window, const std::vector<QMdiSubWindow*>&) {
        roseFrame(window)->move(window.mdiArea()->viewport()->width(), 0);
    };
    struct Case {
        const char* name;
        Step takeRoom;
        Step giveRoom;
    };
    const Case cases[] = {
        {"tiled to the title bars, then side by side",
         [](frmMain& window, auto&) { tileAt(window, kTitleBarsOnly, "miTileHorizontally"); },
         [](frmMain& window, auto&) { tileAt(window, kRoomForAll, "miTileVertically"); }},
        {"minimized, then restored", eachFrame([](QMdiSubWindow* f) { f->showMinimized(); }),
         eachFrame([](QMdiSubWindow* f) { f->showNormal(); })},
        {"hidden, then shown", eachFrame([](QMdiSubWindow* f) { f->hide(); }),
         eachFrame([](QMdiSubWindow* f) { f->show(); })},
        {"covered by another window, then uncovered", cover, uncover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CirrodynState cirrodyn;
        frmMain window(cirrodyn);
        ASSERT_TRUE(window.load());
        showEveryWeatherWindowTiled(window, kRoomForAll, "miTileVertically");
        std::vector<frmTrend*> trends;
        std::vector<QMdiSubWindow*> frames;
        for (const TrendDesign& d : trendDesigns()) {
            trends.push_back(frmTrend::instance(d));
            frames.push_back(qobject_cast<QMdiSubWindow*>(trends.back()->parentWidget()));
            ASSERT_NE(frames.back(), nullptr);
        }
        riseASecond(cirrodyn, 0);
        for (frmTrend* w : trends)
            w->redrawNow();
        settle();
        c.takeRoom(window, frames);
        settle();
        struct Counts {
            int starts, roomChecks, drawn;
        };
        std::map<frmTrend*, Counts> before;
        for (frmTrend* w : trends) {
            ASSERT_TRUE(w->graph()->visibleRegion().isEmpty()) << qPrintable(w->objectName());
            // What the redraw timer runs once the room is gone: the chart finds it has none.
            w->redrawNow();
            before[w] = {w->redrawStarts(), w->roomChecks(), w->drawCount()};
        }
        for (int s = 1; s < kMinute; ++s) {
            riseASecond(cirrodyn, s);
            QCoreApplication::processEvents();
        }
        for (const auto& [w, counts] : before) {
            SCOPED_TRACE(qPrintable(w->objectName()));
            EXPECT_EQ(w->redrawStarts(), counts.starts);
            EXPECT_EQ(w->roomChecks(), counts.roomChecks);
            EXPECT_EQ(w->drawCount(), counts.drawn);
        }
        c.giveRoom(window, frames);
        settle();
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        std::map<frmTrend*, int> drawn;
        for (const auto& [w, counts] : before) {
            SCOPED_TRACE(qPrintable(w->objectName()));
            ASSERT_FALSE(w->graph()->visibleRegion().isEmpty());
            EXPECT_GT(w->drawCount(), counts.drawn);
            expectLatestPointOnScreen(screen, window, w, kMinute);
            drawn[w] = w->drawCount();
        }
        // Drawn once: later paints show it.
        window.grab();
        settle();
        for (const auto& [w, count] : drawn)
            EXPECT_EQ(w->drawCount(), count) << qPrintable(w->objectName());
        // With room, a reading starts the redraw timer.
        riseASecond(cirrodyn, kMinute);
        for (const auto& [w, counts] : before)
            EXPECT_GT(w->redrawStarts(), counts.starts) << qPrintable(w->objectName());
        EXPECT_TRUE(window.close());
    }
}

// A chart given no size at all paints nothing and says nothing on the error output, whatever
// reaches it: readings, a redraw, a replot of its own (as after a drag), a picture for print.
TEST_F(GraphWindows, AChartOfNoSizePaintsNothingAndWarnsNothing)
{
    const PaintWarnings warnings;
    frmTrend* w = open("frmVP");
    ASSERT_NE(w, nullptr);
    chartLongLabels(w, 1);
    settle();
    QCustomPlot* graph = w->graph();
    const QString printed = QDir(testenv::rootDir()).filePath("no-size.pdf");
    setChartPrinterFile(printed);
    // No size at all, as a layout that gives it nothing would leave it.
    graph->setMinimumSize(0, 0);
    settle();
    for (const QSize size : {QSize(0, 0), QSize(300, 0), QSize(0, 200)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const int count = w->drawCount();
        graph->resize(size);
        ASSERT_EQ(graph->size(), size);
        for (int s = 0; s < 5; ++s)
            for (const char* plot : {"VP", "TEMP"})
                w->chart(plot, (11 * 3600 + s) / 86400.0, 0.5 + s);
        w->redrawNow();
        settle();
        ASSERT_EQ(graph->size(), size);
        EXPECT_TRUE(w->picture().image.isNull());
        w->PrintDocument();
        w->parentWidget()->grab();
        EXPECT_EQ(w->drawCount(), count);
        graph->replot();
        settle();
        // Given its size back, it draws.
        w->parentWidget()->resize(w->parentWidget()->size() + QSize(0, 10));
        settle();
        EXPECT_GT(w->drawCount(), count);
    }
    EXPECT_THAT(warnings.caught(), ::testing::IsEmpty());
}

// However narrow or low the rose window is tiled, its two wind labels are drawn whole, and not
// over each other.
TEST_F(GraphWindows, TheRoseWindowsWindLabelsAreDrawnWholeAndApart)
{
    ASSERT_TRUE(runWindowTool("miWindPlot", &area));
    frmRosePlot* rose = frmRosePlot::instance();
    ASSERT_NE(rose, nullptr);
    const QLabel* head = rose->findChild<QLabel*>("lblHeadWind");
    const QLabel* tail = rose->findChild<QLabel*>("lblTailWind");
    ASSERT_TRUE(head && tail);
    for (const int width : {300, 90, 40}) {
        for (int height = 1; height <= 200; ++height) {
            rose->parentWidget()->resize(width, height);
            QCoreApplication::processEvents();
            const QString fault = roseLabelFault(rose);
            ASSERT_TRUE(fault.isEmpty()) << width << "x" << height << ": " << qPrintable(fault);
        }
    }
    // With room, both show.
    rose->parentWidget()->resize(300, 300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(head->isHidden());
    EXPECT_FALSE(tail->isHidden());
}

// The rose minimized takes in no reading; restored at its size, its first picture shows them.
TEST_F(GraphWindows, TheRoseMinimizedDrawsNothingAndRestoredShowsWhatCameMeanwhile)
{
    area.resize(800, 600);
    area.show();
    ASSERT_TRUE(runWindowTool("miWindPlot", &area));
    frmRosePlot* rose = frmRosePlot::instance();
    ASSERT_NE(rose, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(rose->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->resize(300, 300);
    settle();
    const QSize size = rose->plot()->size();
    sub->showMinimized();
    settle();
    const int drawn = rose->plot()->drawCount();
    WeatherData r = testenv::sampleReading();
    for (int s = 0; s < 20; ++s) {
        r.WD = float(10 + 15 * s);
        r.WS = float(3 + s);
        UpdateWindPlot(state, r, QTime(10, 0, s));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(rose->plot()->drawCount(), drawn);
    sub->showNormal();
    settle();
    ASSERT_EQ(rose->plot()->size(), size);
    const QImage shown = rose->plot()->grab().toImage();
    EXPECT_EQ(shown, rose->plot()->image(size).convertToFormat(shown.format()));
}

TEST_F(GraphWindows, AWindowOpenedAgainRightAfterItsCloseIsANewOne)
{
    for (const char* tool : {"miWindSpeed", "miWindPlot", "miWindDirection"}) {
        ASSERT_TRUE(runWindowTool(tool, &area));
        QWidget* first = area.activeSubWindow()->widget();
        area.activeSubWindow()->close(); // its deletion is still pending
        ASSERT_TRUE(runWindowTool(tool, &area));
        QWidget* second = area.activeSubWindow()->widget();
        EXPECT_NE(first, second) << tool;
        EXPECT_TRUE(second->isVisible()) << tool;
    }
    EXPECT_TRUE(state.views.bWindSpeedOpen);
    EXPECT_TRUE(state.views.bRosePlotOpen);
    EXPECT_TRUE(state.views.bWindDirectionOpen);
}

TEST_F(GraphWindows, CursorsShowCentreAndGo)
{
    frmTrend* vp = open("frmVP");
    for (const char* name : {"VP", "TEMP"})
        EXPECT_FALSE(vp->cursorVisible(name));
    vp->chart("VP", 0.5, 0.4);
    vp->chart("VP", 0.6, 0.6);
    vp->chart("TEMP", 0.6, 70);
    vp->redrawNow();

    vp->options()->findChild<QAction*>("miVPCursor")->trigger();
    EXPECT_TRUE(vp->cursorVisible("VP"));
    EXPECT_FALSE(vp->cursorVisible("TEMP"));
    EXPECT_TRUE(vp->options()->findChild<QAction*>("miVPCursor")->isChecked());
    EXPECT_EQ(vp->trackMode(), 2);
    EXPECT_DOUBLE_EQ(vp->cursorY("VP"), vp->axis("VP")->range().center());

    // Shown again: where it is, track mode unchanged.
    vp->chart("VP", 0.7, 5);
    vp->redrawNow();
    const double before = vp->cursorY("VP");
    vp->options()->findChild<QAction*>("miVPCursor")->trigger();
    EXPECT_DOUBLE_EQ(vp->cursorY("VP"), before);

    // Centre: each cursor on its own axis, the hidden one too.
    vp->options()->findChild<QAction*>("miCenterCursors")->trigger();
    EXPECT_DOUBLE_EQ(vp->cursorY("VP"), vp->axis("VP")->range().center());
    EXPECT_DOUBLE_EQ(vp->cursorY("TEMP"), vp->axis("TEMP")->range().center());
    EXPECT_FALSE(vp->cursorVisible("TEMP"));

    vp->options()->findChild<QAction*>("miRemoveCursors")->trigger();
    for (const char* item : {"miVPCursor", "miTempCursor"})
        EXPECT_FALSE(vp->options()->findChild<QAction*>(item)->isChecked());
    EXPECT_FALSE(vp->cursorVisible("VP"));
    EXPECT_EQ(vp->trackMode(), 10);

    // Relative humidity: two plots, one cursor, the one-cursor items.
    frmTrend* rh = open("frmRH");
    EXPECT_NE(rh->options()->findChild<QAction*>("miCenterCursor"), nullptr);
    EXPECT_NE(rh->options()->findChild<QAction*>("miRemoveCursor"), nullptr);
    EXPECT_EQ(rh->options()->findChild<QAction*>("miCenterCursors"), nullptr);
    QStringList items;
    for (QAction* a : rh->options()->actions())
        items << (a->isSeparator() ? "-" : a->objectName());
    EXPECT_EQ(items, QStringList({"miPrint", "mnuPDFExport", "-", "miRHCursor", "-",
                                  "miCenterCursor", "miRemoveCursor", "-", "miRemoveAnnotations"}));
}

TEST_F(GraphWindows, ClearViewsKeepsCursorsAndMarkersAndAReopenedWindowStartsFromTheDesign)
{
    frmTrend* ws = open("frmWindSpeed");
    ws->chart("WS", 0.5, 4);
    ws->chart("WS", 0.51, 6);
    ws->setCaption("Wind Speed: 6 MPH  Gust: 8 MPH");
    ws->showCursor("WS");
    EXPECT_TRUE(loadAnnotations(state.views, "PRO", 1, [](int, int col) {
        return col == LogCol::Time ? QString("12:10pm")
               : col == LogCol::WS ? QString("5")
                                   : QString();
    }));
    EXPECT_EQ(ws->annotationCount(), 1);

    ClearViews(state);
    EXPECT_EQ(points(ws, "WS"), 0);
    EXPECT_TRUE(ws->cursorVisible("WS"));
    EXPECT_EQ(ws->annotationCount(), 1);

    ws->options()->findChild<QAction*>("miRemoveAnnotations")->trigger();
    EXPECT_EQ(ws->annotationCount(), 0);

    loadAnnotations(state.views, "PRO", 1, [](int, int col) {
        return col == LogCol::Time ? QString("12:10pm")
               : col == LogCol::WS ? QString("5")
                                   : QString();
    });
    area.activeSubWindow()->close();
    QCoreApplication::processEvents();
    ws = open("frmWindSpeed");
    EXPECT_EQ(ws->windowTitle(), "Wind Speed");
    EXPECT_EQ(points(ws, "WS"), 0);
    EXPECT_EQ(ws->annotationCount(), 0);
    EXPECT_FALSE(ws->cursorVisible("WS"));
}

TEST_F(GraphWindows, PointsKeepAppendOrderAcrossMidnightAndTheOldestGoBeyondTheCap)
{
    frmTrend* abp = open("frmABP");
    abp->chart("ABP", 0.999, 29.9);
    abp->chart("ABP", 0.001, 30.0);
    const PlotPoints& data = abp->points("ABP");
    ASSERT_EQ(data.size(), 2);
    EXPECT_LT(data.key(0), data.key(1));
    EXPECT_EQ(data.value(1), 30.0);

    abp->clearGraph();
    const int total = kTrendPointCap + kTrendPointCap / 64 + 1;
    for (int i = 0; i < total; ++i)
        abp->chart("ABP", (i % 86400) / 86400.0, i);
    EXPECT_LE(data.size(), kTrendPointCap + kTrendPointCap / 64);
    EXPECT_GE(data.size(), kTrendPointCap);
    EXPECT_EQ(data.value(data.size() - 1), total - 1); // the newest stay
    EXPECT_EQ(data.span().max, total - 1);
    EXPECT_GT(data.span().min, 0); // the oldest are gone from the axis too
}

TEST_F(GraphWindows, ADayOfPointsDrawnByColumnsKeepsAOneSecondSpike)
{
    frmTrend* ws = open("frmWindSpeed");
    area.activeSubWindow()->resize(700, 420);
    // A calm day at 3 MPH with one gust of 9 MPH lasting a second at noon.
    for (int s = 0; s < 86400; ++s)
        ws->chart("WS", s / 86400.0, s == 43200 ? 9 : 3);
    const QImage image = ws->picture().image;
    const QColor plot(0x1B, 0xFA, 0xEF);
    QCustomPlot* graph = ws->graph();
    const int top = int(graph->yAxis->coordToPixel(8.9));
    const int calm = int(graph->yAxis->coordToPixel(3));
    int spike = 0, calmColumns = 0;
    const QRect rect = graph->axisRect()->rect();
    for (int x = rect.left(); x <= rect.right(); ++x) {
        spike += image.pixelColor(x, top) == plot;
        calmColumns += image.pixelColor(x, calm) == plot;
    }
    EXPECT_GE(spike, 1); // the one second of gust is still on the chart
    EXPECT_LE(spike, 3);
    EXPECT_GT(calmColumns, rect.width() / 2); // the calm line runs across the day
}

TEST_F(GraphWindows, TheRunsOfARaceLogFileShowAsMarkers)
{
    RaceLogModel log;
    ASSERT_TRUE(loadLog(testenv::dataPath("racelog_three_runs.qrl"), log));
    frmTrend* abp = open("frmABP");
    frmTrend* adr = open("frmADR");
    ASSERT_TRUE(loadAnnotations(state.views, log.txtPageIdentifier, log.Rows() - 1,
                                [&](int run, int col) { return log.cellText(run, col); }));
    // Markers: the caption (page identifier, a blank, the run) at the run's time and value.
    auto markers = [](frmTrend* w) {
        QStringList out;
        for (int i = 0; i < w->graph()->itemCount(); ++i)
            if (auto* text = qobject_cast<QCPItemText*>(w->graph()->item(i)))
                out << QString("[%1] %2 %3")
                           .arg(text->text(), numberText(float(text->position->coords().x())),
                                numberText(float(text->position->coords().y())));
        return out;
    };
    EXPECT_EQ(markers(abp), QStringList({"[ 1] 0.5625 29.92", "[ 2] 0.25 0", "[ 3] 0.75 0"}));
    EXPECT_EQ(markers(adr), QStringList({"[ 1] 0.5625 1.1", "[ 2] 0.25 0", "[ 3] 0.75 0"}));
}

TEST_F(GraphWindows, AReplayedLogFillsEveryWindowAndLeavesCaptionsAndDial)
{
    for (const TrendDesign& d : trendDesigns())
        runWindowTool(d.showTool, &area);
    runWindowTool("miWindPlot", &area);
    runWindowTool("miWindDirection", &area);
    // An hour of a day's log, one reading every two seconds.
    const QString path = writeWeatherLog("hour.csv", QTime(14, 0), 3600, 2);
    const ReplayOutcome out = LoadLoggedWeather(state, path);
    EXPECT_EQ(out.records, 1800);
    for (const TrendDesign& d : trendDesigns()) {
        frmTrend* w = frmTrend::instance(d);
        for (const TrendPlotDesign& p : d.plots)
            EXPECT_EQ(w->points(p.name).size(), 1800)
                << qPrintable(d.window) << " " << qPrintable(p.name);
        EXPECT_EQ(w->windowTitle(), d.caption); // the replay sets no caption
        EXPECT_NEAR(w->points(d.plots[0].name).key(0), 14 / 24.0, 1e-6);
    }
    qint64 sum = 0;
    for (int s = 0; s < WindRose::sectorCount; ++s)
        sum += frmRosePlot::instance()->rose().sectorSum(s);
    EXPECT_EQ(sum, 1800 * 5);
    EXPECT_EQ(frmRosePlot::instance()->windowTitle(), "Rose Plot");
    EXPECT_EQ(frmWindDirection::instance()->dial()->caption(), "0"); // the dial is not replayed
}

TEST_F(GraphWindows, TheRaceLogWindowsAnnotationsCommandMarksItsRuns)
{
    frmMain main(state);
    connectCirrodynWindows(main);
    frmLog log(state.raceLogs, state.reading, state.switches);
    ASSERT_TRUE(loadLog(testenv::dataPath("racelog_three_runs.qrl"), log.log()));
    frmTrend* abp = open("frmABP");
    log.command("miAnnotations");
    EXPECT_EQ(abp->annotationCount(), 3);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(GraphWindows, TheRoseKeepsGoingOnReadingsItCannotAdd)
{
    runWindowTool("miWindPlot", &area);
    frmRosePlot* rose = frmRosePlot::instance();
    ASSERT_NE(rose, nullptr);
    struct Case {
        float speed;
        qint16 direction;
        int sector;
        qint64 sum;
    };
    const Case cases[] = {{5, 0, 7, 5},
                          {5, 360, 7, 10},
                          {4, 500, 25, 4},
                          {std::numeric_limits<float>::quiet_NaN(), 90, 0, 0}};
    for (const Case& c : cases) {
        float s = c.speed;
        qint16 d = c.direction;
        rose->setValue(s, d);
        EXPECT_TRUE(state.views.bRosePlotOpen) << c.direction;
        EXPECT_EQ(rose->rose().sectorSum(c.sector), c.sum) << c.direction;
    }
    rose->options()->findChild<QAction*>("miClear")->trigger();
    EXPECT_EQ(rose->rose().maxSum(), 0);
    EXPECT_EQ(rose->rose().lastAngle(), 310); // the needle stays
    // An empty rose still draws rings, diameters and the needle.
    const QImage image = rose->picture().image;
    const QPoint c(image.width() / 2, image.height() / 2);
    // The horizontal diameter, drawn smooth across the two rows around the centre.
    const QColor a = image.pixelColor(c.x() - image.height() / 4, c.y());
    const QColor b = image.pixelColor(c.x() - image.height() / 4, c.y() - 1);
    EXPECT_GE(std::max(a.red(), b.red()), 100);
    EXPECT_LT(std::max(a.blue(), b.blue()), std::max(a.red(), b.red()));
}

// The area of every paint of a widget.
struct PaintSpy : QObject {
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            int pixels = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += r.width() * r.height();
            areas.push_back(pixels);
        }
        return false;
    }
    std::vector<int> areas;
};

// The rose with its needle, from the kept picture.
QImage shown(const RosePicture& picture, const WindRose& rose)
{
    QImage out = picture.image();
    QPainter p(&out);
    RosePicture::drawNeedle(p, out.size(), rose.lastAngle());
    return out;
}

// Pixels of b that differ from a and lie outside the area.
int pixels(const QRegion& region)
{
    int n = 0;
    for (const QRect& r : region)
        n += r.width() * r.height();
    return n;
}

int changedOutside(const QImage& a, const QImage& b, const QRegion& area)
{
    int outside = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            outside += ra[x] != rb[x] && !area.contains(QPoint(x, y));
    }
    return outside;
}

TEST(RosePicture, LinesPointWhereTheWindBlowsFromHeadAndTailWindGreenOverBlue)
{
    // Wind from 195 degrees: rose angles 253 to 264, down and a little left of the centre;
    // 253 to 255 are side wind (blue), 256 on within 14 degrees of tail wind (green). Taller
    // than wide, the picture has room below the outer ring.
    WindRose rose;
    qint16 direction = 195;
    ASSERT_TRUE(rose.setValue(5, direction));
    const QSize size(200, 300);
    const QPoint centre(100, 150);
    RosePicture picture; // without the needle
    picture.takeIn(rose, size);
    QImage image = picture.image();
    const QRgb green = qRgb(10, 200, 10), blue = qRgb(10, 10, 200), red = qRgb(255, 0, 0);
    // The colours within a pixel of the point at radius r along a rose angle.
    const auto near = [&image, centre](double degrees, double r) {
        const double a = degrees * M_PI / 180;
        const QPoint p(int(centre.x() + r * std::cos(a)), int(centre.y() - r * std::sin(a)));
        std::set<QRgb> colours;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                colours.insert(image.pixel(p + QPoint(dx, dy)));
        return colours;
    };
    EXPECT_TRUE(near(253, 90).count(blue));
    EXPECT_FALSE(near(253, 90).count(green));
    EXPECT_TRUE(near(262, 90).count(green));
    EXPECT_FALSE(near(262, 90).count(blue));
    // The largest sum reaches the outer ring (radius 100).
    EXPECT_TRUE(near(258, 96).count(green));
    // Where the lines meet at the centre, the green ones lie on top.
    EXPECT_EQ(image.pixel(centre), green);
    // Nothing the other way, and nothing beyond the outer ring.
    for (double degrees : {73.0, 90.0, 258.0})
        for (double r :
             degrees == 258.0 ? std::vector<double>{104, 120} : std::vector<double>{30, 60})
            EXPECT_FALSE(near(degrees, r).count(green) || near(degrees, r).count(blue))
                << degrees << " " << r;
    // The needle on top, at the reading's direction.
    image = RosePicture::whole(rose, size);
    EXPECT_TRUE(near(255, 50).count(red));
}

// Every test program fails a test that reaches a pixel outside its picture, read or written.
TEST(PixelReads, OutsideThePictureFailTheTestThatMakesThem)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    struct Case {
        const char* what;
        std::function<void()> touch;
        const char* failure; // nullptr: none
    };
    const Case cases[] = {
        {"below", [&] { (void)image.pixel(77, 200); },
         "QImage::pixel: coordinate (77,200) out of range"},
        {"left, as a colour", [&] { (void)image.pixelColor(-1, 5); },
         "QImage::pixelColor: coordinate (-1,5) out of range"},
        {"right, written", [&] { image.setPixel(200, 0, 0); },
         "QImage::setPixel: coordinate (200,0) out of range"},
        {"the last pixel", [&] { (void)image.pixel(199, 199); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            c.touch();
        }
        ASSERT_EQ(failures.size(), c.failure ? 1 : 0);
        if (c.failure) {
            EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
            EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr(c.failure));
        }
    }
}

TEST(RosePicture, DrawnReadingByReadingItEqualsTheRoseDrawnWhole)
{
    struct Reading {
        int compass;
        float speed;
    };
    const auto spread = [](int count, int seed) {
        QRandomGenerator random{quint32(seed)};
        std::vector<Reading> out;
        for (int i = 0; i < count; ++i)
            out.push_back({random.bounded(360), float(random.bounded(15))});
        return out;
    };
    auto withNegatives = spread(150, 7);
    for (size_t i = 0; i < withNegatives.size(); i += 9)
        withNegatives[i].speed = -float(i % 23);
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        bool growsInPlace; // most readings only lengthen the lines of their sector
    };
    const Case cases[] = {
        // One strong reading sets the scale; the rest lengthen lines, head and tail wind (green)
        // next to side wind (blue) among them.
        {"under a fixed largest sum",
         [&] {
             std::vector<Reading> r{{200, 500}};
             for (int c : {0, 10, 14, 15, 346, 345, 180, 166, 194, 195, 90, 91, 270, 45, 359})
                 r.push_back({c, 4});
             for (Reading x : spread(120, 3))
                 r.push_back(x);
             return r;
         }(),
         true},
        {"a new largest sum each time", {{30, 3}, {30, 3}, {30, 5}, {210, 20}, {30, 30}}, false},
        {"a sum turning negative and back",
         {{90, 5}, {0, 3}, {90, -12}, {91, -1}, {90, 20}},
         false},
        {"negative sums pointing back", withNegatives, true},
        {"a day's spread", spread(400, 11), true},
    };
    for (const QSize size : {QSize(401, 301), QSize(160, 240)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()));
            WindRose rose;
            RosePicture picture;
            picture.takeIn(rose, size);
            // At most the box around one sector's lines.
            const int oneSector = int(0.7 * std::pow(std::min(size.width(), size.height()) / 2, 2));
            int inPlace = 0;
            for (const Reading& r : c.readings) {
                const QImage before = picture.image();
                qint16 d = qint16(r.compass);
                ASSERT_TRUE(rose.setValue(r.speed, d));
                const QRegion changed = picture.takeIn(rose, size);
                inPlace += pixels(changed) <= oneSector;
                ASSERT_EQ(changedOutside(before, picture.image(), changed), 0) << r.compass;
                ASSERT_EQ(shown(picture, rose), RosePicture::whole(rose, size)) << r.compass;
            }
            if (c.growsInPlace) {
                EXPECT_GT(inPlace, int(c.readings.size()) / 2);
            }
            rose.clearValues();
            const QImage before = picture.image();
            const QRegion changed = picture.takeIn(rose, size);
            EXPECT_EQ(changedOutside(before, picture.image(), changed), 0);
            EXPECT_EQ(shown(picture, rose), RosePicture::whole(rose, size));
            // Another size draws it whole.
            const QSize other = size.transposed();
            EXPECT_EQ(picture.takeIn(rose, other), QRegion(QRect(QPoint(), other)));
            EXPECT_EQ(shown(picture, rose), RosePicture::whole(rose, other));
        }
    }
}

TEST_F(GraphWindows, TheRoseWindowShowsWhatTheRoseDrawnWholeShows)
{
    runWindowTool("miWindPlot", &area);
    frmRosePlot* rose = frmRosePlot::instance();
    ASSERT_NE(rose, nullptr);
    settle();
    RosePlotWidget* plot = rose->plot();
    // What the window paints after each reading, as the program runs.
    PaintSpy painted(plot);
    // A strong head wind sets the scale; the readings after it come from everywhere else.
    QRandomGenerator random(5);
    for (int i = 0; i < 60; ++i) {
        float speed = i == 0 ? 400 : float(random.bounded(12));
        qint16 direction = i == 0 ? 0 : qint16(random.bounded(15, 345));
        rose->setValue(speed, direction);
        if (i % 3 == 0)
            QCoreApplication::processEvents();
    }
    settle();
    // Each paint covers only the sectors that grew and the needle's old and new place.
    ASSERT_GT(painted.areas.size(), 10u);
    const int whole = plot->width() * plot->height();
    for (size_t i = 0; i < painted.areas.size(); ++i)
        EXPECT_LT(painted.areas[i], whole / 4) << i;
    // The window on screen, built from those small paints, between the two labels.
    const QImage screen = plot->screen()->grabWindow(area.winId()).toImage();
    const QPoint at = plot->mapTo(&area, QPoint(0, 0));
    const QRect middle(0, twipsToPixels(360), plot->width(), plot->height() - twipsToPixels(720));
    EXPECT_EQ(screen.copy(middle.translated(at)).convertToFormat(QImage::Format_RGB32),
              plot->image(plot->size()).copy(middle));
    // A new largest sum shortens every other line and a clear takes them all away: the window
    // still shows the rose drawn whole.
    for (bool clear : {false, true}) {
        float speed = 1;
        qint16 north = 0;
        clear ? rose->clearValues() : rose->setValue(speed, north);
        settle();
        EXPECT_EQ(plot->screen()
                      ->grabWindow(area.winId())
                      .toImage()
                      .copy(middle.translated(at))
                      .convertToFormat(QImage::Format_RGB32),
                  plot->image(plot->size()).copy(middle))
            << clear;
    }
    EXPECT_EQ(plot->grab().toImage().convertToFormat(QImage::Format_RGB32),
              plot->image(plot->size()));
}

TEST_F(GraphWindows, TheDialPointsAtItsSeventeenPositions)
{
    struct Case {
        int value;
        double degrees;
        const char* label;
    };
    const Case cases[] = {{17, 0, "Head Wind"}, {1, 0, ""},       {9, 180, "Tail Wind"},
                          {5, 90, "90"},        {13, 270, "270"}, {2, 22.5, ""},
                          {0, 0, ""},           {40, 0, ""}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(WindDialWidget::pointerDegrees(c.value), c.degrees) << c.value;
        EXPECT_EQ(WindDialWidget::label(c.value), c.label) << c.value;
    }
    runWindowTool("miWindDirection", &area);
    WeatherData r = testenv::sampleReading();
    r.WD = 10;
    UpdateWindDirection(state, r, QTime(10, 0));
    EXPECT_EQ(frmWindDirection::instance()->dial()->value(), 17);
    EXPECT_EQ(frmWindDirection::instance()->dial()->caption(), "10");
}

// The pixels of one plain colour that join the seed's, as a mask; false when they reach the
// picture's edge (the seed does not lie on a face enclosed by a ring).
bool enclosedPlain(const QImage& image, QPoint seed, std::vector<bool>& plain)
{
    const int w = image.width(), h = image.height();
    plain.assign(size_t(w) * size_t(h), false);
    if (!image.rect().contains(seed))
        return false;
    const QRgb colour = image.pixel(seed);
    std::vector<QPoint> todo{seed};
    plain[size_t(seed.y()) * size_t(w) + size_t(seed.x())] = true;
    bool enclosed = true;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() == 0 || p.y() == 0 || p.x() == w - 1 || p.y() == h - 1)
            enclosed = false;
        for (const QPoint next :
             {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
            if (!image.rect().contains(next))
                continue;
            const size_t at = size_t(next.y()) * size_t(w) + size_t(next.x());
            if (plain[at] || image.pixel(next) != colour)
                continue;
            plain[at] = true;
            todo.push_back(next);
        }
    }
    return enclosed;
}

// Where the dial places its reading, and what a reading draws: a room on the plain face inside
// the ring, touching no tick, the ring, the hub or a label, with every pixel of the reading
// inside it; or no room and nothing drawn. Squares from 60 to 240 px, and shapes a tile makes.
TEST_F(GraphWindows, TheDialsReadingIsDrawnInsideTheTicksOrNotAtAll)
{
    ASSERT_TRUE(runWindowTool("miWindDirection", &area));
    frmWindDirection* w = frmWindDirection::instance();
    ASSERT_NE(w, nullptr);
    WindDialWidget* dial = w->dial();
    QWidget* frame = w->parentWidget();
    // The pointer across, clear of the face below the hub.
    dial->setValue(5);
    std::vector<QSize> sizes;
    for (int side = 60; side <= 240; side += 3)
        sizes.emplace_back(side, side);
    for (const QSize odd : {QSize(92, 621), QSize(101, 621), QSize(112, 621), QSize(300, 100),
                            QSize(240, 61), QSize(131, 240), QSize(240, 139), QSize(61, 61)})
        sizes.push_back(odd);
    int shown = 0;
    for (const QSize size : sizes) {
        const QString at = QString("%1x%2").arg(size.width()).arg(size.height());
        frame->resize(size + frame->size() - dial->size());
        settle();
        ASSERT_EQ(dial->size(), size);
        const QRectF room = dial->faceText().caption;
        const QString fault = dialLabelFault(dial);
        ASSERT_TRUE(fault.isEmpty()) << qPrintable(at + ": " + fault);
        dial->setCaption("");
        const QImage blank = dial->grab().toImage();
        if (!room.isEmpty()) {
            std::vector<bool> plain;
            const QRect pixels = room.toAlignedRect();
            ASSERT_TRUE(enclosedPlain(blank, pixels.center(), plain))
                << qPrintable(at) << ": the reading's room is not on the face";
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    ASSERT_TRUE(plain[size_t(y) * size_t(blank.width()) + size_t(x)])
                        << qPrintable(at) << ": the reading's room meets the ring, a tick or "
                        << "the hub at " << x << "," << y;
        }
        // Directions, and three of a wide digit: inside the room.
        for (const char* text : {"290", "0", "888"}) {
            dial->setCaption(text);
            const QImage drawn = dial->grab().toImage();
            EXPECT_EQ(changedOutside(blank, drawn, QRegion(room.toAlignedRect())), 0)
                << qPrintable(at) << " " << text << " is drawn out of its room";
            if (!room.isEmpty() && QString(text) == "290") {
                EXPECT_GT(changedOutside(blank, drawn, QRegion()), 0) << qPrintable(at);
                ++shown;
            }
        }
        // Wider than any direction, it would be cut by its room: left out.
        dial->setCaption("-1000");
        EXPECT_EQ(changedOutside(blank, dial->grab().toImage(), QRegion()), 0) << qPrintable(at);
    }
    // With room, the reading is there.
    EXPECT_GT(shown, 20);
}

TEST_F(GraphWindows, TheDialPaintsOnlyWhatAReadingChanges)
{
    runWindowTool("miWindDirection", &area);
    frmWindDirection* window = frmWindDirection::instance();
    ASSERT_NE(window, nullptr);
    WindDialWidget* dial = window->dial();
    PaintSpy painted(dial);
    WeatherData r = testenv::sampleReading();
    // As opened, and small, where the caption is higher than its box.
    for (const QSize size : {QSize(), QSize(120, 120)}) {
        SCOPED_TRACE(size.width());
        if (size.isValid())
            window->parentWidget()->resize(size + window->parentWidget()->size() - dial->size());
        settle();
        ASSERT_EQ(dial->size(), size.isValid() ? size : dial->size());
        painted.areas.clear();
        // Round the dial and back, the caption's digits growing and shrinking, the pointer
        // through the caption at the bottom.
        for (int wd : {10, 100, 200, 185, 180, 359, 5, 95, 275, 270}) {
            r.WD = wd;
            UpdateWindDirection(state, r, QTime(10, 0));
            settle();
        }
        ASSERT_EQ(painted.areas.size(), 10u);
        for (int pixels : painted.areas)
            EXPECT_LT(pixels, dial->width() * dial->height() * 2 / 3);
        // The dial on screen, built from those small paints, is the dial painted whole.
        const QImage screen = dial->screen()->grabWindow(area.winId()).toImage();
        const QRect onScreen(dial->mapTo(&area, QPoint(0, 0)), dial->size());
        EXPECT_EQ(screen.copy(onScreen).convertToFormat(QImage::Format_RGB32),
                  dial->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    // The same reading again changes nothing on the dial.
    painted.areas.clear();
    UpdateWindDirection(state, r, QTime(10, 0));
    settle();
    EXPECT_TRUE(painted.areas.empty());
    EXPECT_EQ(window->windowTitle(), "Wind Direction: 270 deg");
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The caption changes and the paints of a child window's frame.
struct FrameSpy : QObject {
    explicit FrameSpy(QWidget* content) : content(content), frame(content->parentWidget())
    {
        content->installEventFilter(this);
        frame->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::WindowTitleChange)
            ++(watched == content ? contentTitles : frameTitles);
        if (e->type() == QEvent::Paint && watched == frame)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    void clear()
    {
        contentTitles = frameTitles = 0;
        painted = QRegion();
    }
    QWidget* content;
    QWidget* frame;
    int contentTitles = 0;
    int frameTitles = 0;
    QRegion painted;
};

TEST_F(GraphWindows, AReadingSetsAndPaintsOnlyTheCaptionsItChanges)
{
    const std::pair<const char*, std::function<void(WeatherData&)>> windows[] = {
        {"frmVP", [&](WeatherData& r) { UpdateVP(state, r, QTime(10, 0)); }},
        {"frmWindSpeed", [&](WeatherData& r) { UpdateWindSpeed(state, r, QTime(10, 0)); }},
        {"frmRosePlot", [&](WeatherData& r) { UpdateWindPlot(state, r, QTime(10, 0)); }},
        {"frmWindDirection", [&](WeatherData& r) { UpdateWindDirection(state, r, QTime(10, 0)); }},
    };
    for (const char* tool : {"miVaporPressure", "miWindSpeed", "miWindPlot", "miWindDirection"})
        ASSERT_TRUE(runWindowTool(tool, &area)) << tool;
    area.tileSubWindows();
    std::vector<std::unique_ptr<FrameSpy>> spies;
    for (const auto& w : windows) {
        QWidget* content = openWindow(w.first);
        ASSERT_NE(content, nullptr) << w.first;
        spies.push_back(std::make_unique<FrameSpy>(content));
    }
    // A still picture: the charts draw now what their timers would draw later, so that no
    // redraw lands between the grabs compared below.
    auto feed = [&](WeatherData& r) {
        for (const auto& w : windows)
            w.second(r);
        for (const char* trend : {"frmVP", "frmWindSpeed"})
            frmTrend::instance(*trendDesign(trend))->redrawNow();
        settle();
    };
    WeatherData r = testenv::sampleReading();
    feed(r);
    // The same reading again: no caption is set, no frame painted.
    for (auto& spy : spies)
        spy->clear();
    feed(r);
    for (size_t i = 0; i < spies.size(); ++i) {
        EXPECT_EQ(spies[i]->contentTitles, 0) << windows[i].first;
        EXPECT_EQ(spies[i]->frameTitles, 0) << windows[i].first;
        EXPECT_TRUE(spies[i]->painted.isEmpty()) << windows[i].first;
    }
    // A new temperature and wind: each caption changes once, and its frame repaints the title
    // bar alone, which looks as the frame painted whole.
    r.Temp += 1;
    r.VP += 0.01f;
    r.WS += 2;
    r.WG += 2;
    r.WD = (r.WD + 40) % 360;
    feed(r);
    for (size_t i = 0; i < spies.size(); ++i) {
        SCOPED_TRACE(windows[i].first);
        const FrameSpy& spy = *spies[i];
        EXPECT_EQ(spy.contentTitles, 1);
        EXPECT_EQ(spy.frameTitles, 1);
        EXPECT_FALSE(spy.painted.isEmpty());
        EXPECT_LE(spy.painted.boundingRect().bottom(), spy.content->geometry().top());
        const QRect onScreen(spy.frame->mapTo(&area, QPoint(0, 0)), spy.frame->size());
        const QImage shown = area.screen()->grabWindow(area.winId()).toImage().copy(onScreen);
        spy.frame->repaint();
        EXPECT_EQ(shown, area.screen()->grabWindow(area.winId()).toImage().copy(onScreen));
    }
}

// Counts the title bars a style draws.
struct TitleBarCount : QProxyStyle {
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        titleBars += control == CC_TitleBar;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable int titleBars = 0;
};

TEST_F(GraphWindows, AChildWindowDrawsItsTitleBarOnlyWhenTheFrameChanges)
{
    // Content that is not opaque, as a panel of boxes: Qt paints the frame under each box.
    auto* content = new QWidget;
    auto* box = new QLineEdit(content);
    box->setGeometry(10, 10, 120, 24);
    // Read only, its cursor does not blink: nothing but the changes below paints the frame.
    box->setReadOnly(true);
    content->setWindowTitle("Temp=75.3");
    QWidget* frame = addChildWindow(&area, content);
    frame->resize(300, 200);
    TitleBarCount style;
    frame->setStyle(&style);
    frame->show();
    settle();
    FrameSpy spy(content);
    const QImage before = frame->grab().toImage();
    style.titleBars = 0;
    box->setText("75.4");
    settle();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_EQ(style.titleBars, 0);
    content->setWindowTitle("Temp=75.4");
    settle();
    EXPECT_EQ(style.titleBars, 1);
    // On screen as the frame painted whole.
    const QRect onScreen(frame->mapTo(&area, QPoint(0, 0)), frame->size());
    const QImage shown = area.screen()->grabWindow(area.winId()).toImage().copy(onScreen);
    frame->repaint();
    EXPECT_EQ(shown, area.screen()->grabWindow(area.winId()).toImage().copy(onScreen));
    EXPECT_EQ(frame->grab().toImage().size(), before.size());
    frame->setStyle(nullptr);
}

TEST_F(GraphWindows, SaveAsPdfWritesTheChartPdfUnderTheChosenName)
{
    const QString folder = QDir(testenv::rootDir()).filePath("pdf");
    QDir().mkpath(folder);
    SetRegistryValue("SOFTWARE\\Borvenn\\RaceLog\\Path", "0", folder + "/");
    frmTrend* ws = open("frmWindSpeed");
    ws->chart("WS", 0.5, 4);
    struct Case {
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {{"abc", "abc.pdf"},
                          {"reportpdf", "reportpdf"},
                          {"abc.PDF", "abc.PDF.pdf"},
                          {"chart.pdf", "chart.pdf"}};
    for (const Case& c : cases) {
        QString title, proposed;
        setChartSaveDialog([&](const QString& t, const QString& p) {
            title = t;
            proposed = p;
            return QDir(folder).filePath(c.chosen);
        });
        ws->SaveAsPDF();
        EXPECT_EQ(title, "PDF Wind Speed Export");
        EXPECT_EQ(proposed, QDir(folder).filePath("Wind Speed 2026-12-10"));
        const QString written = QDir(folder).filePath(c.written);
        ASSERT_TRUE(QFile::exists(written)) << c.written;
        const QString info = reportsupport::programOutput("pdfinfo", {written});
        for (const char* entry : {"Title: +Cirrodyn - Wind Speed\n", "Subject: +Wind Speed\n",
                                  "Keywords: +Cirrodyn, Pluvex, Nubilo\n", "Author: +Cirrodyn\n",
                                  "Creator: +Cirrodyn\n", "Pages: +1\n", "PDF version: +1.4\n",
                                  "Page size: +792 x 612 pts"})
            EXPECT_TRUE(info.contains(QRegularExpression(entry))) << entry << "\n"
                                                                  << info.toStdString();
        EXPECT_TRUE(reportsupport::programOutput("pdftotext", {written, "-"})
                        .contains("Thursday - December 10, 2026"));
    }
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4); // no temporary file left behind

    // Cancel: nothing written, nothing said. Before any race log folder was chosen, the dialog
    // starts in the one of the data folder, not where the program was started.
    DeleteRegistryValue("SOFTWARE\\Borvenn\\RaceLog\\Path", "0");
    QString proposed;
    setChartSaveDialog([&](const QString&, const QString& p) {
        proposed = p;
        return QString();
    });
    ws->SaveAsPDF();
    EXPECT_EQ(proposed, testenv::dataDir() + "/Cirrodyn/Race Logs/Wind Speed 2026-12-10");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(boxes.calls().empty());

    // A folder that is not there: said, nothing written.
    setChartSaveDialog([&](const QString&, const QString&) { return folder + "/gone/x.pdf"; });
    ws->SaveAsPDF();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - PDF Export");
    EXPECT_TRUE(boxes.calls()[0].prompt.startsWith("Unable to write the PDF file\n" + folder
                                                   + "/gone/x.pdf"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the pointer came back

    // A name without ".pdf" whose PDF is there already: the dialog asked of the name only, so
    // the replacement is asked here; No (the default) leaves the file as it was.
    const QString there = QDir(folder).filePath("abc.pdf");
    ASSERT_TRUE(QFile(there).resize(10));
    setChartSaveDialog(
        [&](const QString&, const QString&) { return QDir(folder).filePath("abc"); });
    for (const int answer : {vbNo, vbYes}) {
        boxes.setAnswer(answer);
        const size_t asked = boxes.calls().size();
        ws->SaveAsPDF();
        ASSERT_EQ(boxes.calls().size(), asked + 1);
        EXPECT_EQ(boxes.calls().back().prompt,
                  "abc.pdf already exists.\nDo you want to replace it?");
        EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - PDF Export");
        EXPECT_EQ(boxes.calls().back().answers()[size_t(boxes.calls().back().defaultButton())],
                  vbNo);
        EXPECT_EQ(QFileInfo(there).size() == 10, answer == vbNo);
    }
}

TEST_F(GraphWindows, PrintTakesTheChartToThePrinter)
{
    const QString out = QDir(testenv::rootDir()).filePath("printed.pdf");
    QFile::remove(out);
    setChartPrinterFile(out);
    runWindowTool("miWindPlot", &area);
    frmRosePlot::instance()->PrintDocument();
    const QByteArray pdf = readAll(out);
    EXPECT_TRUE(pdf.startsWith("%PDF")) << out.toStdString();
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(GraphWindows, TheMainWindowsPrintAndPdfReachTheTrendWindowsAndTheRoseOnly)
{
    const QString out = QDir(testenv::rootDir()).filePath("active.pdf");
    QFile::remove(out);
    setChartPrinterFile(out);
    open("frmGR");
    auto* printable = dynamic_cast<PrintableWindow*>(area.activeSubWindow()->widget());
    ASSERT_NE(printable, nullptr);
    printable->PrintDocument();
    EXPECT_TRUE(QFile::exists(out));
    runWindowTool("miWindPlot", &area);
    EXPECT_NE(dynamic_cast<PrintableWindow*>(area.activeSubWindow()->widget()), nullptr);
    // The dial has neither: the main window answers that the active form does not support it.
    runWindowTool("miWindDirection", &area);
    EXPECT_EQ(dynamic_cast<PrintableWindow*>(area.activeSubWindow()->widget()), nullptr);
    EXPECT_TRUE(boxes.calls().empty());
}

} // namespace
