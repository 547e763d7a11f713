/*
 * Completes a run that has an intermediate time but no finish time. planRunCompletion reads the
 * performance factor, the reference run and the current run from the log's texts. It computes the
 * projected finish ET and the question text, and changes nothing. runComplete asks the racer, and
 * only on Yes does applyRunCompletion append a note and write the finish cell. Splitting planning
 * from applying keeps the computation free of any dialog or change to the log.
 */
#include "RunCompletion.h"

#include "platform/MessageBox.h"
#include "shared/TextRules.h"

#include <cmath>

RunCompletionPlan planRunCompletion(const RaceLogModel& log, qint64 currentRun)
{
    using Outcome = RunCompletionPlan::Outcome;
    RunCompletionPlan plan;
    // The combo index is zero-based and run rows start at 1, so index 0 is run 1.
    const qint64 r = qint64(log.cboRefRunListIndex()) + 1;
    const qint64 c = currentRun;
    // Take::Fail becomes Failed, which shows an error. Every other non-Ok take becomes Stopped,
    // which ends silently.
    auto status = [&](Take t) {
        plan.outcome = t == Take::Fail ? Outcome::Failed : Outcome::Stopped;
        return plan;
    };

    double PF = 0;
    if (Take t = takeNumber(log.txtPF, PF); t != Take::Ok)
        return status(t);

    // The mode follows the reference run: a 1000 ft time makes it a quarter mile.
    const auto ref1000 = log.TextMatrix(r, LogCol::ft1000);
    const auto ref330 = log.TextMatrix(r, LogCol::ft330);
    if (!ref1000 || !ref330)
        return status(Take::Fail);
    int I, E;
    // A numeric 1000 ft time picks 1000→1320. Otherwise a numeric 330 ft time picks 330→660. A
    // reference with neither stops without a message.
    if (IsNumeric(*ref1000)) {
        plan.quarterMile = true;
        I = LogCol::ft1000;
        E = LogCol::ft1320;
    } else if (IsNumeric(*ref330)) {
        I = LogCol::ft330;
        E = LogCol::ft660;
    } else {
        return status(Take::Stop);
    }
    double refI = 0, refAA = 0, curAA = 0, curI = 0, refE = 0;
    if (Take t = takeNumber(log.TextMatrix(r, I), refI); t != Take::Ok)
        return status(t);
    if (Take t = takeNumber(log.TextMatrix(r, LogCol::AA), refAA); t != Take::Ok)
        return status(t);
    if (Take t = takeNumber(log.TextMatrix(c, LogCol::AA), curAA); t != Take::Ok)
        return status(t);
    if (Take t = takeNumber(log.TextMatrix(c, I), curI); t != Take::Ok)
        return status(t);

    // Example with PF=0, so k=8.5e-6: refI=6.0, refAA=1000, curAA=1999 and curI=6.0 give
    // c1=6.0+8.5e-6×1000×6.0=6.051 and D=0.051. Then refE=9.5 gives c2=9.58075 and
    // shouldBe=9.52975.
    const double k = 8.5E-06 - (PF * 8.5E-07);
    const double c1 = refI + k * ((curAA - refAA + 1.0) * refI);
    const double D = c1 - curI;
    // An overflow here fails before a missing finish time could stop silently.
    if (!std::isfinite(k) || !std::isfinite(c1) || !std::isfinite(D))
        return status(Take::Fail);
    // The reference finish is read only after D passed its overflow check.
    if (Take t = takeNumber(log.TextMatrix(r, E), refE); t != Take::Ok)
        return status(t);
    const double c2 = refE + k * ((curAA - refAA + 1.0) * refE);
    const double shouldBe = c2 - D;
    if (!std::isfinite(c2) || !std::isfinite(shouldBe))
        return status(Take::Fail);

    plan.outcome = Outcome::Ready;
    plan.referenceRun = qint32(r);
    plan.currentRun = qint32(c);
    plan.finishColumn = E;
    plan.shouldBe = shouldBe;
    plan.shouldBeText = formatNumber(shouldBe, QStringLiteral("###.0000"));
    // Kept as text, possibly empty, for the question and the note.
    plan.oldFinishText = log.cellText(c, E);
    plan.question =
        QStringLiteral("Using run #") + QString::number(r)
        + QStringLiteral(" as a reference run and run completing\r\nrun #") + QString::number(c)
        + QStringLiteral(", its ET should be ") + plan.shouldBeText + QStringLiteral(".\r\n\r\n")
        + (plan.quarterMile ? QStringLiteral("Do you want to overwirte your current 1320ft ET of ")
                            : QStringLiteral("Do you want to overwirte your current 660ft ET of "))
        + plan.oldFinishText + QStringLiteral("?");
    return plan;
}

void applyRunCompletion(RaceLogModel& log, const RunCompletionPlan& plan)
{
    if (plan.outcome != RunCompletionPlan::Outcome::Ready)
        return;
    // A blank line separates this note from earlier notes; empty notes get none.
    if (!log.txtNotes.isEmpty())
        log.txtNotes += QStringLiteral("\r\n\r\n");
    log.txtNotes +=
        QStringLiteral("Run #") + QString::number(plan.currentRun) + QStringLiteral("\r\n");
    log.txtNotes +=
        (plan.quarterMile ? QStringLiteral("1/4 mile ET: ") : QStringLiteral("1/8 mile ET: "))
        + plan.oldFinishText + QStringLiteral("\r\nRun Completed to: ") + plan.shouldBeText;
    // The formatted text is written, not shouldBe, so the cell matches the note.
    log.setTextMatrix(plan.currentRun, plan.finishColumn, plan.shouldBeText);
}

bool runComplete(RaceLogModel& log)
{
    const RunCompletionPlan plan = planRunCompletion(log, log.Row);
    if (plan.outcome == RunCompletionPlan::Outcome::Failed) {
        MsgBox(QStringLiteral("Unable to run complete this run!"), vbCritical,
               QStringLiteral("Cirrodyn - Run Complete"));
        return false;
    }
    if (plan.outcome != RunCompletionPlan::Outcome::Ready)
        return false;
    // No is the default button, and any answer other than Yes leaves the log unchanged.
    if (MsgBox(plan.question, vbYesNo + vbQuestion + vbDefaultButton2,
               QStringLiteral("Run Complete"))
        != vbYes)
        return false;
    applyRunCompletion(log, plan);
    return true;
}
