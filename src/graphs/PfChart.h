#pragma once
// The performance-factor graph: each run of a race log as a short line through (AA, ET) whose
// slope is the change of ET per foot of altitude that the performance factor gives.
#include "racelog/OpenRaceLog.h"
#include "racelog/RaceLogs.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

struct PlotColor {
    int red, green, blue;
};
// White, green, red, yellow, blue, cyan, magenta.
const std::array<PlotColor, 7>& plotColors();

// The altitude the ratio corrects to, in feet.
constexpr double kReferenceAltitude = 0.0;

// The run's ratio r: the altitude change, in feet, that moves its corrected ET by one second.
// nullopt when it cannot be computed (the corrected ET equals the ET, or beyond a double).
std::optional<double> runRatio(double ET, double AA, double PF);
// The three points of a run's line, 250 ft to each side of (AA, ET); nullopt for a ratio of 0.
std::optional<std::array<QPointF, 3>> runLine(double ET, double AA, double ratio);

inline const QString kPfBuildFailed = QStringLiteral("Error detected in data retrieve!");
inline const QString kPfDrawFailed = QStringLiteral("Error detected in slope calculation!");
inline const QString kPfRecomputeFailed = QStringLiteral("Error detected in graph option!");

// What the chart says until its lines are in view: nothing is drawn before a run is chosen, and
// the view is fitted to the lines only by a click on the chart.
inline const QString kPfChooseRaceLogNote = QStringLiteral("Choose a race log in the first list.");
inline const QString kPfNoRaceLogNote =
    QStringLiteral("No race log was open when the chart opened: open one, then this chart again.");
inline const QString kPfChooseRunNote =
    QStringLiteral("Choose All or a run in the run list to draw the lines.");
inline const QString kPfClickNote =
    QStringLiteral("The lines are drawn: click the chart to fit the view to them.");

// One step's outcome: the message box to show (empty: none) and the chart's note (empty: none).
struct PfOutcome {
    QString message;
    QString note;
};

class PfChart {
public:
    enum class Run { Drawable, NoET, NoAA, NoRatio };
    struct RunEntry {
        double ET = 0, AA = 0, ratio = 0;
        Run state = Run::NoET;
    };
    struct Plot {
        PlotColor color;
        std::vector<QPointF> points; // empty once a new race log was chosen
    };

    // A race log chosen: the window's factor text from the race log's, the run list, the run
    // table. Nothing is drawn; the plots keep their places, emptied.
    PfOutcome build(const RaceLogModel& log);
    // An entry of the run list chosen: 0 "All", m run m.
    PfOutcome draw(int entry);
    // "Graph": the factor from the window's field (not a number becomes "0.00") and the ratios
    // of every run anew; nothing is redrawn.
    PfOutcome recompute();

    QString txtPF; // the window's field
    double performanceFactor = 0;
    QStringList runItems{QStringLiteral("All")};
    const std::vector<RunEntry>& runs() const { return m_runs; }
    const std::vector<Plot>& plots() const { return m_plots; }

private:
    void addLine(const std::array<QPointF, 3>& line);
    std::vector<RunEntry> m_runs;
    std::vector<Plot> m_plots;
};

// "Set PF": the window's field, when it is a number, into the race log behind ref. False when
// the race log has closed since or the field holds no number.
bool setRaceLogPF(const RaceLogList& raceLogs, const RaceLogRef& ref, const QString& txtPF);
