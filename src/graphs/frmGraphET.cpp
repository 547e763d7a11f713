/*
 * The performance-factor window: PfChart m_chart does the computing, and this class copies values
 * between the widgets and m_chart and mirrors m_chart's plots into QCustomPlot. Choosing a race
 * log calls build, choosing a run calls draw, and "Graph" calls recompute with the text of txtPF.
 * "Set PF" writes that text into the race log. showOutcome and graphButton share m_linesOutOfView,
 * so a left click after lines were drawn outside the view fits the axes even in zoom mode.
 */
#include "frmGraphET.h"

#include "platform/MessageBox.h"
#include "racelog/frmKeyFilter.h"
#include "shared/PlacementKeys.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <qcustomplot.h>

frmGraphET::frmGraphET(RaceLogList& raceLogs, QWidget* parent)
    : RaceChartFrame(raceLogs, "frmGraphET", QStringLiteral(" Performance Factor"),
                     screenSettingsKey(QStringLiteral("frmGraphET")), false, parent)
{
    m_txtPF = new QLineEdit(this);
    m_txtPF->setObjectName("txtPF");
    m_txtPF->setMaximumWidth(m_txtPF->fontMetrics().horizontalAdvance("-000.0000") + 12);
    // Digits, "." and "-" only; the whole text selected when the field gets the focus.
    KeyFilter::install(m_txtPF, KeyFilter::signedDecimal());
    m_cmdGraph = new QPushButton(QStringLiteral("&Graph"), this);
    m_cmdGraph->setObjectName("cmdGraph");
    m_cboRun = new QComboBox(this);
    m_cboRun->setObjectName("cboRun");
    // "All" is the only item until a race log is chosen; raceLogChosen replaces it with
    // m_chart.runItems.
    m_cboRun->addItem(QStringLiteral("All"));
    m_cboRun->setCurrentIndex(-1);
    m_cboRun->setPlaceholderText(QStringLiteral("Run")); // the run list the notes speak of
    m_cboRun->setMinimumContentsLength(4);
    m_cmdSet = new QPushButton(QStringLiteral("Set &PF"), this);
    m_cmdSet->setObjectName("cmdSet");
    addControl(m_txtPF);
    addControl(m_cmdGraph);
    addControl(m_cboRun);
    addStretch();
    addControl(m_cmdSet);
    connect(m_cboRun, &QComboBox::activated, this, &frmGraphET::chooseRun);
    connect(m_cmdGraph, &QPushButton::clicked, this, &frmGraphET::recompute);
    connect(m_cmdSet, &QPushButton::clicked, this, &frmGraphET::setPF);
    connect(graph(), &QCustomPlot::mousePress, this,
            [this](QMouseEvent* e) { graphButton(e->button()); });

    graph()->xAxis->setLabel(QStringLiteral("AA"));
    graph()->yAxis->setLabel(QStringLiteral("ET"));
}

void frmGraphET::loaded()
{
    // Which note shows depends only on whether any race log is open.
    setNote(raceLogEntries().empty() ? kPfNoRaceLogNote : kPfChooseRaceLogNote);
    graph()->replot();
}

void frmGraphET::raceLogChosen()
{
    OpenRaceLog* log = chosenRaceLog();
    if (!log)
        return;
    const PfOutcome outcome = m_chart.build(log->raceLogModel());
    // txtPF and the run list come from m_chart after build; index -1 leaves no run shown as
    // chosen.
    m_txtPF->setText(m_chart.txtPF);
    m_cboRun->clear();
    m_cboRun->addItems(m_chart.runItems);
    m_cboRun->setCurrentIndex(-1);
    showPlots();
    showOutcome(outcome);
}

void frmGraphET::chooseRun(int index)
{
    // Setting the index again keeps the box in step for direct calls; -1 clears the choice and
    // draws nothing.
    m_cboRun->setCurrentIndex(index);
    if (index < 0)
        return;
    const PfOutcome outcome = m_chart.draw(index);
    showPlots();
    showOutcome(outcome);
}

void frmGraphET::recompute()
{
    m_cmdGraph->setEnabled(false);
    // The field's text goes into m_chart before recompute, and m_chart's text is written back
    // afterwards.
    m_chart.txtPF = m_txtPF->text();
    const PfOutcome outcome = m_chart.recompute();
    m_txtPF->setText(m_chart.txtPF);
    m_cboRun->setCurrentIndex(-1);
    m_cmdGraph->setEnabled(true);
    showOutcome(outcome);
}

void frmGraphET::setPF()
{
    setRaceLogPF(raceLogs(), chosenRef(), m_txtPF->text());
}

void frmGraphET::graphButton(Qt::MouseButton button)
{
    // A left click fits the axes unless zoom mode is already on and every line is in view, then
    // clears the click note and turns on zoom.
    if (button == Qt::LeftButton) {
        // Lines drawn since a zoom may lie outside it: the click the note asks for fits them.
        if (trackMode() != TrackZoom || m_linesOutOfView)
            rescaleAxes();
        m_linesOutOfView = false;
        if (note() == kPfClickNote)
            setNote(QString());
        setTrackMode(TrackZoom);
    } else if (button == Qt::RightButton) {
        // A right click widens the axes and turns tracking off.
        widenAxes();
        setTrackMode(TrackNone);
    }
    graph()->replot();
}

void frmGraphET::showPlots()
{
    QCustomPlot* g = graph();
    const auto& plots = m_chart.plots();
    // Graphs are removed from the end or added until their count matches m_chart's plots, so graph
    // i always shows plot i.
    while (g->graphCount() > int(plots.size()))
        g->removeGraph(g->graphCount() - 1);
    while (g->graphCount() < int(plots.size()))
        g->addGraph();
    for (size_t i = 0; i < plots.size(); ++i) {
        QCPGraph* plot = g->graph(int(i));
        const PlotColor c = plots[i].color;
        plot->setPen(QPen(QColor(c.red, c.green, c.blue), 1.5));
        setPlotPoints(plot, plots[i].points);
    }
}

bool frmGraphET::linesInView() const
{
    const QCPRange x = graph()->xAxis->range();
    const QCPRange y = graph()->yAxis->range();
    // Returns false as soon as one point lies outside either range; with no plots it returns true.
    for (const PfChart::Plot& plot : m_chart.plots())
        for (const QPointF& p : plot.points)
            if (!x.contains(p.x()) || !y.contains(p.y()))
                return false;
    return true;
}

void frmGraphET::showOutcome(const PfOutcome& outcome)
{
    // Lines already in view need no click.
    m_linesOutOfView = outcome.note == kPfClickNote && !linesInView();
    setNote(outcome.note == kPfClickNote && !m_linesOutOfView ? QString() : outcome.note);
    graph()->replot();
    // The box comes after replot, so the graph is already redrawn while the box waits.
    if (!outcome.message.isEmpty())
        MsgBox(outcome.message, vbOKOnly + vbInformation);
}

frmGraphET* openPfChart(RaceLogList& raceLogs, QMdiArea* area)
{
    return openChartWindow<frmGraphET>("frmGraphET", raceLogs, area);
}
