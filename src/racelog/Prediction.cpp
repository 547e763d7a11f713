/*
 * Turns the texts of a race log into prediction lines and puts them on the log. computePrediction
 * reads the reference run's row, the air fields and the performance fields, builds the ET piece,
 * then extends that same line with the throttle stop and vapour pressure pieces. updatePredictions
 * publishes each line in turn and reports a failure through a message box.
 */
#include "Prediction.h"

#include "platform/MessageBox.h"
#include "shared/TextRules.h"

#include <cmath>

std::optional<QString> referenceRunET(const RaceLogModel& log, qint64 r)
{
    using namespace LogCol;
    // The farthest mark comes first: the first numeric text from 1320 ft down to 60 ft is taken as
    // the run's ET. Every column here is valid, so a read answers nothing only for a row outside
    // the grid.
    for (int c : {int(ft1320), int(ft1000), int(ft660), int(ft330), int(ft60)}) {
        const auto text = log.TextMatrix(r, c);
        if (!text)
            return std::nullopt;
        if (IsNumeric(*text))
            return *text;
    }
    return QString();
}

PredictionResult computePrediction(const RaceLogModel& log, bool deltaVP)
{
    PredictionResult result;
    // List index -1 (no run chosen) gives row 0, the caption row.
    const qint64 r = qint64(log.cboRefRunListIndex()) + 1;
    // True to go on; a text that is not numeric stops, a failure is marked and stops too.
    auto ok = [&](Take t) {
        if (t == Take::Fail)
            result.failed = true;
        return t == Take::Ok;
    };
    auto fail = [&] {
        result.failed = true;
        return result;
    };

    double X = 0, refAA = 0, AA = 0, PF = 0;
    // A Stop here returns with nothing published; a Fail also marks the result failed.
    if (!ok(takeNumber(referenceRunET(log, r), X))
        || !ok(takeNumber(log.TextMatrix(r, LogCol::AA), refAA)) || !ok(takeNumber(log.txtAA, AA))
        || !ok(takeNumber(log.txtPF, PF)))
        return result;

    // Worked: PF 0 gives k 8.5E-06. With X 10 and AA equal to the reference AA, t is 8.5E-06 × 10
    // = 8.5E-05 and ET is 10.000085; each point of AA above the reference adds another X inside t.
    const double k = 8.5E-06 - (PF * 8.5E-07);
    const double t = k * ((AA - refAA + 1.0) * X);
    const double ET = X + t;
    if (!std::isfinite(k) || !std::isfinite(t) || !std::isfinite(ET))
        return fail();
    QString line = QStringLiteral("ET: ") + formatNumber(ET, QStringLiteral("##.0000"));
    result.published.push_back(line);

    double T = 0, refTimer2 = 0, TSR = 0;
    if (!ok(takeNumber(log.txtTargetET, T))
        || !ok(takeNumber(log.TextMatrix(r, LogCol::Timer2), refTimer2))
        || !ok(takeNumber(log.txtTSR, TSR)))
        return result;

    // A and B bring the reference ET and the target to AA 1 with the same k. Worked: both AAs 1, X
    // 10, T 9.9 and TSR 0.5 give A 10, B 9.9 and S 50; with a reference timer 2 of 7, TS = 7 − 0.1
    // × 50 = 2.
    const double A = X + k * ((1.0 - refAA) * X);
    const double B = T + k * ((1.0 - AA) * T);
    const double S = TSR * 100.0;
    const double TS = refTimer2 - (A - B) * S;
    if (!std::isfinite(A) || !std::isfinite(B) || !std::isfinite(S) || !std::isfinite(TS))
        return fail();
    // Without this piece the line still holds the ET piece, and the VP piece below may still
    // extend it.
    if (TS > 0 && T > 0)
        line += QStringLiteral("  TS @ ") + formatNumber(T, QStringLiteral("#0.00##"))
                + QStringLiteral(": ") + formatNumber(TS, QStringLiteral("##.0000"));

    if (deltaVP) {
        // A field or cell that is not numeric only skips the VP piece.
        double VP = 0, refVP = 0;
        const Take field = takeNumber(log.txtVP, VP);
        const Take cell =
            field == Take::Ok ? takeNumber(log.TextMatrix(r, LogCol::VP), refVP) : Take::Stop;
        if (field == Take::Fail || cell == Take::Fail)
            return fail();
        if (cell == Take::Ok) {
            const double d = refVP - VP;
            if (!std::isfinite(d))
                return fail();
            // A change of 0.01 or less adds nothing; refVP 0.52 against a field of 0.50 gives d of
            // about 0.02 and a " VP+" piece.
            if (std::fabs(d) > 0.01)
                line += (d > 0 ? QStringLiteral(" VP+") : QStringLiteral(" VP"))
                        + formatNumber(d, QStringLiteral("#0.000"));
        }
    }
    result.published.push_back(line);
    return result;
}

void publishPrediction(RaceLogModel& log, const QString& prediction)
{
    log.sPrediction = prediction;
    // iIndex 2 gives the number 3: "RaceLog# 3> " for the pager and "Race Log# 3  " for the
    // caption.
    const QString n = QString::number(int(log.iIndex) + 1);
    if (log.txtPageIdentifier.isEmpty()) {
        log.sPagerMessage = QStringLiteral("RaceLog# ") + n + QStringLiteral("> ") + prediction;
        log.caption = QStringLiteral("Race Log# ") + n + QStringLiteral("  ") + prediction;
    } else {
        log.sPagerMessage = log.txtPageIdentifier + QStringLiteral("> ") + prediction;
        log.caption = log.txtPageIdentifier + QStringLiteral("  ") + prediction;
    }
}

void updatePredictions(RaceLogModel& log, bool bDeltaVP)
{
    const PredictionResult result = computePrediction(log, bDeltaVP);
    // Each line overwrites the one before, so the last line in the list is the one that stays.
    for (const QString& line : result.published)
        publishPrediction(log, line);
    if (!result.failed || log.predictionBoxOpen)
        return;
    // Live readings keep calling while the box is up: one box per log at a time.
    log.predictionBoxOpen = true;
    // The flag is set before the box and cleared after it returns, so calls that arrive while the
    // box is up find it set and skip the box.
    MsgBox(QStringLiteral("Failed to make a valid prediction!"), vbInformation,
           QStringLiteral("Predict"));
    log.predictionBoxOpen = false;
}
