/*
 * The throttle-stop ratio window: two lanes of scatter points built by buildTsrPoints, plus a
 * "line" plot joining two cursors. Each cursor move passes both cursor positions to TsrRatio
 * m_ratio, then copies its labels, line and caption into the labels, the line plot and the window
 * title. Plots are found by name through plot(), so "left", "right" and "line" must stay the names
 * the constructor gives. "Set TSR" writes the ratio that the caption holds.
 */
#include "frmGraphTS.h"

#include "ChartCursor.h"
#include "shared/PlacementKeys.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <qcustomplot.h>

frmGraphTS::frmGraphTS(RaceLogList& raceLogs, QWidget* parent)
    : RaceChartFrame(raceLogs, "frmGraphTS", TsrRatio::kCaption,
                     screenSettingsKey(QStringLiteral("frmGraphTS")), true, parent)
{
    addControl(cboGraph());
    addControl(cboCursors());
    // One label per cursor, each showing the y and x of that cursor.
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblCursor_%1").arg(i));
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance("000.0000,  000.0000"));
        addControl(label);
        m_lblCursor[size_t(i)] = label;
    }
    addStretch();
    m_cmdSet = new QPushButton(QStringLiteral("Set &TSR"), this);
    m_cmdSet->setObjectName("cmdSet");
    addControl(m_cmdSet);
    connect(m_cmdSet, &QPushButton::clicked, this, &frmGraphTS::setTSR);

    QCustomPlot* g = graph();
    g->xAxis->setLabel(QStringLiteral("SLET"));
    g->yAxis->setLabel(QStringLiteral("TS"));
    // The order matters: legend item 2, removed below, is the third graph added, "line".
    const struct {
        const char* name;
        QColor color;
        bool points;
    } plots[] = {{"left", QColor(0, 255, 0), true},
                 {"right", QColor(255, 255, 0), true},
                 {"line", QColor(255, 255, 255), false}};
    for (const auto& p : plots) {
        QCPGraph* plot = g->addGraph();
        plot->setName(QString::fromLatin1(p.name));
        plot->setPen(QPen(p.color, 1.5));
        // Lane plots are discs without joining lines, while "line" keeps the default line style.
        if (p.points) {
            plot->setLineStyle(QCPGraph::lsNone);
            plot->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, p.color, 6));
        }
    }
    // Which colour is which lane.
    g->legend->setVisible(true);
    g->legend->setBrush(QColor(0, 0, 0));
    g->legend->setTextColor(QColor(200, 200, 200));
    g->legend->setBorderPen(QPen(QColor(90, 90, 90)));
    g->legend->removeItem(2);
    const char* names[] = {"first", "second"};
    const QColor colors[] = {QColor(255, 120, 120), QColor(120, 200, 255)};
    for (int i = 0; i < 2; ++i) {
        m_cursors[size_t(i)] = new ChartCursor(g, QString::fromLatin1(names[i]), colors[i]);
        m_cursors[size_t(i)]->setAxes(g->xAxis, g->yAxis);
        // Keeps the cursors from snapping onto the line drawn between them.
        m_cursors[size_t(i)]->ignoreForSnap(plot("line"));
        connect(m_cursors[size_t(i)], &ChartCursor::moved, this, &frmGraphTS::cursorMoved);
    }
}

QCPGraph* frmGraphTS::plot(const QString& name) const
{
    // Returns the first graph with that name, or nullptr; callers use the result without checking.
    for (int i = 0; i < graph()->graphCount(); ++i)
        if (graph()->graph(i)->name() == name)
            return graph()->graph(i);
    return nullptr;
}

void frmGraphTS::raceLogChosen()
{
    OpenRaceLog* log = chosenRaceLog();
    if (!log)
        return;
    // Every graph is cleared first, including the line.
    for (int i = 0; i < graph()->graphCount(); ++i)
        graph()->graph(i)->data()->clear();
    // The ratio shown belonged to the data just cleared.
    m_ratio.reset();
    // The title falls back to the bare caption, since the ratio was just reset.
    setWindowTitle(m_ratio.caption());
    const TsrPoints points = buildTsrPoints(log->raceLogModel());
    setPlotPoints(plot("left"), points.left);
    setPlotPoints(plot("right"), points.right);
    setNote(points.note);
    chooseGraphTool(0);
}

void frmGraphTS::cursorMoved()
{
    // Both cursors' positions are passed on every move, whichever cursor moved.
    m_ratio.cursorsMoved(m_cursors[0]->xPosition(), m_cursors[0]->yPosition(),
                         m_cursors[1]->xPosition(), m_cursors[1]->yPosition());
    m_lblCursor[0]->setText(m_ratio.labels()[0]);
    m_lblCursor[1]->setText(m_ratio.labels()[1]);
    const auto& line = m_ratio.cursorPoints();
    // The line plot's data becomes exactly the two cursor points.
    setPlotPoints(plot("line"), {line[0], line[1]});
    setWindowTitle(m_ratio.caption());
    graph()->replot();
}

void frmGraphTS::setTSR()
{
    setRaceLogTSR(raceLogs(), chosenRef(), m_ratio);
}

void frmGraphTS::showCursors(bool shown)
{
    for (ChartCursor* c : m_cursors)
        c->setVisible(shown);
}

void frmGraphTS::placeCursors(int snapMode)
{
    // Empties the old line, then sets each cursor's snap mode and axes and moves both cursors to
    // the centre of the visible ranges.
    emptyLine();
    const double x = graph()->xAxis->range().center();
    const double y = graph()->yAxis->range().center();
    for (ChartCursor* c : m_cursors) {
        c->setSnapMode(snapMode);
        c->setAxes(graph()->xAxis, graph()->yAxis);
        c->moveTo(x, y);
    }
}

void frmGraphTS::emptyLine()
{
    plot("line")->data()->clear();
}

frmGraphTS* openTsrChart(RaceLogList& raceLogs, QMdiArea* area)
{
    return openChartWindow<frmGraphTS>("frmGraphTS", raceLogs, area);
}
