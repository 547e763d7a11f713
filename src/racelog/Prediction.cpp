#include "Prediction.h"

#include "platform/MessageBox.h"
#include "shell/Globals.h"
#include "shell/TextRules.h"

#include <cmath>

namespace {
// A text read as a number: not numeric (the prediction stops silently), a value, or a number
// beyond a double (the overflow the prediction reports).
struct Reading {
    bool numeric = false;
    bool overflow = false;
    double value = 0;
};

Reading readNumber(const QString& text)
{
    Reading r;
    const auto v = numericValue(text);
    if (!v)
        return r;
    r.numeric = true;
    r.overflow = !std::isfinite(*v);
    r.value = *v;
    return r;
}

bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}
}

std::optional<QString> referenceRunET(const RaceLogModel& log, qint64 r)
{
    using namespace LogCol;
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
    const qint64 r = qint64(log.cboRefRunListIndex()) + 1;

    // A numeric text whose value overflows is a failure; any other non-numeric text a stop.
    auto take = [&](const std::optional<QString>& text, double& value) -> std::optional<bool> {
        if (!text) {
            result.failed = true;
            return std::nullopt;
        }
        const Reading reading = readNumber(*text);
        if (reading.overflow) {
            result.failed = true;
            return std::nullopt;
        }
        if (!reading.numeric)
            return false;
        value = reading.value;
        return true;
    };

    double X = 0, refAA = 0, AA = 0, PF = 0;
    auto ok = take(referenceRunET(log, r), X);
    if (ok != true)
        return result;
    ok = take(log.TextMatrix(r, LogCol::AA), refAA);
    if (ok != true)
        return result;
    ok = take(log.txtAA, AA);
    if (ok != true)
        return result;
    ok = take(log.txtPF, PF);
    if (ok != true)
        return result;

    const double k = 8.5E-06 - (PF * 8.5E-07);
    const double t = k * ((AA - refAA + 1.0) * X);
    const double ET = X + t;
    if (!finite({k, t, ET})) {
        result.failed = true;
        return result;
    }
    QString line = QStringLiteral("ET: ") + formatNumber(ET, QStringLiteral("##.0000"));
    result.published.push_back(line);

    double T = 0, refTimer2 = 0, TSR = 0;
    ok = take(log.txtTargetET, T);
    if (ok != true)
        return result;
    ok = take(log.TextMatrix(r, LogCol::Timer2), refTimer2);
    if (ok != true)
        return result;
    ok = take(log.txtTSR, TSR);
    if (ok != true)
        return result;

    const double A = X + k * ((1.0 - refAA) * X);
    const double B = T + k * ((1.0 - AA) * T);
    const double S = TSR * 100.0;
    const double TS = refTimer2 - (A - B) * S;
    if (!finite({A, B, S, TS})) {
        result.failed = true;
        return result;
    }
    if (TS > 0 && T > 0)
        line += QStringLiteral("  TS @ ") + formatNumber(T, QStringLiteral("#0.00##")) +
                QStringLiteral(": ") + formatNumber(TS, QStringLiteral("##.0000"));

    if (deltaVP) {
        double VP = 0, refVP = 0;
        const auto field = take(log.txtVP, VP);
        if (!field)
            return result;
        if (*field) {
            const auto cell = take(log.TextMatrix(r, LogCol::VP), refVP);
            if (!cell)
                return result;
            if (*cell) {
                const double d = refVP - VP;
                if (!std::isfinite(d)) {
                    result.failed = true;
                    return result;
                }
                if (std::fabs(d) > 0.01)
                    line += (d > 0 ? QStringLiteral(" VP+") : QStringLiteral(" VP")) +
                            formatNumber(d, QStringLiteral("#0.000"));
            }
        }
    }
    result.published.push_back(line);
    return result;
}

void publishPrediction(RaceLogModel& log, const QString& prediction)
{
    log.sPrediction = prediction;
    const QString n = QString::number(int(log.iIndex) + 1);
    if (log.txtPageIdentifier.isEmpty()) {
        log.sPagerMessage = QStringLiteral("RaceLog# ") + n + QStringLiteral("> ") + prediction;
        log.caption = QStringLiteral("Race Log# ") + n + QStringLiteral("  ") + prediction;
    } else {
        log.sPagerMessage = log.txtPageIdentifier + QStringLiteral("> ") + prediction;
        log.caption = log.txtPageIdentifier + QStringLiteral("  ") + prediction;
    }
}

void updatePredictions(RaceLogModel& log)
{
    const PredictionResult result = computePrediction(log, bDeltaVP);
    for (const QString& line : result.published)
        publishPrediction(log, line);
    if (!result.failed || log.predictionBoxOpen)
        return;
    // Live readings keep calling while the box is up: one box per log at a time.
    log.predictionBoxOpen = true;
    MsgBox(QStringLiteral("Failed to make a valid prediction!"), vbInformation,
           QStringLiteral("Predict"));
    log.predictionBoxOpen = false;
}
