#pragma once
// The throttle-stop ratio graph: sea-level ET against Timer 2 per lane, two cursors, and
// "Set TSR" writing the ratio between them into the race log.
#include "RaceChartFrame.h"
#include "TsrChart.h"

#include <array>

class QLabel;
class QPushButton;
class QCPGraph;

class frmGraphTS : public RaceChartFrame {
    Q_OBJECT
public:
    explicit frmGraphTS(RaceLogList& raceLogs, QWidget* parent = nullptr);

    QPushButton* cmdSet() const { return m_cmdSet; }
    QLabel* lblCursor(int index) const { return m_lblCursor[size_t(index)]; }
    ChartCursor* cursor(int index) const { return m_cursors[size_t(index)]; }
    QCPGraph* plot(const QString& name) const;
    const TsrRatio& ratio() const { return m_ratio; }

    // "Set TSR".
    void setTSR();

protected:
    void raceLogChosen() override;
    void showCursors(bool shown) override;
    void placeCursors(int snapMode) override;
    void emptyLine() override;
    std::vector<ChartCursor*> cursors() const override { return {m_cursors[0], m_cursors[1]}; }

private:
    void cursorMoved();
    QPushButton* m_cmdSet;
    std::array<QLabel*, 2> m_lblCursor;
    std::array<ChartCursor*, 2> m_cursors;
    TsrRatio m_ratio;
};

frmGraphTS* openTsrChart(RaceLogList& raceLogs, QMdiArea* area);
