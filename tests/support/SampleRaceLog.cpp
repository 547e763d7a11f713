/*
 * Builds the race logs that tests share. loadedLog gives a freshly loaded model. addRuns grows it
 * with numbered run rows and matching reference-run entries. sampleLog and sampleSeason then write
 * fixed or computed text into those rows and the header fields. Rows must exist before
 * setTextMatrix writes into them, so each builder adds its runs first.
 */
#include "SampleRaceLog.h"

#include <QStringList>

namespace testenv {

RaceLogModel loadedLog()
{
    RaceLogModel log;
    log.load();
    return log;
}

void addRuns(RaceLogModel& log, int runs)
{
    // Starts at the current row count and names each new row and reference-run entry by that
    // number, so a log already holding more than `runs` rows gets nothing added.
    for (int r = log.Rows(); r <= runs; ++r) {
        log.addRow(QString::number(r));
        log.cboRefRunItems.append(QString::number(r));
    }
}

// Three runs written as the grid shows runs read from a file, so a round trip keeps them.
RaceLogModel sampleLog()
{
    RaceLogModel log = loadedLog();
    addRuns(log, 3);
    const QStringList run1{"",       "01:30pm", "07/04/26", "Left",   ".5123",  "0.25",    "1.0120",
                           "4.1000", "6.4000",  "105.50",   "8.4000", "125.00", "10.5400", "130.25",
                           "3.5",    "1.2",     "0.8",      "10.60",  "95.0",   "2000",    "2150",
                           "0.5",    "29.92",   "68",       "45.5",   "60",     "55",      "48",
                           "1.0234", "1500",    "270",      "5",      "9",      "300"};
    // run1 is indexed by grid column; its first entry stands for column 0 and is skipped, so the
    // list needs at least kLogCols entries.
    for (int c = 1; c < kLogCols; ++c)
        log.setTextMatrix(1, c, run1[c]);
    log.setTextMatrix(2, LogCol::Time, "09:05am");
    log.setTextMatrix(2, LogCol::Date, "12/31/29");
    log.setTextMatrix(2, LogCol::Lane, "Right");
    log.setTextMatrix(2, LogCol::RT, ".0000");
    log.setTextMatrix(2, LogCol::ft660, "6.6491");
    log.setTextMatrix(2, LogCol::Timer1, "10.54");
    log.setTextMatrix(2, LogCol::ABP, "0");
    for (int c :
         {int(LogCol::DelayBox), int(LogCol::Timer2), int(LogCol::ShiftTime), int(LogCol::AA),
          int(LogCol::DA), int(LogCol::VP), int(LogCol::Temp), int(LogCol::RH), int(LogCol::AH),
          int(LogCol::GR), int(LogCol::DP), int(LogCol::ADR), int(LogCol::PA), int(LogCol::WD),
          int(LogCol::WS), int(LogCol::WG), int(LogCol::AL)}) {
        log.setTextMatrix(2, c, "0");
        log.setTextMatrix(3, c, "1");
    }
    log.setTextMatrix(3, LogCol::Time, "12:00am");
    log.setTextMatrix(3, LogCol::Date, "01/01/30");
    log.setTextMatrix(3, LogCol::Lane, "");
    log.setTextMatrix(3, LogCol::RT, ".4400");
    log.setTextMatrix(3, LogCol::ABP, "28.5");
    log.setTextMatrix(3, LogCol::Timer1, "2");
    log.txtDate = "7/4/2026";
    log.txtCarNumber = "77A";
    log.cboRaceTrack = "O'Hare; North";
    log.txtPageIdentifier = "ABC";
    log.txtPF = "10.54";
    log.txtTSR = "0.05";
    log.txtTargetET = "9.9";
    log.txtNotes = "it's the first line\r\nsecond line, with \"quotes\"";
    log.txtAA = "2150";
    log.txtVP = "0.45";
    // Comes after addRuns has appended the run numbers to the reference-run list.
    log.setRefRunListIndex(1);
    return log;
}

RaceLogModel sampleSeason(int runs)
{
    RaceLogModel log;
    log.load();
    // Run 1 is written to a row this loop never adds: the one the loaded log already has.
    for (int r = 2; r <= runs; ++r) {
        log.addRow(QString::number(r));
        log.cboRefRunItems.append(QString::number(r));
    }
    for (int r = 1; r <= runs; ++r) {
        // Hour is 1 + r % 12 and minute r % 60, both zero-padded: run 13 gives "02:13pm".
        log.setTextMatrix(r, LogCol::Time,
                          QStringLiteral("%1:%2pm")
                              .arg(1 + r % 12, 2, 10, QChar('0'))
                              .arg(r % 60, 2, 10, QChar('0')));
        // The day cycles through 01 to 28: run 1 gives "07/02/26", run 28 gives "07/01/26".
        log.setTextMatrix(r, LogCol::Date,
                          QStringLiteral("07/%1/26").arg(1 + r % 28, 2, 10, QChar('0')));
        log.setTextMatrix(r, LogCol::Lane,
                          r % 2 ? QStringLiteral("Left") : QStringLiteral("Right"));
        // Each cell is its column number plus r/1000, to four places: column 5 of run 7 reads
        // "5.0070".
        for (int c = LogCol::RT; c < kLogCols; ++c)
            log.setTextMatrix(r, c, QString::number(c + r / 1000.0, 'f', 4));
    }
    log.txtNotes = QStringLiteral("Notes of the season, saved with every run.").repeated(5);
    log.txtDate = QStringLiteral("7/4/2026");
    return log;
}

} // namespace testenv
