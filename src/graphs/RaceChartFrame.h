#pragma once
// What the three race-log chart windows share: the race-log list, the graph below a row of
// controls, placement, the graph tools and cursor modes, the chart's note and the track mode.
#include "racelog/OpenRaceLog.h"
#include "racelog/RaceLogs.h"
#include "shared/ChildWindow.h"

#include <QWidget>
#include <vector>

class ChartCursor;
class QComboBox;
class QCPAxis;
class QCPGraph;
class QCPItemText;
class QCustomPlot;
class QHBoxLayout;
class QMdiArea;

class RaceChartFrame : public QWidget {
    Q_OBJECT
public:
    // Track modes: what the mouse does on the plot area.
    enum TrackMode { TrackNone = 1, TrackCursors = 2, TrackPan = 3, TrackZoom = 6 };

    RaceChartFrame(RaceLogList& raceLogs, const QString& name, const QString& caption,
                   const QString& placementKey, bool withTools, QWidget* parent = nullptr);
    ~RaceChartFrame() override;

    QComboBox* cboRaceLogs() const { return m_cboRaceLogs; }
    QComboBox* cboGraph() const { return m_cboGraph; }
    QComboBox* cboCursors() const { return m_cboCursors; }
    QCustomPlot* graph() const { return m_graph; }
    const std::vector<RaceLogEntry>& raceLogEntries() const { return m_entries; }
    int trackMode() const { return m_trackMode; }
    // Why the chart shows nothing (empty: nothing to say).
    QString note() const;

    // Placement, the race-log list, the cursor mode and graph tool; then the window's own load.
    void load();

    // Choices as the user makes them; setting a list from the program does the same.
    void chooseRaceLog(int index);
    void chooseGraphTool(int index);
    void chooseCursorMode(int index);

protected:
    // A race log chosen in the list.
    virtual void raceLogChosen() = 0;
    // The window's own part of a graph tool or cursor mode.
    virtual void showCursors(bool shown) { Q_UNUSED(shown); }
    virtual void placeCursors(int snapMode) { Q_UNUSED(snapMode); }
    virtual void emptyLine() {}
    virtual void loaded() {}
    // The cursors the mouse drags in track mode 2.
    virtual std::vector<ChartCursor*> cursors() const { return {}; }

    // The race log behind the chosen entry. A race log closed since the list was filled is taken
    // off the list and the first remaining one chosen; then, as with no entry chosen, nullptr.
    OpenRaceLog* chosenRaceLog();
    RaceLogRef chosenRef() const;
    RaceLogList& raceLogs() const { return m_raceLogs; }

    void addControl(QWidget* control, int stretch = 0);
    void addStretch();
    void setNote(const QString& note);
    void setTrackMode(int mode);
    // Every axis rescaled to the data now charted, or widened by 0.2 at each end. These and the
    // note change the chart; the caller draws it once at the end of its step.
    void rescaleAxes();
    void widenAxes();
    QList<QCPAxis*> allAxes() const;

    void closeEvent(QCloseEvent* event) override;

private:
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);

    RaceLogList& m_raceLogs;
    ChildWindowLoad m_load;
    QHBoxLayout* m_row;
    QComboBox* m_cboRaceLogs;
    QComboBox* m_cboGraph = nullptr;
    QComboBox* m_cboCursors = nullptr;
    QCustomPlot* m_graph;
    QCPItemText* m_note;
    std::vector<RaceLogEntry> m_entries;
    int m_trackMode = TrackNone;
    ChartCursor* m_dragged = nullptr;
};

// A plot's whole data from points.
void setPlotPoints(QCPGraph* plot, const std::vector<QPointF>& points);

// The chart window of that name, created, placed and loaded when it is not open, shown and
// brought to the front.
template <class Window>
Window* openChartWindow(const QString& name, RaceLogList& raceLogs, QMdiArea* area)
{
    return openChildWindow<Window>(
        name, area, [&] { return new Window(raceLogs); }, [](auto...) { return QSize(720, 460); });
}
