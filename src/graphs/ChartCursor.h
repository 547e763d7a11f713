#pragma once
// A cursor of a race-log chart: a crosshair on the plot area that the mouse drags while the
// chart's track mode is "drag cursors", moving freely or snapping to the nearest data point.
#include <QObject>
#include <QPointF>

class QCPAxis;
class QCPGraph;
class QCPItemTracer;
class QCustomPlot;

class ChartCursor : public QObject {
    Q_OBJECT
public:
    ChartCursor(QCustomPlot* graph, const QString& name, const QColor& color);

    // Snap mode: 0 moves freely, 1 snaps to the nearest data point.
    void setSnapMode(int mode) { m_snap = mode; }
    int snapMode() const { return m_snap; }
    void setVisible(bool visible);
    bool shown() const;
    // Position in the units of the cursor's axes.
    double xPosition() const;
    double yPosition() const;
    // The axes the position is measured against (a snapped cursor takes its point's axes).
    void setAxes(QCPAxis* x, QCPAxis* y);
    QCPAxis* yAxis() const;
    // Places the cursor; a snapping cursor goes to the data point nearest to the place. Only
    // the mouse's moves are reported.
    void moveTo(double x, double y);
    // Places the cursor at a pixel of the plot area (the mouse).
    void moveToPixel(const QPointF& pixel);
    // A plot that snapping passes over (the line drawn between the cursors).
    void ignoreForSnap(QCPGraph* plot) { m_ignored = plot; }
    // Distance in pixels from the cursor's centre.
    double pixelDistance(const QPointF& pixel) const;

signals:
    void moved();

private:
    bool snapToNearest(const QPointF& pixel);
    QCustomPlot* m_graph;
    QCPItemTracer* m_tracer;
    int m_snap = 0;
    QCPGraph* m_ignored = nullptr;
};
