#pragma once
// The run chart "Run / Weather Information": a column of a race log's runs per chart choice,
// each quantity on a Y axis of its own, one cursor to read a value.
#include "RaceChartFrame.h"
#include "RunChart.h"

class QLabel;

class frmGraph : public RaceChartFrame {
    Q_OBJECT
public:
    explicit frmGraph(RaceLogList& raceLogs, QWidget* parent = nullptr);

    QComboBox* cboChart() const { return m_cboChart; }
    QLabel* lblCursor() const { return m_lblCursor; }
    ChartCursor* cursor() const { return m_cursor; }
    const RunChartData& data() const { return m_data; }

    // A chart entry chosen (position in cboChart).
    void chooseChart(int index);

protected:
    void raceLogChosen() override;
    void showCursors(bool shown) override;
    void placeCursors(int snapMode) override;
    std::vector<ChartCursor*> cursors() const override { return {m_cursor}; }

private:
    void showPlot(int plot);
    QComboBox* m_cboChart;
    QLabel* m_lblCursor;
    ChartCursor* m_cursor;
    QList<QCPAxis*> m_yAxes;
    RunChartData m_data;
};

// The run chart's single window, created when missing, shown in the area.
frmGraph* openRunChart(RaceLogList& raceLogs, QMdiArea* area);
