#pragma once
// Helpers of the report tests: a race log made from a table of runs, and the output of the
// poppler tools that read the written PDFs back.
#include "racelog/RaceLogModel.h"

#include <QProcess>
#include <QStringList>
#include <map>
#include <vector>

namespace reportsupport {

// Grid column -> cell text of one run.
using RunCells = std::map<int, QString>;

// A race log laid out as a new window lays it out, with one run row per entry.
inline RaceLogModel raceLogOf(const std::vector<RunCells>& runs)
{
    RaceLogModel log;
    log.layoutLogGrid();
    while (log.Rows() < qint32(runs.size()) + 1)
        log.addRow(QString::number(log.Rows()));
    for (size_t i = 0; i < runs.size(); ++i)
        for (const auto& [col, text] : runs[i])
            log.setTextMatrix(qint64(i) + 1, col, text);
    return log;
}

// What a program writes to its standard output.
inline QString programOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace reportsupport
