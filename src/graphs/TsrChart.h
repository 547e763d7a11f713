#pragma once
// The throttle-stop ratio graph: the runs of a race log as points of sea-level ET against
// Timer 2, one plot per lane, and the ratio read between two cursors.
#include "racelog/OpenRaceLog.h"
#include "racelog/RaceLogs.h"

#include <QPointF>
#include <QString>
#include <array>
#include <vector>

struct TsrPoints {
    std::vector<QPointF> left, right; // (sea-level ET, Timer 2), in run order
    std::vector<int> skippedRuns;     // runs without ET, AA or Timer 2 (or beyond a double)
    QString note;                     // why nothing is drawn; empty when something is
};

// The points of every run that has an ET, an AA and a Timer 2; a run without one is skipped.
// Nothing is drawn when the performance factor is not a number.
TsrPoints buildTsrPoints(const RaceLogModel& log);

// Sea-level ET of a run: ET + k * ((1 - AA) * ET); nullopt beyond a double.
std::optional<double> seaLevelET(double ET, double AA, double PF);

// The cursor read-out and the ratio between the two cursors. The caption carries the ratio
// that "Set TSR" writes.
class TsrRatio {
public:
    static inline const QString kCaption = QStringLiteral("Throttle Stop Ratio");

    // A new build: no ratio, the designed caption.
    void reset();
    // Either cursor moved to these positions (axis units).
    void cursorsMoved(double x1, double y1, double x2, double y2);

    const QString& caption() const { return m_caption; }
    float tsrValue() const { return m_value; }
    const std::array<QString, 2>& labels() const { return m_labels; }
    // The plot "line": the two cursor positions at single precision.
    const std::array<QPointF, 2>& cursorPoints() const { return m_points; }
    // The text "Set TSR" writes: the caption's ratio, when it holds one.
    std::optional<QString> ratioText() const;

private:
    QString m_caption = kCaption;
    float m_value = 0;
    std::array<QString, 2> m_labels;
    std::array<QPointF, 2> m_points;
};

// "Set TSR": writes the caption's ratio into the race log behind ref. False when the race log
// has closed since or the caption holds no ratio.
bool setRaceLogTSR(const RaceLogList& raceLogs, const RaceLogRef& ref, const TsrRatio& ratio);
