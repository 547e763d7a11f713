/*
 * Holds the performance-factor graph's data in PfChart. build reads a race log's runs into a table
 * of ET, AA, ratio and state. draw turns one run, or all of them, into three-point lines, adding
 * each as a coloured plot. recompute applies a changed factor to the table without touching the
 * plots. Each step returns a PfOutcome, which the window shows as a message box and a note.
 * runRatio and runLine hold the arithmetic.
 */
#include "PfChart.h"

#include "racelog/Prediction.h"
#include "shared/TextRules.h"

#include <algorithm>
#include <cmath>

const std::array<PlotColor, 7>& plotColors()
{
    // addLine takes colours in this order and starts again at white after the seventh plot.
    static const std::array<PlotColor, 7> colors{{{255, 255, 255},
                                                  {0, 255, 0},
                                                  {255, 0, 0},
                                                  {255, 255, 0},
                                                  {0, 0, 255},
                                                  {0, 255, 255},
                                                  {255, 0, 255}}};
    return colors;
}

std::optional<double> runRatio(double ET, double AA, double PF)
{
    const double R = kReferenceAltitude;
    // Example: PF 1 gives k = 8.5e-6 - 8.5e-7 = 7.65e-6; PF 10 makes k zero.
    const double k = 8.5E-06 - PF * 8.5E-07;
    const double C = ET + k * ((R - AA + 1.0) * ET);
    const double d = C - ET;
    // d is zero when ET is 0, when k is 0 (PF 10) or when AA is exactly 1 ft above R, and then no
    // ratio exists.
    if (!std::isfinite(C) || d == 0.0 || !std::isfinite(d))
        return std::nullopt;
    // Example: ET 10, AA 1000, PF 0 gives d = 8.5e-6 × (0 - 1000 + 1) × 10 = -0.084915 and r =
    // -1000 / -0.084915 ≈ 11776.5.
    const double r = (R - AA) / d;
    if (!std::isfinite(r))
        return std::nullopt;
    return r;
}

std::optional<std::array<QPointF, 3>> runLine(double ET, double AA, double ratio)
{
    if (ratio == 0.0 || !std::isfinite(ratio))
        return std::nullopt;
    // Each end lies 250 ft from AA with ET changed by 250 / ratio. With ratio 11776.5 that is
    // about ±0.0212 s, the higher altitude listed first.
    const std::array<QPointF, 3> line{QPointF(AA + 250.0, (ET * ratio + 250.0) / ratio),
                                      QPointF(AA, ET),
                                      QPointF(AA - 250.0, (ET * ratio - 250.0) / ratio)};
    for (const QPointF& p : line)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return std::nullopt;
    return line;
}

namespace {
QString skippedNote(const QString& what, int runs)
{
    return QStringLiteral("Nothing drawn: ") + what
           + (runs == 0 ? QStringLiteral(" has no runs.")
                        : QStringLiteral(" has no run with both an ET and an AA."));
}
} // namespace

PfOutcome PfChart::build(const RaceLogModel& log)
{
    PfOutcome outcome;
    // The plots are emptied but kept, so each keeps its place and colour until draw(0) clears
    // them.
    for (Plot& plot : m_plots)
        plot.points.clear();
    m_runs.clear();
    // Row 0 is not a run. Example: Rows() 4 gives the list "All", "1", "2", "3" and three table
    // entries.
    runItems = QStringList{QStringLiteral("All")};

    // Factor text that is not a number becomes "0.00", so the factor is then 0.
    txtPF = IsNumeric(log.txtPF) ? log.txtPF : QStringLiteral("0.00");
    performanceFactor = Val(txtPF);

    const qint32 rows = log.Rows();
    m_runs.reserve(size_t(std::max(0, rows - 1)));
    for (qint32 n = 1; n < rows; ++n)
        runItems.append(QString::number(n));
    bool anyDrawable = false;
    for (qint32 n = 1; n < rows; ++n) {
        RunEntry run;
        // Numbers beyond a double count as missing, like text.
        double ET = 0, AA = 0;
        if (takeNumber(referenceRunET(log, n), ET) != Take::Ok) {
            run.state = Run::NoET;
        } else if (takeNumber(log.TextMatrix(n, LogCol::AA), AA) != Take::Ok) {
            run.ET = ET;
            run.state = Run::NoAA;
        } else {
            run.ET = ET;
            run.AA = AA;
            const auto r = runRatio(run.ET, run.AA, performanceFactor);
            if (!r) {
                // One message for all the runs that have no ratio; the others are still drawn.
                outcome.message = kPfBuildFailed;
                run.state = Run::NoRatio;
            } else {
                run.ratio = *r;
                // A ratio of 0 cannot be drawn, because runLine rejects it, so such a run counts
                // as NoRatio.
                run.state = *r == 0.0 ? Run::NoRatio : Run::Drawable;
            }
        }
        anyDrawable = anyDrawable || run.state == Run::Drawable;
        m_runs.push_back(run);
    }
    // A message takes precedence: a note is set only when no run failed.
    if (!anyDrawable && outcome.message.isEmpty())
        outcome.note = skippedNote(QStringLiteral("this race log"), rows - 1);
    else if (outcome.message.isEmpty())
        outcome.note = kPfChooseRunNote;
    return outcome;
}

void PfChart::addLine(const std::array<QPointF, 3>& line)
{
    // The colour depends on the plot count: the eighth line is white again.
    const PlotColor color = plotColors()[m_plots.size() % plotColors().size()];
    m_plots.push_back({color, {line.begin(), line.end()}});
}

PfOutcome PfChart::draw(int entry)
{
    PfOutcome outcome;
    if (entry < 0)
        return outcome;
    // "All" clears the plots entirely and redraws every run that has both ET and AA.
    if (entry == 0) {
        if (m_runs.empty())
            return {kPfDrawFailed, QString()};
        m_plots.clear();
        for (const RunEntry& run : m_runs) {
            // NoRatio runs are still tried; their ratio of 0 makes runLine fail, which sets the
            // draw-failed message.
            if (run.state == Run::NoET || run.state == Run::NoAA)
                continue;
            const auto line = runLine(run.ET, run.AA, run.ratio);
            if (!line) {
                outcome.message = kPfDrawFailed;
                continue;
            }
            addLine(*line);
        }
        if (m_plots.empty() && outcome.message.isEmpty())
            outcome.note = skippedNote(QStringLiteral("this race log"), int(m_runs.size()));
        else if (!m_plots.empty())
            outcome.note = kPfClickNote;
        return outcome;
    }
    // Entry m reads m_runs[m - 1], so an entry beyond the run count fails.
    if (size_t(entry) > m_runs.size())
        return {kPfDrawFailed, QString()};
    const RunEntry& run = m_runs[size_t(entry - 1)];
    const QString name = QStringLiteral("run ") + QString::number(entry);
    if (run.state == Run::NoET)
        return {QString(),
                QStringLiteral("Nothing drawn: ") + name + QStringLiteral(" has no ET.")};
    if (run.state == Run::NoAA)
        return {QString(),
                QStringLiteral("Nothing drawn: ") + name + QStringLiteral(" has no AA.")};
    const auto line = runLine(run.ET, run.AA, run.ratio);
    if (!line)
        return {kPfDrawFailed, QString()};
    // Choosing a single run adds its line without clearing the others, so lines accumulate.
    addLine(*line);
    outcome.note = kPfClickNote;
    return outcome;
}

PfOutcome PfChart::recompute()
{
    if (!IsNumeric(txtPF))
        txtPF = QStringLiteral("0.00");
    performanceFactor = Val(txtPF);
    if (m_runs.empty())
        return {kPfRecomputeFailed, QString()};
    PfOutcome outcome;
    for (RunEntry& run : m_runs) {
        if (run.state == Run::NoET || run.state == Run::NoAA)
            continue;
        const auto r = runRatio(run.ET, run.AA, performanceFactor);
        if (!r) {
            outcome.message = kPfRecomputeFailed;
            // The ratio is reset to 0, so a later draw of this run fails instead of using the old
            // ratio.
            run.ratio = 0;
            run.state = Run::NoRatio;
            continue;
        }
        run.ratio = *r;
        run.state = *r == 0.0 ? Run::NoRatio : Run::Drawable;
    }
    // The lines drawn keep the old factor until a run is chosen again.
    const bool drawable = std::any_of(m_runs.begin(), m_runs.end(), [](const RunEntry& run) {
        return run.state == Run::Drawable;
    });
    if (outcome.message.isEmpty())
        outcome.note = drawable ? kPfChooseRunNote
                                : skippedNote(QStringLiteral("this race log"), int(m_runs.size()));
    return outcome;
}

bool setRaceLogPF(const RaceLogList& raceLogs, const RaceLogRef& ref, const QString& txtPF)
{
    OpenRaceLog* log = raceLogs.find(ref);
    // The PF text is stored only when the log is still open and the text is numeric.
    if (!log || !IsNumeric(txtPF))
        return false;
    log->setTxtPF(txtPF);
    return true;
}
