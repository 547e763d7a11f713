#pragma once
// Drawing the sheets into a print document: the race log's time sheet and incremental-times
// sheet, and the ranking report of time slips.
#include <QString>

struct SheetTable;
namespace printlayer {
class Document;
}

// A race log sheet: cells 17 mm wide from (1 mm, 1 mm), two heading rows white on black, runs
// on light yellow every other row, a dark red frame. A table wider than the page turns the page
// to landscape; rows that pass the output area go on a new page under the heading rows again,
// each page with its own frame.
void drawRaceLogSheet(printlayer::Document& doc, const SheetTable& sheet);

// The ranking report of the loaded time slips: filters, ranks and draws them, every page with
// the category's title bar, the column headings and "Page p of m". A selection that keeps no
// slip says so under the headings. The rank table is empty again afterwards.
void CreateIncrementalTimesReport(printlayer::Document& doc, const QString& category,
                                  const QString& car1, const QString& car2, bool taggedOnly);

// The text printed when no slip matches.
extern const QString kNoTimeSlipsMatch;
