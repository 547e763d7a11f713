/*
 * Wraps a crosshair tracer that belongs to the plot. It starts hidden and dashed, and its position
 * is in plot coordinates. moveTo and moveToPixel place it at the given point or, in snap mode 1,
 * at the nearest data point of any visible graph except the ignored one, and then it takes that
 * graph's axes. Only moveToPixel emits moved.
 */
#include "ChartCursor.h"

#include <qcustomplot.h>

#include <limits>

// The plot is the QObject parent, so the cursor is deleted with it.
ChartCursor::ChartCursor(QCustomPlot* graph, const QString& name, const QColor& color)
    : QObject(graph), m_graph(graph), m_tracer(new QCPItemTracer(graph))
{
    setObjectName(name);
    m_tracer->setObjectName(name);
    m_tracer->setStyle(QCPItemTracer::tsCrosshair);
    m_tracer->setPen(QPen(color, 1, Qt::DashLine));
    m_tracer->setSelectable(false);
    // The overlay layer draws above the graphs.
    m_tracer->setLayer(QStringLiteral("overlay"));
    m_tracer->position->setType(QCPItemPosition::ptPlotCoords);
    m_tracer->setVisible(false);
}

void ChartCursor::setVisible(bool visible)
{
    m_tracer->setVisible(visible);
}
bool ChartCursor::shown() const
{
    return m_tracer->visible();
}
double ChartCursor::xPosition() const
{
    return m_tracer->position->key();
}
double ChartCursor::yPosition() const
{
    return m_tracer->position->value();
}
void ChartCursor::setAxes(QCPAxis* x, QCPAxis* y)
{
    m_tracer->position->setAxes(x, y);
}
QCPAxis* ChartCursor::yAxis() const
{
    return m_tracer->position->valueAxis();
}

void ChartCursor::moveTo(double x, double y)
{
    // Snapping measures distance in pixels, so the coordinates are converted through the current
    // axes, which must already be set.
    const QPointF pixel(m_tracer->position->keyAxis()->coordToPixel(x),
                        m_tracer->position->valueAxis()->coordToPixel(y));
    // Any snap mode other than 1 places the cursor at the point as given.
    if (m_snap == 1 && snapToNearest(pixel))
        return;
    m_tracer->position->setCoords(x, y);
}

void ChartCursor::moveToPixel(const QPointF& pixel)
{
    if (m_snap == 1 && snapToNearest(pixel)) {
        emit moved();
        return;
    }
    m_tracer->position->setPixelPosition(pixel);
    emit moved();
}

double ChartCursor::pixelDistance(const QPointF& pixel) const
{
    const QPointF d = m_tracer->position->pixelPosition() - pixel;
    return std::hypot(d.x(), d.y());
}

bool ChartCursor::snapToNearest(const QPointF& pixel)
{
    QCPGraph* best = nullptr;
    QPointF bestPoint;
    // Starting at the largest double lets any point win. With no visible, non-ignored data, best
    // stays null and the caller places the cursor unsnapped.
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < m_graph->graphCount(); ++i) {
        QCPGraph* g = m_graph->graph(i);
        if (!g->visible() || g == m_ignored)
            continue;
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
            const QPointF p(g->keyAxis()->coordToPixel(it->key),
                            g->valueAxis()->coordToPixel(it->value));
            // Each graph's points are converted through its own axes, so graphs on different y
            // axes are compared on screen; on a tie the first point found is kept.
            const double d = std::hypot(p.x() - pixel.x(), p.y() - pixel.y());
            if (d < bestDistance) {
                bestDistance = d;
                best = g;
                bestPoint = QPointF(it->key, it->value);
            }
        }
    }
    if (!best)
        return false;
    // After a snap, xPosition and yPosition are in the snapped graph's units.
    m_tracer->position->setAxes(best->keyAxis(), best->valueAxis());
    m_tracer->position->setCoords(bestPoint);
    return true;
}
