/*
 * Builds the frame the race-log chart windows share: a row with the race-log list and, when tools
 * are asked for, the graph-tool and cursor-mode lists. Below the row sits a black QCustomPlot with
 * a note item on its overlay layer. load fills the race-log list, picks the first cursor mode and
 * graph tool, then calls the window's loaded. Subclasses get choices through the virtual hooks;
 * the frame keeps axis scaling, track modes and the dragging of the nearest cursor.
 */
#include "RaceChartFrame.h"

#include "ChartCursor.h"
#include "shared/ChildWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {
// The chart colours: lines on a black plot area, grey axes.
const QColor kAxisColor(200, 200, 200);

void styleAxis(QCPAxis* axis)
{
    const QPen pen(kAxisColor);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setTickLabelColor(kAxisColor);
    axis->setLabelColor(kAxisColor);
    axis->grid()->setPen(QPen(QColor(70, 70, 70), 1, Qt::DotLine));
    axis->grid()->setZeroLinePen(axis->grid()->pen()); // no value is special
}
} // namespace

RaceChartFrame::RaceChartFrame(RaceLogList& raceLogs, const QString& name, const QString& caption,
                               const QString& placementKey, bool withTools, QWidget* parent)
    : QWidget(parent), m_raceLogs(raceLogs), m_load(this, placementKey, name)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(4);
    column->addLayout(m_row);

    m_cboRaceLogs = new QComboBox(this);
    m_cboRaceLogs->setObjectName("cboRaceLogs");
    m_cboRaceLogs->setPlaceholderText(QStringLiteral("Race Logs"));
    m_cboRaceLogs->setMinimumContentsLength(12);
    m_row->addWidget(m_cboRaceLogs);
    // activated fires only on a user's choice; chooseRaceLog calls raceLogChosen itself for
    // choices made by the program.
    connect(m_cboRaceLogs, &QComboBox::activated, this, [this] { raceLogChosen(); });

    if (withTools) {
        m_cboGraph = new QComboBox(this);
        m_cboGraph->setObjectName("cboGraph");
        m_cboGraph->addItems({"Auto Scale", "Cursors", "Pan", "Zoom In", "Zoom Out"});
        m_cboCursors = new QComboBox(this);
        m_cboCursors->setObjectName("cboCursors");
        m_cboCursors->addItems({"Float", "Snap"});
        // Both tool lists are created together, so m_cboCursors is non-null whenever m_cboGraph
        // is, and chooseGraphTool relies on this.
        connect(m_cboGraph, &QComboBox::activated, this, &RaceChartFrame::chooseGraphTool);
        connect(m_cboCursors, &QComboBox::activated, this, &RaceChartFrame::chooseCursorMode);
    }

    m_graph = new QCustomPlot(this);
    m_graph->setObjectName("graph");
    m_graph->setBackground(Qt::black);
    m_graph->axisRect()->setBackground(Qt::black);
    m_graph->setMinimumSize(200, 120);
    for (QCPAxis* axis : m_graph->axisRect()->axes())
        styleAxis(axis);
    m_note = new QCPItemText(m_graph);
    m_note->setObjectName("note");
    // The note is placed in fractions of the axis rectangle, centred and 8% down from its top, so
    // it stays put while the axes change.
    m_note->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_note->position->setCoords(0.5, 0.08);
    m_note->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_note->setColor(QColor(255, 220, 120));
    m_note->setBrush(QColor(0, 0, 0, 200));
    m_note->setPadding(QMargins(6, 3, 6, 3));
    // On the overlay layer the note is drawn above every plot.
    m_note->setLayer(QStringLiteral("overlay"));
    m_note->setSelectable(false);
    m_note->setText(QString());
    column->addWidget(m_graph, 1);
    connect(m_graph, &QCustomPlot::mousePress, this, &RaceChartFrame::mousePressed);
    connect(m_graph, &QCustomPlot::mouseMove, this, &RaceChartFrame::mouseMoved);
    // Releasing the button ends any cursor drag.
    connect(m_graph, &QCustomPlot::mouseRelease, this, [this] { m_dragged = nullptr; });
}

RaceChartFrame::~RaceChartFrame() = default;

void RaceChartFrame::addControl(QWidget* control, int stretch)
{
    m_row->addWidget(control, stretch);
}
void RaceChartFrame::addStretch()
{
    m_row->addStretch(1);
}

QString RaceChartFrame::note() const
{
    return m_note->text();
}

void RaceChartFrame::setNote(const QString& note)
{
    m_note->setText(note);
}

void RaceChartFrame::load()
{
    // When m_load.load() reports false, nothing is filled or chosen.
    if (!m_load.load())
        return;
    m_entries = m_raceLogs.entries();
    for (const RaceLogEntry& entry : m_entries)
        m_cboRaceLogs->addItem(entry.text);
    // No entry is chosen at first, so nothing is drawn until the user picks a race log.
    m_cboRaceLogs->setCurrentIndex(-1);
    if (m_cboGraph) {
        // The cursor mode is set first; tool 0 then hides the cursors and rescales the axes.
        chooseCursorMode(0);
        chooseGraphTool(0);
    }
    loaded();
}

void RaceChartFrame::closeEvent(QCloseEvent* event)
{
    // The load is undone before the base class handles the close.
    m_load.unload();
    QWidget::closeEvent(event);
}

void RaceChartFrame::chooseRaceLog(int index)
{
    m_cboRaceLogs->setCurrentIndex(index);
    raceLogChosen();
}

RaceLogRef RaceChartFrame::chosenRef() const
{
    const int index = m_cboRaceLogs->currentIndex();
    // An unchosen or out-of-range index gives a default RaceLogRef.
    if (index < 0 || size_t(index) >= m_entries.size())
        return {};
    return m_entries[size_t(index)].ref;
}

OpenRaceLog* RaceChartFrame::chosenRaceLog()
{
    const int index = m_cboRaceLogs->currentIndex();
    if (index < 0 || size_t(index) >= m_entries.size())
        return nullptr;
    if (OpenRaceLog* log = m_raceLogs.find(m_entries[size_t(index)].ref))
        return log;
    // The closed log's entry is dropped from both the vector and the combo box, keeping their
    // indices aligned.
    m_entries.erase(m_entries.begin() + index);
    m_cboRaceLogs->removeItem(index);
    m_cboRaceLogs->setCurrentIndex(-1);
    if (!m_entries.empty())
        chooseRaceLog(0);
    return nullptr;
}

void setPlotPoints(QCPGraph* plot, const std::vector<QPointF>& points)
{
    QVector<double> keys, values;
    keys.reserve(qsizetype(points.size()));
    values.reserve(qsizetype(points.size()));
    for (const QPointF& p : points) {
        keys.append(p.x());
        values.append(p.y());
    }
    // Kept in the order given: a line is drawn from point to point as listed.
    plot->setData(keys, values, false);
}

QList<QCPAxis*> RaceChartFrame::allAxes() const
{
    return m_graph->axisRect()->axes();
}

void RaceChartFrame::rescaleAxes()
{
    m_graph->rescaleAxes(true);
    // A little room around the data, so points on the edge stay visible.
    for (QCPAxis* axis : allAxes()) {
        const QCPRange range = axis->range();
        // Example: a range of 0 to 100 becomes -4 to 104, and a range of zero size gains 0.5 at
        // each end.
        const double room = range.size() > 0 ? range.size() * 0.04 : 0.5;
        axis->setRange(range.lower - room, range.upper + room);
    }
}

void RaceChartFrame::widenAxes()
{
    for (QCPAxis* axis : allAxes())
        axis->setRange(axis->range().lower - 0.2, axis->range().upper + 0.2);
}

void RaceChartFrame::setTrackMode(int mode)
{
    m_trackMode = mode;
    m_dragged = nullptr;
    QCPAxisRect* rect = m_graph->axisRect();
    // Drag and zoom act on every axis, so panning moves x and y together.
    rect->setRangeDragAxes(allAxes());
    rect->setRangeZoomAxes(allAxes());
    // Only pan allows dragging the range, and only zoom uses the selection rectangle; the cursor
    // and none modes use neither.
    m_graph->setInteraction(QCP::iRangeDrag, mode == TrackPan);
    m_graph->setSelectionRectMode(mode == TrackZoom ? QCP::srmZoom : QCP::srmNone);
}

void RaceChartFrame::chooseGraphTool(int index)
{
    // Indexes 0 to 4 follow the item order given in the constructor.
    if (!m_cboGraph || index < 0 || index > 4)
        return;
    m_cboGraph->setCurrentIndex(index);
    const bool cursorsTool = index == 1;
    // The cursor-mode list is usable only with the Cursors tool, and the window shows its cursors
    // only then.
    m_cboCursors->setEnabled(cursorsTool);
    showCursors(cursorsTool);
    switch (index) {
    case 0:
        rescaleAxes();
        emptyLine();
        break;
    case 1:
        setTrackMode(TrackCursors);
        // Choosing the Cursors tool resets the cursor mode to Float.
        chooseCursorMode(0);
        break;
    case 2:
        setTrackMode(TrackPan);
        emptyLine();
        break;
    case 3:
        setTrackMode(TrackZoom);
        emptyLine();
        break;
    case 4:
        widenAxes();
        emptyLine();
        break;
    }
    // One replot per tool choice, after the hooks and axis changes.
    m_graph->replot();
}

void RaceChartFrame::chooseCursorMode(int index)
{
    if (!m_cboCursors || index < 0 || index > 1)
        return;
    m_cboCursors->setCurrentIndex(index);
    // placeCursors receives 0 for Float and 1 for Snap.
    placeCursors(index);
    m_graph->replot();
}

void RaceChartFrame::mousePressed(QMouseEvent* event)
{
    if (m_trackMode != TrackCursors || event->button() != Qt::LeftButton)
        return;
    // The nearest shown cursor follows the mouse.
    m_dragged = nullptr;
    // The first shown cursor is taken, then any strictly nearer one, so on a tie the earlier
    // cursor wins.
    double nearest = 0;
    for (ChartCursor* cursor : cursors()) {
        if (!cursor->shown())
            continue;
        const double d = cursor->pixelDistance(event->position());
        if (!m_dragged || d < nearest) {
            m_dragged = cursor;
            nearest = d;
        }
    }
    if (m_dragged) {
        // The chosen cursor jumps to the press point at once, before any move.
        m_dragged->moveToPixel(event->position());
        m_graph->replot();
    }
}

void RaceChartFrame::mouseMoved(QMouseEvent* event)
{
    // A cursor moves only while the left button is held; release clears m_dragged.
    if (!m_dragged || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragged->moveToPixel(event->position());
    m_graph->replot();
}
