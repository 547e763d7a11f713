#pragma once
// A race log for the benchmarks.
#include "racelog/RaceLogModel.h"

#include <QString>

// A season of runs with every column filled the way the grid shows them.
inline RaceLogModel sampleRaceLog(int runs)
{
    RaceLogModel log;
    log.load();
    for (int r = 2; r <= runs; ++r) {
        log.addRow(QString::number(r));
        log.cboRefRunItems.append(QString::number(r));
    }
    for (int r = 1; r <= runs; ++r) {
        log.setTextMatrix(r, LogCol::Time, QStringLiteral("%1:%2pm").arg(1 + r % 12, 2, 10, QChar('0')).arg(r % 60, 2, 10, QChar('0')));
        log.setTextMatrix(r, LogCol::Date, QStringLiteral("07/%1/26").arg(1 + r % 28, 2, 10, QChar('0')));
        log.setTextMatrix(r, LogCol::Lane, r % 2 ? QStringLiteral("Left") : QStringLiteral("Right"));
        for (int c = LogCol::RT; c < kLogCols; ++c)
            log.setTextMatrix(r, c, QString::number(c + r / double(runs), 'f', 4));
    }
    log.txtNotes = QStringLiteral("Notes of the season, saved with every run.").repeated(5);
    log.txtDate = QStringLiteral("7/4/2026");
    return log;
}
