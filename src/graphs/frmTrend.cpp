#include "frmTrend.h"

#include "shared/ChildWindow.h"
#include "shared/TextRules.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <qcustomplot.h>

namespace {
// Redraws at most this often: a replay or a burst of readings draws once per interval.
constexpr int kRedrawMs = 200;
// The time axis shows at least two minutes: the first readings spread over the chart.
constexpr double kShortestSpan = 2.0 * 60 / 86400;

QColor rgb(quint32 value)
{
    return QColor(QRgb(value));
}

// A plot drawn from its own points, one column of pixels at a time: a day or a week of points
// costs about as much to draw as a few minutes.
class TrendGraph : public QCPGraph {
public:
    TrendGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}
    PlotPoints points;
    int drawn = 0; // times drawn into a buffer

    // Brings the drawing's columns up to the points; false when the plot would look the same.
    bool refresh()
    {
        QCPAxis* keys = keyAxis();
        if (!keys)
            return false;
        const QRect area = keys->axisRect()->rect();
        // A plot area of no width (tiled, minimised) keeps no columns: nothing fits.
        if (area.width() <= 0 || points.size() <= 2 * qsizetype(area.width())) {
            const bool changed = points.size() != m_counted || points.generation() != m_generation;
            m_counted = points.size();
            m_generation = points.generation();
            m_columns.clear();
            return changed;
        }
        return updateColumns(keys, area);
    }

protected:
    void draw(QCPPainter* painter) override
    {
        ++drawn;
        // Runs inside a paint or the redraw timer: what cannot be drawn is left out, never thrown.
        try {
            drawPoints(painter);
        } catch (...) {
        }
    }

private:
    void drawPoints(QCPPainter* painter)
    {
        QCPAxis* keys = keyAxis();
        QCPAxis* values = valueAxis();
        if (!keys || !values || points.empty())
            return;
        const QRect area = keys->axisRect()->rect();
        if (area.width() <= 0 || area.height() <= 0)
            return;
        const qsizetype from = std::max<qsizetype>(0, points.lowerBound(keys->range().lower) - 1);
        const qsizetype to = std::min(points.size(), points.lowerBound(keys->range().upper) + 1);
        QVector<QPointF> line;
        if (to - from <= 2 * qsizetype(area.width())) {
            line.reserve(to - from);
            for (qsizetype i = from; i < to; ++i)
                line << QPointF(keys->coordToPixel(points.key(i)),
                                values->coordToPixel(points.value(i)));
        } else {
            updateColumns(keys, area);
            line.reserve(4 * area.width());
            for (int i = 0; i < int(m_columns.size()); ++i) {
                const Slot& c = m_columns[size_t(i)];
                if (!c.any)
                    continue;
                const double px = area.left() + i;
                line << QPointF(px, values->coordToPixel(c.v.first))
                     << QPointF(px, values->coordToPixel(c.v.min))
                     << QPointF(px, values->coordToPixel(c.v.max))
                     << QPointF(px, values->coordToPixel(c.v.last));
            }
        }
        applyDefaultAntialiasingHint(painter);
        painter->setPen(pen());
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(line.constData(), int(line.size()));
    }

    struct Slot {
        bool any = false;
        PlotPoints::Column v{};
    };
    // The points of each column of pixels. Kept between draws: while the axes stay, a new point
    // changes only the columns from the last one on.
    bool updateColumns(QCPAxis* keys, const QRect& area)
    {
        const int width = std::max(0, area.width());
        const bool same = m_range == keys->range() && m_area == area
                          && m_generation == points.generation() && !m_columns.empty()
                          && m_counted > 0 && m_counted <= points.size();
        bool changed = !same;
        int start = 0;
        if (same)
            start = std::clamp(int(keys->coordToPixel(points.key(m_counted - 1))) - area.left() - 1,
                               0, width);
        else
            m_columns.assign(size_t(width), Slot());
        qsizetype a = points.lowerBound(keys->pixelToCoord(area.left() + start));
        int lastMoved = -1, newest = -1;
        for (int i = start; i < width; ++i) {
            const qsizetype b = points.lowerBound(keys->pixelToCoord(area.left() + i + 1), a);
            const Slot slot = b > a ? Slot{true, points.columnOf(a, b)} : Slot();
            Slot& old = m_columns[size_t(i)];
            if (old.any != slot.any
                || (slot.any
                    && (old.v.first != slot.v.first || old.v.min != slot.v.min
                        || old.v.max != slot.v.max)))
                changed = true;
            else if (slot.any && old.v.last != slot.v.last)
                lastMoved = i;
            if (slot.any)
                newest = i;
            old = slot;
            a = b;
        }
        // A column's last value only shows in the line to the next column: in the newest
        // column it draws nothing.
        if (lastMoved >= 0 && lastMoved != newest)
            changed = true;
        m_range = keys->range();
        m_area = area;
        m_generation = points.generation();
        m_counted = points.size();
        return changed;
    }

    std::vector<Slot> m_columns;
    QCPRange m_range;
    QRect m_area;
    quint64 m_generation = 0;
    qsizetype m_counted = 0;
};

// The rectangle a tick label of an axis takes where the chart draws it: beside its tick, on the
// outer side of the axis.
QRectF tickLabelRect(const QCPAxis* axis, double tick, const QString& label)
{
    const QRect plot = axis->axisRect()->rect();
    // The box the chart lays the text out in: a line high, as wide as the text.
    const QSizeF size = QFontMetrics(axis->tickLabelFont())
                            .boundingRect(0, 0, 0, 0, Qt::TextDontClip, label)
                            .size();
    const double distance = std::max({0, axis->tickLengthOut(), axis->subTickLengthOut()})
                            + axis->tickLabelPadding() + axis->offset();
    const double at = axis->coordToPixel(tick);
    switch (axis->axisType()) {
    case QCPAxis::atBottom:
        return {QPointF(at - size.width() / 2, plot.bottom() + distance), size};
    case QCPAxis::atTop:
        return {QPointF(at - size.width() / 2, plot.top() - distance - size.height()), size};
    case QCPAxis::atLeft:
        return {QPointF(plot.left() - distance - size.width(), at - size.height() / 2), size};
    case QCPAxis::atRight:
        return {QPointF(plot.right() + distance, at - size.height() / 2), size};
    }
    return {};
}

// Ticks on whole seconds, minutes or hours of the day, labelled with the time of day; no more
// of them than the axis has room for side by side, so that a narrow (tiled) window's labels do
// not run into each other.
class TimeOfDayTicker : public QCPAxisTicker {
public:
    explicit TimeOfDayTicker(const QCPAxis* axis) : m_axis(axis) {}

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override
    {
        QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
        if (!tickLabels)
            return;
        // A label stays under the plot: past its ends it would run into the value labels.
        const QRect plot = m_axis->axisRect()->rect();
        for (qsizetype i = 0; i < ticks.size() && i < tickLabels->size(); ++i) {
            QString& label = (*tickLabels)[i];
            const QRectF rect = tickLabelRect(m_axis, ticks[i], label);
            if (rect.left() < plot.left() || rect.right() > plot.left() + plot.width())
                label.clear();
        }
    }

protected:
    double getTickStep(const QCPRange& range) override
    {
        static const double steps[] = {1,     2,     5,     10,    15,     30,    60,
                                       120,   300,   600,   900,   1800,   3600,  7200,
                                       10800, 21600, 43200, 86400, 172800, 604800};
        if (m_labelRoom == 0)
            m_labelRoom = qMax(1, QFontMetrics(m_axis->tickLabelFont())
                                      .horizontalAdvance(QStringLiteral("00:00:00a  ")));
        const int room = m_axis->axisRect()->width() / m_labelRoom;
        const double wanted = range.size() * 86400 / qBound(1, room, qMax(1, tickCount()));
        for (double s : steps)
            if (s >= wanted)
                return s / 86400;
        return steps[std::size(steps) - 1] / 86400;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return timeOfDayLabel(tick);
    }

private:
    const QCPAxis* m_axis;
    int m_labelRoom = 0; // the width one label takes with its gap, measured once
};

// The chart's own value ticks, but no more of them than the axis has room for one above the
// other, so that a low (tiled) window's labels do not run into each other.
class ValueTicker : public QCPAxisTicker {
public:
    explicit ValueTicker(const QCPAxis* axis) : m_axis(axis) {}

protected:
    double getTickStep(const QCPRange& range) override
    {
        const double step = QCPAxisTicker::getTickStep(range);
        if (m_labelRoom == 0)
            m_labelRoom = qMax(1, QFontMetrics(m_axis->tickLabelFont()).height() * 3 / 2);
        const int room = m_axis->axisRect()->height() / m_labelRoom;
        if (room >= 1 && step * room >= range.size())
            return step;
        // The next round step that leaves each label its room; with no room for one, a step
        // longer than the range, so that one tick at most falls into it.
        const double wanted = room < 1 ? range.size() * 1.01 : range.size() / room;
        if (!(wanted > 0) || !std::isfinite(wanted))
            return step;
        const double magnitude = std::pow(10.0, std::floor(std::log10(wanted)));
        for (double mantissa : {1.0, 2.0, 2.5, 5.0})
            if (mantissa * magnitude >= wanted)
                return mantissa * magnitude;
        return 10 * magnitude;
    }

private:
    const QCPAxis* m_axis;
    int m_labelRoom = 0; // the height one label takes with its gap, measured once
};

// The chart lays out its ticks before its axes, for the size the plot had before: after a
// resize (Tile) they would be made for the old size. When the layout changes the plot's size it
// is laid out again, with ticks for the size they are drawn in (the value labels' width moves
// the plot's edge once more).
// The chart takes the room its window has, however little, and draws a label only whole and
// clear of every other: where the labels do not fit so, or leave the plot too narrow, the right
// axis goes unlabelled, then the left, then the time axis.
class TrendPlot : public QCustomPlot {
public:
    explicit TrendPlot(QWidget* parent) : QCustomPlot(parent)
    {
        // Laid out wider or higher than the window shows it, its labels would be cut by the
        // window's edge.
        setMinimumSize(1, 1);
        axisRect()->setMinimumSize(0, 0);
    }

    // Room to draw in: some of it shows. Tiled to its title bar, a window keeps its chart a
    // pixel high that shows nowhere. Without room the drawing is missed, and done when the chart
    // is painted with room again.
    bool drawsNow()
    {
        ++roomChecks;
        const bool room = !visibleRegion().isEmpty();
        missed = missed || !room;
        return room;
    }

    // Drawing skipped while the chart had no room, and what draws it when it has room again.
    bool missed = false;
    std::function<void()> drawMissed;
    int laidOut = 0;    // times laid out
    int roomChecks = 0; // times asked for room

protected:
    void updateLayout() override
    {
        ++laidOut;
        QList<QCPAxis*> labelled;
        for (QCPAxis* axis : {xAxis, yAxis, yAxis2}) {
            if (axis->visible()) {
                axis->setTickLabels(true);
                labelled.append(axis);
            }
        }
        for (;;) {
            layOut();
            if (labelled.isEmpty() || labelsFit())
                return;
            labelled.takeLast()->setTickLabels(false);
        }
    }

    void resizeEvent(QResizeEvent*) override
    {
        // A buffer of no pixels cannot be painted on: a chart tiled down to nothing keeps one
        // pixel of room and is drawn with its next size.
        setViewport(QRect(QPoint(0, 0), size().expandedTo(QSize(1, 1))));
        // What it missed, it draws with its next paint.
        if (drawsNow() && !missed)
            replot(rpQueuedRefresh);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // Given room again (its window restored or grown, tiled anew), it draws what it missed
        // before its first paint, which then shows the latest readings.
        if (missed && drawMissed) {
            const bool updatesOff = testAttribute(Qt::WA_UpdatesDisabled);
            setAttribute(Qt::WA_UpdatesDisabled, true);
            drawMissed();
            setAttribute(Qt::WA_UpdatesDisabled, updatesOff);
        }
        QCustomPlot::paintEvent(event);
    }

private:
    // Narrower than this, the plot gives up the labels of an axis.
    static constexpr int kLeastPlotWidth = 20;

    void layOut()
    {
        for (int pass = 0; pass < 3; ++pass) {
            const QSize before = axisRect()->size();
            QCustomPlot::updateLayout();
            if (axisRect()->size() == before)
                break;
        }
    }

    bool labelsFit() const
    {
        if (axisRect()->width() < kLeastPlotWidth)
            return false;
        std::vector<QRectF> taken;
        const QRectF room = viewport();
        for (const QCPAxis* axis : axisRect()->axes()) {
            if (!axis->visible() || !axis->tickLabels())
                continue;
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            for (qsizetype i = 0; i < ticks.size() && i < labels.size(); ++i) {
                if (labels[i].isEmpty())
                    continue;
                const QRectF rect = tickLabelRect(axis, ticks[i], labels[i]);
                if (!room.contains(rect))
                    return false;
                for (const QRectF& other : taken)
                    if (other.intersects(rect))
                        return false;
                taken.push_back(rect);
            }
        }
        return true;
    }
};

// The window's chart is a TrendPlot.
TrendPlot* chartOf(QCustomPlot* graph)
{
    return static_cast<TrendPlot*>(graph);
}

void styleAxis(QCPAxis* axis, const QColor& color)
{
    axis->setBasePen(QPen(color));
    axis->setTickPen(QPen(color));
    axis->setSubTickPen(QPen(color));
    axis->setTickLabelColor(color);
    axis->grid()->setPen(QPen(QColor(60, 60, 60), 0, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}
} // namespace

frmTrend::frmTrend(WeatherViews& views, const TrendDesign& design, QWidget* parent)
    : QWidget(parent), m_views(views), m_design(design), m_graph(new TrendPlot(this)),
      m_options(new QMenu(this)), m_load(this, design.placementKey, design.window)
{
    setObjectName(design.window);
    setWindowTitle(design.caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graph);
    m_graph->setObjectName(design.graph);
    m_graph->setAttribute(Qt::WA_OpaquePaintEvent);
    m_graph->setBackground(Qt::black);
    m_graph->axisRect()->setBackground(Qt::black);
    m_graph->setNoAntialiasingOnDrag(true);
    m_graph->setPlottingHint(QCP::phFastPolylines, true);
    // A smoothed line of a day of points costs many times a plain one, for no gain at one
    // column of pixels per step.
    m_graph->setNotAntialiasedElements(QCP::aePlottables);
    // Plots, cursors and markers on a buffer of their own, on top of one buffer of everything
    // else: a new point redraws only the plots, and a paint lays two buffers.
    for (const char* below : {"axes", "legend", "overlay"}) {
        m_graph->layer(below)->setMode(QCPLayer::lmLogical);
        m_graph->moveLayer(m_graph->layer(below), m_graph->layer("main"), QCustomPlot::limBelow);
    }
    m_graph->layer("main")->setMode(QCPLayer::lmBuffered);

    QCPAxis* time = m_graph->xAxis;
    time->setTicker(QSharedPointer<QCPAxisTicker>(new TimeOfDayTicker(time)));
    styleAxis(time, Qt::white);
    time->setRange(design.xMin, design.xMax);

    for (size_t i = 0; i < design.plots.size(); ++i) {
        const TrendPlotDesign& pd = design.plots[i];
        Plot p;
        p.design = pd;
        p.axis = i == 0 ? m_graph->yAxis : m_graph->yAxis2;
        p.axis->setVisible(true);
        p.axis->setTicker(QSharedPointer<QCPAxisTicker>(new ValueTicker(p.axis)));
        p.axis->setRange(pd.yMin, pd.yMax);
        styleAxis(p.axis, rgb(pd.rgb));
        if (i > 0)
            p.axis->grid()->setVisible(false);
        auto* graph = new TrendGraph(time, p.axis);
        p.graph = graph;
        p.points = &graph->points;
        p.graph->setName(pd.name);
        p.graph->setPen(QPen(rgb(pd.rgb)));
        if (!pd.cursorItem.isEmpty()) {
            QPen pen(rgb(pd.cursorRgb));
            p.cursorH = new QCPItemStraightLine(m_graph);
            p.cursorV = new QCPItemStraightLine(m_graph);
            for (QCPItemStraightLine* line : {p.cursorH, p.cursorV}) {
                line->setPen(pen);
                line->setVisible(false);
                line->point1->setAxes(time, p.axis);
                line->point2->setAxes(time, p.axis);
            }
            p.cursorX = (design.xMin + design.xMax) / 2;
            p.cursorY = (pd.yMin + pd.yMax) / 2;
        }
        m_plots.push_back(p);
    }

    // The popup menu: Print, PDF Export..., the cursor items, centre, remove, Remove Annotations.
    m_options->setObjectName("miOptions");
    m_options->setTitle("Options");
    auto item = [this](const QString& name, const QString& caption, auto slot) {
        QAction* a = m_options->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item("miPrint", "Print", [this] { PrintDocument(); });
    item("mnuPDFExport", "PDF Export...", [this] { SaveAsPDF(); });
    m_options->addSeparator();
    int cursors = 0;
    for (Plot& p : m_plots) {
        if (p.design.cursorItem.isEmpty())
            continue;
        const QString name = p.design.name;
        p.item =
            item(p.design.cursorItem, p.design.cursorCaption, [this, name] { showCursor(name); });
        p.item->setCheckable(true);
        ++cursors;
    }
    m_options->addSeparator();
    if (cursors > 1) {
        item("miCenterCursors", "Center Cursors", [this] { centerCursors(); });
        item("miRemoveCursors", "Remove Cursors", [this] { removeCursors(); });
    } else {
        item("miCenterCursor", "Center Cursor", [this] { centerCursors(); });
        item("miRemoveCursor", "Remove Cursor", [this] { removeCursors(); });
    }
    m_options->addSeparator();
    item("miRemoveAnnotations", "Remove Annotations", [this] { removeAnnotations(); });

    connect(m_graph, &QCustomPlot::mousePress, this, &frmTrend::onMousePress);
    connect(m_graph, &QCustomPlot::mouseMove, this, &frmTrend::onMouseMove);
    connect(m_graph, &QCustomPlot::mouseRelease, this, [this] { m_dragged = nullptr; });

    m_redraw.setSingleShot(true);
    connect(&m_redraw, &QTimer::timeout, this, &frmTrend::redrawNow);
    chartOf(m_graph)->drawMissed = [this] { redrawAll(); };
    m_sinceRedraw.start();
    resize(640, 360);
}

frmTrend::~frmTrend()
{
    if (m_load.isLoaded() && m_views.trend(m_design.trend) == this)
        m_views.setTrend(m_design.trend, nullptr);
}

frmTrend* frmTrend::instance(const TrendDesign& design)
{
    return openWindow<frmTrend>(design.window);
}

frmTrend* frmTrend::open(WeatherViews& views, QMdiArea* area, const TrendDesign& design)
{
    return openChildWindow<frmTrend>(
        design.window, area, [&] { return new frmTrend(views, design); },
        [](auto...) { return QSize(640, 400); });
}

void frmTrend::load()
{
    if (m_load.load())
        m_views.setTrend(m_design.trend, this);
}

void frmTrend::unload()
{
    if (m_load.unload() && m_views.trend(m_design.trend) == this)
        m_views.setTrend(m_design.trend, nullptr);
}

void frmTrend::closeEvent(QCloseEvent* event)
{
    unload();
    QWidget::closeEvent(event);
}

frmTrend::Plot* frmTrend::find(const QString& name)
{
    for (Plot& p : m_plots)
        if (p.design.name == name)
            return &p;
    return nullptr;
}

const frmTrend::Plot* frmTrend::find(const QString& name) const
{
    return const_cast<frmTrend*>(this)->find(name);
}

QCPGraph* frmTrend::plot(const QString& name) const
{
    const Plot* p = find(name);
    return p ? p->graph : nullptr;
}

QCPAxis* frmTrend::axis(const QString& name) const
{
    const Plot* p = find(name);
    return p ? p->axis : nullptr;
}

void frmTrend::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

const PlotPoints& frmTrend::points(const QString& name) const
{
    static const PlotPoints none;
    const Plot* p = find(name);
    return p ? *p->points : none;
}

void frmTrend::chart(const QString& plotName, double x, double y)
{
    Plot* p = find(plotName);
    if (!p || !std::isfinite(y))
        return;
    p->points->addPoint(m_keys.keyFor(x), y);
    // The oldest go in batches, so that dropping them costs little per point.
    if (p->points->size() > kTrendPointCap + kTrendPointCap / 64)
        p->points->keepNewest(kTrendPointCap);
    scheduleRedraw();
}

void frmTrend::clearGraph()
{
    for (Plot& p : m_plots)
        p.points->clearPoints();
    m_keys.startOver();
    scheduleRedraw(true);
}

void frmTrend::addAnnotation(const QString& plotName, const QString& caption, double x, double y)
{
    Plot* p = find(plotName);
    if (!p)
        return;
    // The marker stands on the plot's day: the day of its last point.
    const double key = (m_keys.empty() ? 0 : std::floor(m_keys.lastKey())) + x;
    auto* text = new QCPItemText(m_graph);
    text->position->setAxes(m_graph->xAxis, p->axis);
    text->position->setCoords(key, y);
    text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    text->setText(caption);
    text->setColor(Qt::white);
    text->setPadding(QMargins(6, 0, 0, 6));
    auto* mark = new QCPItemTracer(m_graph);
    mark->position->setAxes(m_graph->xAxis, p->axis);
    mark->position->setCoords(key, y);
    mark->setStyle(QCPItemTracer::tsCircle);
    mark->setSize(7);
    mark->setPen(QPen(Qt::white));
    m_annotations.push_back(text);
    m_annotations.push_back(mark);
    scheduleRedraw(true);
}

void frmTrend::removeAnnotations()
{
    for (QCPAbstractItem* item : m_annotations)
        m_graph->removeItem(item);
    m_annotations.clear();
    scheduleRedraw(true);
}

void frmTrend::placeCursor(Plot& p)
{
    p.cursorH->point1->setCoords(p.cursorX, p.cursorY);
    p.cursorH->point2->setCoords(p.cursorX + 1, p.cursorY);
    p.cursorV->point1->setCoords(p.cursorX, p.cursorY);
    p.cursorV->point2->setCoords(p.cursorX, p.cursorY + 1);
}

void frmTrend::showCursor(const QString& name)
{
    Plot* p = find(name);
    if (!p || !p->cursorH)
        return;
    if (p->cursorH->visible()) {
        p->item->setChecked(true);
        return;
    }
    updateRanges();
    p->cursorY = p->axis->range().center();
    // First shown in the middle of the time shown; after that where the user leaves it.
    if (!p->item->property("placed").toBool()) {
        p->cursorX = m_graph->xAxis->range().center();
        p->item->setProperty("placed", true);
    }
    placeCursor(*p);
    p->item->setChecked(true);
    p->cursorH->setVisible(true);
    p->cursorV->setVisible(true);
    m_trackMode = 2;
    scheduleRedraw(true);
}

void frmTrend::centerCursors()
{
    updateRanges();
    for (Plot& p : m_plots) {
        if (!p.cursorH)
            continue;
        p.cursorY = p.axis->range().center();
        placeCursor(p);
    }
    scheduleRedraw(true);
}

void frmTrend::removeCursors()
{
    for (Plot& p : m_plots) {
        if (!p.cursorH)
            continue;
        p.item->setChecked(false);
        p.cursorH->setVisible(false);
        p.cursorV->setVisible(false);
    }
    m_trackMode = 10;
    scheduleRedraw(true);
}

bool frmTrend::cursorVisible(const QString& name) const
{
    const Plot* p = find(name);
    return p && p->cursorH && p->cursorH->visible();
}

double frmTrend::cursorY(const QString& name) const
{
    const Plot* p = find(name);
    return p ? p->cursorY : 0;
}

double frmTrend::cursorX(const QString& name) const
{
    const Plot* p = find(name);
    return p ? p->cursorX : 0;
}

void frmTrend::onMousePress(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_options->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || m_trackMode != 2)
        return;
    // The visible cursor nearest to the mouse follows it while the button is down.
    double best = 1e300;
    m_dragged = nullptr;
    for (Plot& p : m_plots) {
        if (!p.cursorH || !p.cursorH->visible())
            continue;
        const double d =
            std::min(std::abs(p.axis->coordToPixel(p.cursorY) - event->position().y()),
                     std::abs(m_graph->xAxis->coordToPixel(p.cursorX) - event->position().x()));
        if (d < best) {
            best = d;
            m_dragged = &p;
        }
    }
    onMouseMove(event);
}

void frmTrend::onMouseMove(QMouseEvent* event)
{
    if (!m_dragged)
        return;
    m_dragged->cursorX = m_graph->xAxis->pixelToCoord(event->position().x());
    m_dragged->cursorY = m_dragged->axis->pixelToCoord(event->position().y());
    placeCursor(*m_dragged);
    m_paintAll = true;
    m_graph->replot(QCustomPlot::rpQueuedReplot);
}

bool frmTrend::updateRanges()
{
    bool changed = false;
    auto set = [&changed](QCPAxis* axis, double lower, double upper) {
        if (axis->range().lower != lower || axis->range().upper != upper) {
            axis->setRange(lower, upper);
            changed = true;
        }
    };
    bool any = false;
    double lo = 0, hi = 0;
    for (Plot& p : m_plots) {
        if (p.points->empty()) {
            set(p.axis, p.design.yMin, p.design.yMax);
            continue;
        }
        const double first = p.points->key(0), last = p.points->key(p.points->size() - 1);
        lo = any ? std::min(lo, first) : first;
        hi = any ? std::max(hi, last) : last;
        any = true;
        // The value axis follows the points, with room so that it need not move for each one.
        const ValueSpan span = p.points->span();
        const double size = span.max - span.min;
        const QCPRange now = p.axis->range();
        const bool outside = span.min < now.lower || span.max > now.upper;
        const bool loose = now.size() > 4 * std::max(size, std::abs(span.max) * 0.02 + 0.2);
        if (outside || loose) {
            const double pad = size > 0 ? size * 0.1 : std::max(std::abs(span.max) * 0.01, 0.1);
            set(p.axis, span.min - pad, span.max + pad);
        }
    }
    if (!any) {
        set(m_graph->xAxis, m_design.xMin, m_design.xMax);
        return changed;
    }
    // The time axis starts at the first point and ends a little after the last one.
    const QCPRange now = m_graph->xAxis->range();
    const double wanted = std::max(hi - lo, kShortestSpan);
    if (now.lower != lo || hi > now.upper || now.upper - lo > 2 * wanted)
        set(m_graph->xAxis, lo, lo + wanted * 1.1);
    return changed;
}

double frmTrend::lastKey() const
{
    double last = -1;
    for (const Plot& p : m_plots)
        if (!p.points->empty())
            last = std::max(last, p.points->key(p.points->size() - 1));
    return last;
}

void frmTrend::scheduleRedraw(bool all)
{
    m_paintAll = m_paintAll || all;
    // A chart that found it has no room only notes what it missed: it asks again when it can get
    // room back (shown, resized, uncovered), and its next paint draws what it missed. With room,
    // it asks when the redraw runs, once for all the points that came meanwhile: asked for each
    // point, it cost a replayed day more than the drawing.
    if (chartOf(m_graph)->missed || m_redraw.isActive())
        return;
    // At most every 200 ms, and never more than a tenth of the time on drawing.
    const qint64 gap = std::max<qint64>(kRedrawMs, 10 * m_lastRedrawMs);
    ++m_redrawStarts;
    m_redraw.start(int(std::max<qint64>(0, gap - m_sinceRedraw.elapsed())));
}

void frmTrend::redrawNow()
{
    m_redraw.stop();
    // A chart with no room (tiled to its title bar, minimised, covered, not yet shown) draws
    // nothing: not a buffer, not a label. With room again it draws what it missed, whole; until
    // then changes start no redraw.
    if (chartOf(m_graph)->drawsNow())
        drawPending();
}

void frmTrend::drawPending()
{
    // Runs on the redraw timer and in paints: nothing thrown may reach the event loop. What
    // could not be drawn is drawn whole with the next change.
    try {
        redrawPending();
    } catch (...) {
        m_paintAll = true;
    }
}

int frmTrend::roomChecks() const
{
    return chartOf(m_graph)->roomChecks;
}

int frmTrend::drawCount() const
{
    int count = chartOf(m_graph)->laidOut;
    for (const Plot& p : m_plots)
        count += static_cast<TrendGraph*>(p.graph)->drawn;
    return count;
}

void frmTrend::redrawPending()
{
    chartOf(m_graph)->missed = false;
    QElapsedTimer cost;
    cost.start();
    const double last = lastKey();
    // The buffers are drawn now; the window shows them with the next paint of the program,
    // one for all windows that changed.
    if (updateRanges() || m_paintAll || last < m_drawnLastKey) {
        for (Plot& p : m_plots)
            static_cast<TrendGraph*>(p.graph)->refresh();
        m_graph->replot(QCustomPlot::rpQueuedRefresh);
    } else {
        // Only new points at the right end. With a long day on the chart most of them fall into
        // a column of pixels without changing it: then there is nothing to draw.
        bool changed = false;
        for (Plot& p : m_plots)
            changed = static_cast<TrendGraph*>(p.graph)->refresh() || changed;
        if (changed) {
            // The plots' buffer is drawn again, and only the columns from the last shown point
            // on are laid onto the window.
            m_graph->setAttribute(Qt::WA_UpdatesDisabled, true);
            m_graph->layer("main")->replot();
            m_graph->setAttribute(Qt::WA_UpdatesDisabled, false);
            const QRect area = m_graph->axisRect()->rect();
            const int from = int(m_graph->xAxis->coordToPixel(m_drawnLastKey)) - 4;
            const int to = int(m_graph->xAxis->coordToPixel(last)) + 4;
            m_graph->update(QRect(from, area.top() - 4, to - from, area.height() + 8));
        }
    }
    m_drawnLastKey = last;
    m_paintAll = false;
    m_lastRedrawMs = cost.elapsed();
    m_sinceRedraw.restart();
}

ChartPicture frmTrend::picture()
{
    // Printed or written as PDF, the chart is drawn whole as it stands, shown or not; one of no
    // size has no picture.
    if (!m_graph->size().isEmpty()) {
        m_paintAll = true;
        drawPending();
    }
    return {m_graph->grab().toImage(), QSize(pixelsToTwips(m_graph->width(), logicalDpiX()),
                                             pixelsToTwips(m_graph->height(), logicalDpiY()))};
}

void frmTrend::PrintDocument()
{
    printChart(picture());
}

void frmTrend::SaveAsPDF()
{
    saveChartAsPdf(this, m_design.caption, [this] { return picture(); });
}
