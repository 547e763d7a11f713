#pragma once
// A trend window: one graph of one or two plots over the time of day, fed by the live readings,
// the log replay and the run markers; a popup menu for print, PDF, cursors and markers. The
// eight trend windows are this class with the design of their table row.
#include "ChartPrint.h"
#include "TrendAxis.h"
#include "TrendDesign.h"
#include "graphs/WeatherWindows.h"
#include "shared/ChildWindow.h"
#include "shared/PrintableWindow.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <vector>

class QAction;
class QCPAxis;
class QCPGraph;
class QCPAbstractItem;
class QCPItemStraightLine;
class QCustomPlot;
class QMdiArea;
class QMenu;

class frmTrend : public QWidget, public TrendView, public PrintableWindow {
    Q_OBJECT
public:
    frmTrend(WeatherViews& views, const TrendDesign& design, QWidget* parent = nullptr);
    ~frmTrend() override;

    // The window of that design: created, loaded, shown and brought to the front.
    static frmTrend* open(WeatherViews& views, QMdiArea* area, const TrendDesign& design);
    // The open window of that design, or nullptr.
    static frmTrend* instance(const TrendDesign& design);

    void setCaption(const QString& caption) override;
    void chart(const QString& plot, double x, double y) override;
    void clearGraph() override;
    void addAnnotation(const QString& plot, const QString& caption, double x, double y) override;
    void removeAnnotations() override;
    // Print and PDF Export, of the popup menu and of the main window.
    void PrintDocument() override;
    void SaveAsPDF() override;

    // Load: placement, then the open flag and the view. Unload: the reverse.
    void load();
    void unload();

    // Cursor commands of the popup menu.
    void showCursor(const QString& name);
    void centerCursors();
    void removeCursors();

    const TrendDesign& design() const { return m_design; }
    QCustomPlot* graph() const { return m_graph; }
    QMenu* options() const { return m_options; }
    QCPGraph* plot(const QString& name) const;
    // The points of a plot, in append order.
    const PlotPoints& points(const QString& name) const;
    QCPAxis* axis(const QString& name) const;
    bool cursorVisible(const QString& name) const;
    double cursorY(const QString& name) const;
    double cursorX(const QString& name) const;
    int annotationCount() const { return int(m_annotations.size()) / 2; } // caption and mark each
    // The graph's track mode: 2 drags the cursors, 10 after the cursors were removed.
    int trackMode() const { return m_trackMode; }
    // Draws now what is pending (tests and the bench; the window itself draws on a timer).
    // Nothing while the chart has no room to draw in.
    void redrawNow();
    // Draws the whole chart again now.
    void redrawAll()
    {
        m_paintAll = true;
        redrawNow();
    }
    ChartPicture picture();
    // The drawing work the chart has done: its layouts and its plots' draws (tests).
    int drawCount() const;
    // The times the chart asked whether it has room to draw in (tests).
    int roomChecks() const;
    // The times a change started the redraw timer (tests).
    int redrawStarts() const { return m_redrawStarts; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Plot {
        TrendPlotDesign design;
        QCPGraph* graph = nullptr;
        PlotPoints* points = nullptr; // owned by graph
        QCPAxis* axis = nullptr;
        QCPItemStraightLine* cursorH = nullptr; // the cursor's level
        QCPItemStraightLine* cursorV = nullptr; // and its place in time
        QAction* item = nullptr;
        double cursorX = 0, cursorY = 0;
    };
    Plot* find(const QString& name);
    const Plot* find(const QString& name) const;
    void placeCursor(Plot& p);
    void scheduleRedraw(bool all = false);
    void drawPending();
    void redrawPending();
    double lastKey() const;
    // True when an axis range changed (the whole chart is drawn again, not only the plots).
    bool updateRanges();
    void onMousePress(class QMouseEvent* event);
    void onMouseMove(class QMouseEvent* event);

    WeatherViews& m_views;
    const TrendDesign& m_design;
    QCustomPlot* m_graph;
    QMenu* m_options;
    std::vector<Plot> m_plots;
    std::vector<QCPAbstractItem*> m_annotations;
    TimeOfDayKeys m_keys;
    Plot* m_dragged = nullptr;
    int m_trackMode = 0;
    ChildWindowLoad m_load;
    QTimer m_redraw;
    QElapsedTimer m_sinceRedraw;
    qint64 m_lastRedrawMs = 0;
    int m_redrawStarts = 0;
    double m_drawnLastKey = 0; // the newest point the shown chart holds
    bool m_paintAll = true;    // more than new points changed since the last redraw
};
