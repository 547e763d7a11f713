/*
 * Turns a race log's runs into the points of the throttle-stop ratio graph and keeps the
 * two-cursor ratio read-out. buildTsrPoints reads the performance factor once, passes each run's
 * ET and AA through seaLevelET, and files the point (sea-level ET, Timer 2) under its lane.
 * TsrRatio keeps its caption, value, labels and cursor points between calls. cursorsMoved must run
 * before ratioText can return a ratio. setRaceLogTSR writes that caption text into the chosen race
 * log.
 */
#include "TsrChart.h"

#include "racelog/Prediction.h"
#include "shared/TextRules.h"

#include <cmath>

std::optional<double> seaLevelET(double ET, double AA, double PF)
{
    // Worked example: PF 2 gives k = 8.5E-06 - 1.7E-06 = 6.8E-06; with ET 10 and AA 0.9, x = 10 +
    // 6.8E-06 * (0.1 * 10) = 10.0000068.
    const double k = 8.5E-06 - PF * 8.5E-07;
    const double x = ET + k * ((1.0 - AA) * ET);
    // A very large PF or input can push k or x to infinity or NaN; that run is then reported as
    // skipped instead of drawn.
    if (!std::isfinite(k) || !std::isfinite(x))
        return std::nullopt;
    return x;
}

TsrPoints buildTsrPoints(const RaceLogModel& log)
{
    TsrPoints points;
    const auto PF = numericValue(log.txtPF);
    if (!PF || !std::isfinite(*PF)) {
        points.note = QStringLiteral(
            "Nothing drawn: the performance factor of this race log is not a number.");
        return points;
    }
    // Row 0 is never read, since runs start at row 1, so rows <= 1 means the log has no runs.
    const qint32 rows = log.Rows();
    for (qint32 r = 1; r < rows; ++r) {
        // Numbers beyond a double count as missing, like text.
        double ET = 0, AA = 0, T2 = 0;
        // The && stops at the first column that is not a number, so later columns of that row are
        // not read.
        const bool complete = takeNumber(referenceRunET(log, r), ET) == Take::Ok
                              && takeNumber(log.TextMatrix(r, LogCol::AA), AA) == Take::Ok
                              && takeNumber(log.TextMatrix(r, LogCol::Timer2), T2) == Take::Ok;
        const auto x = complete ? seaLevelET(ET, AA, *PF) : std::nullopt;
        if (!x) {
            // Stores the row index r, not a run count.
            points.skippedRuns.push_back(r);
            continue;
        }
        // Only the exact text "Right" is the right lane.
        auto& lane =
            log.cellText(r, LogCol::Lane) == QLatin1String("Right") ? points.right : points.left;
        lane.emplace_back(*x, T2);
    }
    // A note is set only when both lanes are empty; when some runs are skipped but others are
    // drawn, the note stays empty.
    if (points.left.empty() && points.right.empty())
        points.note =
            rows <= 1
                ? QStringLiteral("Nothing drawn: this race log has no runs.")
                : QStringLiteral(
                    "Nothing drawn: no run of this race log has an ET, an AA and a Timer 2 value.");
    return points;
}

void TsrRatio::reset()
{
    m_caption = kCaption;
    m_value = 0;
}

// If any of the four positions fails toSingle, nothing changes: labels, line and caption keep
// their last values.
void TsrRatio::cursorsMoved(double x1, double y1, double x2, double y2)
{
    const auto fx1 = toSingle(x1), fy1 = toSingle(y1), fx2 = toSingle(x2), fy2 = toSingle(y2);
    if (!fx1 || !fy1 || !fx2 || !fy2)
        return;
    m_points = {QPointF(*fx1, *fy1), QPointF(*fx2, *fy2)};
    const QString pattern = QStringLiteral("0.0000");
    m_labels[0] = formatNumber(*fy1, pattern) + QStringLiteral(",  ") + formatNumber(*fx1, pattern);
    m_labels[1] = formatNumber(*fy2, pattern) + QStringLiteral(",  ") + formatNumber(*fx2, pattern);
    // When both y values are equal, m_value is not recomputed, and the caption below is rebuilt
    // from the stored value.
    if (*fy1 != *fy2) {
        // Cursors one above the other have no ratio: the caption keeps the last one.
        if (*fx1 == *fx2)
            return;
        // Example: cursors at (2, 5) and (1, 3) give (5 - 3) / (2 - 1) * 0.01 = 0.02.
        const float ratio = (*fy1 - *fy2) / (*fx1 - *fx2) * 0.01f;
        if (!std::isfinite(ratio))
            return;
        m_value = ratio;
    }
    // kCaption.left(19) is the whole caption, so ": " fills indices 19 and 20 and the number
    // starts at 21. The caption shows the absolute value, while m_value keeps its sign.
    m_caption = kCaption.left(19) + QStringLiteral(": ")
                + formatNumber(std::fabs(double(m_value)), QStringLiteral("0.000000"));
}

std::optional<QString> TsrRatio::ratioText() const
{
    // mid(20) starts at the space after the colon, and trimmed drops it. After reset the caption
    // has no characters past index 19.
    const QString text = m_caption.mid(20).trimmed();
    if (!IsNumeric(text))
        return std::nullopt;
    return text;
}

bool setRaceLogTSR(const RaceLogList& raceLogs, const RaceLogRef& ref, const TsrRatio& ratio)
{
    OpenRaceLog* log = raceLogs.find(ref);
    const auto text = ratio.ratioText();
    // On false the race log is left unchanged.
    if (!log || !text)
        return false;
    log->setTxtTSR(*text);
    return true;
}
