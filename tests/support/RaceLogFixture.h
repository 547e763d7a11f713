#pragma once
// Race logs for the chart tests: a log filled from a CSV fixture whose first line names the
// grid columns by caption, and a log of a few runs given cell by cell.
#include "OpenLog.h"
#include "TestEnv.h"

#include <QFile>
#include <QStringList>

namespace fixture {

// Runs from the CSV file in tests/data; columns the file does not name stay empty.
inline RaceLogModel raceLogFromCsv(const QString& name)
{
    RaceLogModel log;
    log.load();
    QFile file(testenv::dataPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return log;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return log;
    std::vector<int> columns;
    for (const QString& caption : lines[0].split(',')) {
        int found = -1;
        for (int c = 0; c < kLogCols; ++c)
            if (logColumnCaption(c) == caption || (c == 0 && caption == "Run"))
                found = c;
        columns.push_back(found);
    }
    for (int r = 1; r < lines.size(); ++r) {
        if (r > 1)
            log.addRow(QString::number(r));
        const QStringList cells = lines[r].split(',');
        for (int i = 0; i < cells.size() && i < int(columns.size()); ++i)
            if (columns[size_t(i)] > 0)
                log.setTextMatrix(r, columns[size_t(i)], cells[i]);
    }
    return log;
}

// A log of the given runs; each run lists (column, text) pairs.
inline RaceLogModel raceLogOf(const std::vector<std::vector<std::pair<int, QString>>>& runs)
{
    RaceLogModel log;
    log.load();
    for (size_t r = 1; r <= runs.size(); ++r) {
        if (r > 1)
            log.addRow(QString::number(r));
        for (const auto& [column, text] : runs[r - 1])
            log.setTextMatrix(qint64(r), column, text);
    }
    return log;
}

} // namespace fixture
