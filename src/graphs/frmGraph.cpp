/*
 * The run chart window, with one QCustomPlot graph per run quantity, each drawn on the Y axis
 * runChartAxisOfPlot names. Choosing a chart entry reads one column of the chosen race log into
 * m_data, then showPlot copies it to its graph and refits the axes. Choosing another race log can
 * clear everything. The one cursor reads a y value into lblCursor. m_yAxes index i matches
 * runChartYAxes()[i], and both axes and plots take their colour from kPlotColors by index. That
 * list has 13 colours, so neither count may exceed 13.
 */
#include "frmGraph.h"

#include "ChartCursor.h"
#include "platform/MessageBox.h"
#include "shared/PlacementKeys.h"

#include <QComboBox>
#include <QLabel>
#include <qcustomplot.h>

namespace {
// One colour per plot, as the quantities are listed.
const QColor kPlotColors[] = {{255, 255, 255}, {0, 255, 0},     {255, 80, 80},   {255, 255, 0},
                              {80, 160, 255},  {0, 255, 255},   {255, 0, 255},   {255, 160, 0},
                              {160, 255, 160}, {200, 160, 255}, {255, 200, 200}, {160, 200, 255},
                              {255, 120, 0}};
} // namespace

frmGraph::frmGraph(RaceLogList& raceLogs, QWidget* parent)
    : RaceChartFrame(raceLogs, "frmGraph", QStringLiteral("Run / Weather Information"),
                     screenSettingsKey(QStringLiteral("frmGraph")), true, parent)
{
    m_cboChart = new QComboBox(this);
    m_cboChart->setObjectName("cboChart");
    for (const RunChartEntry& entry : runChartEntries())
        m_cboChart->addItem(entry.entry);
    // Starts with no entry shown as chosen.
    m_cboChart->setCurrentIndex(-1);
    m_lblCursor = new QLabel(this);
    m_lblCursor->setObjectName("lblCursor");
    m_lblCursor->setMinimumWidth(m_lblCursor->fontMetrics().horizontalAdvance("-00000.0000"));
    addControl(m_cboChart);
    addControl(cboGraph());
    addControl(cboCursors());
    addControl(m_lblCursor);
    addStretch();
    // QComboBox::activated is emitted on every user choice, even of the entry already shown, so
    // choosing it again reads the column again.
    connect(m_cboChart, &QComboBox::activated, this, &frmGraph::chooseChart);

    QCustomPlot* g = graph();
    g->xAxis->setLabel(QStringLiteral("Time"));
    // The graph's own yAxis is index 0; every further axis is added on the left of the same axis
    // rect.
    m_yAxes.append(g->yAxis);
    for (int i = 1; i < runChartYAxes().size(); ++i)
        m_yAxes.append(g->axisRect()->addAxis(QCPAxis::atLeft));
    for (int i = 0; i < m_yAxes.size(); ++i) {
        QCPAxis* axis = m_yAxes[i];
        axis->setObjectName(runChartYAxes()[i]);
        axis->setLabel(runChartYAxes()[i]);
        axis->setBasePen(g->xAxis->basePen());
        axis->setTickPen(g->xAxis->tickPen());
        axis->setSubTickPen(g->xAxis->subTickPen());
        axis->setTickLabelColor(kPlotColors[i]);
        axis->setLabelColor(kPlotColors[i]);
        axis->grid()->setPen(g->yAxis->grid()->pen());
        axis->grid()->setZeroLinePen(g->yAxis->grid()->pen());
        // Only axis 0 is shown at first; showPlot reveals the others as their plots get points.
        axis->grid()->setVisible(i == 0);
        axis->setVisible(i == 0);
    }
    for (int p = 0; p < runChartPlots().size(); ++p) {
        QCPGraph* plot = g->addGraph(g->xAxis, m_yAxes[runChartAxisOfPlot(p)]);
        plot->setName(runChartPlots()[p]);
        plot->setPen(QPen(kPlotColors[p], 1.5));
        plot->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
    }
    // The cursor starts on the x axis and axis 0; placeCursors later binds it to the axis of the
    // current entry.
    m_cursor = new ChartCursor(g, QStringLiteral("cursor"), QColor(255, 255, 255));
    m_cursor->setAxes(g->xAxis, g->yAxis);
    connect(m_cursor, &ChartCursor::moved, this,
            [this] { m_lblCursor->setText(runChartCursorText(m_cursor->yPosition())); });
}

void frmGraph::raceLogChosen()
{
    const int answer =
        MsgBox(kGraphClearQuestion, vbYesNo + vbQuestion + vbDefaultButton1, kGraphClearTitle);
    // Any answer but Yes leaves the runs and plots as they are.
    if (answer != vbYes)
        return;
    // Empties m_data and every graph, and hides every axis but 0; the newly chosen log is only
    // read when a chart entry is chosen.
    m_data.clearRuns();
    for (int p = 0; p < graph()->graphCount(); ++p)
        graph()->graph(p)->data()->clear();
    for (int a = 1; a < m_yAxes.size(); ++a)
        m_yAxes[a]->setVisible(false);
    setNote(QString());
    graph()->replot();
}

void frmGraph::chooseChart(int index)
{
    if (index < 0 || size_t(index) >= runChartEntries().size())
        return;
    // Keeps the combo box in step when this is called directly instead of from the signal.
    m_cboChart->setCurrentIndex(index);
    // With no race log chosen, the entry is selected but nothing is read.
    if (cboRaceLogs()->currentIndex() < 0)
        return;
    OpenRaceLog* log = chosenRaceLog();
    if (!log)
        return;
    const RunChartEntry& entry = runChartEntries()[size_t(index)];
    const RunColumn read = readRunColumn(log->raceLogModel(), entry.column);
    // Appends to that plot's data, so each choice adds to what earlier choices drew.
    m_data.append(entry.plot, read.values);
    showPlot(entry.plot);
    setNote(runChartNote(read, index));
    graph()->replot();
    // The box comes after replot, so the graph already shows what was read while the box waits for
    // the user.
    if (read.failed)
        MsgBox(kRunChartFailed, vbOKOnly + vbCritical);
}

void frmGraph::showPlot(int plot)
{
    QCPGraph* g = graph()->graph(plot);
    const auto& points = m_data.points(plot);
    // Replaces the graph's points with all that m_data holds for this plot.
    setPlotPoints(g, points);
    // An axis is shown while a plot on it holds points; "ft60" always.
    for (int a = 1; a < m_yAxes.size(); ++a) {
        bool used = false;
        for (int p = 0; p < graph()->graphCount(); ++p)
            used = used
                   || (graph()->graph(p)->valueAxis() == m_yAxes[a]
                       && !graph()->graph(p)->data()->isEmpty());
        m_yAxes[a]->setVisible(used);
    }
    // The x range only grows: if the shown range is 0..10 and the new keys span 5..20, it becomes
    // 0..20.
    if (!points.empty()) {
        bool found = false;
        const QCPRange keyRange = g->getKeyRange(found);
        if (found) {
            QCPRange shown = graph()->xAxis->range();
            shown.expand(keyRange);
            graph()->xAxis->setRange(shown);
        }
        // Fits this plot's value axis to its points inside the visible key range, not only
        // enlarging, so the axis can shrink.
        g->rescaleValueAxis(false, true);
    }
}

void frmGraph::showCursors(bool shown)
{
    m_cursor->setVisible(shown);
}

void frmGraph::placeCursors(int snapMode)
{
    m_cursor->setSnapMode(snapMode);
    // The cursor moves to the Y axis of the current chart entry, to the centre of both visible
    // ranges, and is shown.
    QCPAxis* y = m_yAxes[runChartCursorAxis(m_cboChart->currentIndex())];
    m_cursor->setAxes(graph()->xAxis, y);
    m_cursor->moveTo(graph()->xAxis->range().center(), y->range().center());
    m_cursor->setVisible(true);
}

frmGraph* openRunChart(RaceLogList& raceLogs, QMdiArea* area)
{
    return openChartWindow<frmGraph>("frmGraph", raceLogs, area);
}
