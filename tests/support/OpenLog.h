#pragma once
// An open race log as the race-log charts see it, without its window: it holds a slot of
// RaceLogs while open. Tests and benchmarks chart through it.
#include "live/Globals.h"
#include "racelog/OpenRaceLog.h"

namespace fixture {

// A race log window as the charts see it: in a slot of RaceLogs while open.
class OpenLog : public RaceLogWindow, public OpenRaceLog {
public:
    explicit OpenLog(CirrodynState& state, RaceLogModel model = {})
        : log(std::move(model)), m_state(state)
    {
        open();
    }
    ~OpenLog() override { close(); }
    void open() { log.iIndex = qint16(m_state.raceLogs.takeRaceLogSlot(this)); }
    void close() { m_state.raceLogs.releaseRaceLogSlot(this); }

    int iIndex() const override { return log.iIndex; }
    void setTxtAA(const QString& text) override { log.txtAA = text; }
    void setTxtVP(const QString& text) override { log.txtVP = text; }
    void updatePredictions() override {}
    QString sPagerMessage() const override { return log.sPagerMessage; }
    int chkPagerPredictions() const override { return 0; }
    QString txtPageIdentifier() const override { return log.txtPageIdentifier; }

    const RaceLogModel& raceLogModel() const override { return log; }
    void setTxtPF(const QString& text) override { log.txtPF = text; }
    void setTxtTSR(const QString& text) override { log.txtTSR = text; }

    RaceLogModel log;

private:
    CirrodynState& m_state;
};

} // namespace fixture
