#include "frmTrend.h"

#include "shell/Settings.h"
#include "shell/TextRules.h"
#include "shell/ViewCommands.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <qcustomplot.h>

namespace {
// Redraws at most this often: a replay or a burst of readings draws once per interval.
constexpr int kRedrawMs = 200;
// Fewest seconds the time axis shows.
constexpr double kShortestSpan = 15.0 * 60 / 86400;

std::map<const TrendDesign*, QPointer<frmTrend>>& instances()
{
    static std::map<const TrendDesign*, QPointer<frmTrend>> open;
    return open;
}

QColor rgb(quint32 value) { return QColor(QRgb(value)); }

// Ticks on whole seconds, minutes or hours of the day, labelled with the time of day.
class TimeOfDayTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override
    {
        static const double steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600,
                                       7200, 10800, 21600, 43200, 86400, 172800, 604800};
        const double wanted = range.size() * 86400 / qMax(1, tickCount());
        for (double s : steps)
            if (s >= wanted)
                return s / 86400;
        return steps[std::size(steps) - 1] / 86400;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return timeOfDayLabel(tick);
    }
};

void styleAxis(QCPAxis* axis, const QColor& color)
{
    axis->setBasePen(QPen(color));
    axis->setTickPen(QPen(color));
    axis->setSubTickPen(QPen(color));
    axis->setTickLabelColor(color);
    axis->grid()->setPen(QPen(QColor(60, 60, 60), 0, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}
}

frmTrend::frmTrend(const TrendDesign& design, QWidget* parent)
    : QWidget(parent), m_design(design), m_graph(new QCustomPlot(this)), m_options(new QMenu(this))
{
    setObjectName(design.window);
    setWindowTitle(design.caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graph);
    m_graph->setObjectName(design.graph);
    m_graph->setBackground(Qt::black);
    m_graph->axisRect()->setBackground(Qt::black);
    m_graph->setNoAntialiasingOnDrag(true);
    m_graph->setPlottingHint(QCP::phFastPolylines, true);

    QCPAxis* time = m_graph->xAxis;
    time->setTicker(QSharedPointer<QCPAxisTicker>(new TimeOfDayTicker));
    styleAxis(time, Qt::white);
    time->setRange(design.xMin, design.xMax);

    for (size_t i = 0; i < design.plots.size(); ++i) {
        const TrendPlotDesign& pd = design.plots[i];
        Plot p;
        p.design = pd;
        p.axis = i == 0 ? m_graph->yAxis : m_graph->yAxis2;
        p.axis->setVisible(true);
        p.axis->setRange(pd.yMin, pd.yMax);
        styleAxis(p.axis, rgb(pd.rgb));
        if (i > 0)
            p.axis->grid()->setVisible(false);
        p.graph = m_graph->addGraph(time, p.axis);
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
        p.item = item(p.design.cursorItem, p.design.cursorCaption, [this, name] { showCursor(name); });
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
    m_sinceRedraw.start();
    resize(640, 360);
}

frmTrend::~frmTrend()
{
    if (m_loaded) {
        *m_design.openFlag = false;
        if (weatherViews.*m_design.view == this)
            weatherViews.*m_design.view = nullptr;
    }
}

frmTrend* frmTrend::instance(const TrendDesign& design)
{
    const auto it = instances().find(&design);
    return it == instances().end() ? nullptr : it->second.data();
}

frmTrend* frmTrend::open(QMdiArea* area, const TrendDesign& design)
{
    frmTrend* window = instance(design);
    if (!window) {
        window = new frmTrend(design);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(window);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->resize(640, 400);
        }
        instances()[&design] = window;
        window->load();
    }
    showChildWindow(area, window);
    return window;
}

QWidget* frmTrend::frame() const
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? static_cast<QWidget*>(sub) : const_cast<frmTrend*>(this);
}

void frmTrend::load()
{
    if (m_loaded)
        return;
    LoadFormSettings(m_design.placementKey, frame());
    weatherViews.*m_design.view = this;
    *m_design.openFlag = true;
    m_loaded = true;
}

void frmTrend::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    SaveFormSettings(m_design.placementKey, frame());
    *m_design.openFlag = false;
    if (weatherViews.*m_design.view == this)
        weatherViews.*m_design.view = nullptr;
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

void frmTrend::setCaption(const QString& caption) { setWindowTitle(caption); }

void frmTrend::chart(const QString& plotName, double x, double y)
{
    Plot* p = find(plotName);
    if (!p || !std::isfinite(y))
        return;
    p->graph->data()->add(QCPGraphData(m_keys.keyFor(x), y));
    p->span.add(y);
    if (p->graph->data()->size() > kTrendPointCap + kTrendPointCap / 64)
        dropOldest(*p);
    scheduleRedraw();
}

void frmTrend::dropOldest(Plot& p)
{
    auto data = p.graph->data();
    const double firstKept = (data->constEnd() - kTrendPointCap)->key;
    data->removeBefore(firstKept);
    p.span = ValueSpan();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        p.span.add(it->value);
}

void frmTrend::clearGraph()
{
    for (Plot& p : m_plots) {
        p.graph->data()->clear();
        p.span = ValueSpan();
    }
    m_keys.reset();
    scheduleRedraw();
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
    scheduleRedraw();
}

void frmTrend::removeAnnotations()
{
    for (QCPAbstractItem* item : m_annotations)
        m_graph->removeItem(item);
    m_annotations.clear();
    scheduleRedraw();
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
    scheduleRedraw();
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
    scheduleRedraw();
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
    scheduleRedraw();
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
        const double d = std::min(std::abs(p.axis->coordToPixel(p.cursorY) - event->position().y()),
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
    m_graph->replot(QCustomPlot::rpQueuedReplot);
}

void frmTrend::updateRanges()
{
    bool any = false;
    double lo = 0, hi = 0;
    for (Plot& p : m_plots) {
        auto data = p.graph->data();
        if (data->isEmpty()) {
            p.axis->setRange(p.design.yMin, p.design.yMax);
            continue;
        }
        const double first = data->constBegin()->key, last = (data->constEnd() - 1)->key;
        lo = any ? std::min(lo, first) : first;
        hi = any ? std::max(hi, last) : last;
        any = true;
        const double pad = p.span.max > p.span.min ? (p.span.max - p.span.min) * 0.05
                                                   : std::max(std::abs(p.span.max) * 0.01, 0.1);
        p.axis->setRange(p.span.min - pad, p.span.max + pad);
    }
    if (!any) {
        m_graph->xAxis->setRange(m_design.xMin, m_design.xMax);
        return;
    }
    if (hi - lo < kShortestSpan)
        hi = lo + kShortestSpan;
    m_graph->xAxis->setRange(lo, hi);
}

void frmTrend::scheduleRedraw()
{
    if (m_redraw.isActive())
        return;
    m_redraw.start(int(std::max<qint64>(0, kRedrawMs - m_sinceRedraw.elapsed())));
}

void frmTrend::redrawNow()
{
    m_redraw.stop();
    updateRanges();
    m_graph->replot(QCustomPlot::rpImmediateRefresh);
    m_sinceRedraw.restart();
}

ChartPicture frmTrend::picture()
{
    redrawNow();
    return {m_graph->grab().toImage(),
            QSize(pixelsToTwips(m_graph->width(), logicalDpiX()),
                  pixelsToTwips(m_graph->height(), logicalDpiY()))};
}

void frmTrend::PrintDocument() { printChart(picture()); }

void frmTrend::SaveAsPDF()
{
    saveChartAsPdf(this, m_design.caption, [this] { return picture(); });
}
