#pragma once
// The performance-factor graph " Performance Factor": each run of a race log as a line through
// (AA, ET) with the slope the factor gives; "Set PF" writes the factor into the race log.
#include "PfChart.h"
#include "RaceChartFrame.h"

class QLineEdit;
class QPushButton;

class frmGraphET : public RaceChartFrame {
    Q_OBJECT
public:
    explicit frmGraphET(RaceLogList& raceLogs, QWidget* parent = nullptr);

    QComboBox* cboRun() const { return m_cboRun; }
    QLineEdit* txtPF() const { return m_txtPF; }
    QPushButton* cmdSet() const { return m_cmdSet; }
    QPushButton* cmdGraph() const { return m_cmdGraph; }
    const PfChart& chart() const { return m_chart; }

    // The run list's choice, "Graph", "Set PF", and a mouse button on the graph.
    void chooseRun(int index);
    void recompute();
    void setPF();
    void graphButton(Qt::MouseButton button);

protected:
    void raceLogChosen() override;
    void loaded() override;

private:
    void showOutcome(const PfOutcome& outcome);
    void showPlots();
    bool linesInView() const;
    QComboBox* m_cboRun;
    QLineEdit* m_txtPF;
    QPushButton* m_cmdGraph;
    QPushButton* m_cmdSet;
    PfChart m_chart;
    bool m_linesOutOfView = false; // drawn since the view was last fitted, and not all in it
};

frmGraphET* openPfChart(RaceLogList& raceLogs, QMdiArea* area);
