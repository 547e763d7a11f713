#pragma once
// Excel export of a race log: a copy of the master template, filled with the runs, the race
// track and the notes. LibreOffice Calc does the spreadsheet work, driven by the helper
// cirrodyn-calc.py beside the program, which runs as a process of its own.
#include "RaceLogModel.h"

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

inline const QString kTemplatesKey = QStringLiteral("SOFTWARE\\Borvenn\\Templates\\");
inline const QString kMasterTemplateValue = QStringLiteral("MasterTemplate");
inline const QString kDefaultTemplateName = QStringLiteral("Kestrowmotors.xls");
inline const QString kExcelHelperName = QStringLiteral("cirrodyn-calc.py");

// The text a missing LibreOffice gets, naming what to install.
inline const QString kNoOfficeText =
    QStringLiteral("The Excel export needs LibreOffice Calc, which was not found.\n"
                   "Install the Debian packages libreoffice-calc-nogui and python3-uno.");

// Default: runs in columns B, C, ... under the headings of the template that comes with the
// program. Generic: one run per row under a heading row, for any other template.
enum class ExcelLayout { Default, Generic };

// "MasterTemplate" under "SOFTWARE\Borvenn\Templates\", or Kestrowmotors.xls in the program's
// folder when none is configured.
QString masterTemplatePath();
// Default only for a path ending in exactly "Kestrowmotors.xls" (letter case counts).
ExcelLayout templateLayout(const QString& templatePath);

// One cell to write: row and column count from 1 (column 1 is A). A text always stays text,
// never a formula; a number is a number.
struct ExcelCell {
    int row;
    int col;
    std::variant<QString, double> value;
};
// A grid text that reads as a number becomes a number, anything else text.
std::variant<QString, double> excelValue(const QString& text);
// The cells of the race log in the layout, in the layout's order of writing.
std::vector<ExcelCell> excelCells(const RaceLogModel& log, ExcelLayout layout);

// The helper's job: the template, the file to write and the cells, as JSON.
QByteArray excelJob(const QString& templatePath, const QString& target,
                    const std::vector<ExcelCell>& cells);

inline const QString kExcelExportRunningText =
    QStringLiteral("An Excel export is already running.");
inline const QString kExcelExportCancelledText = QStringLiteral("The Excel export was cancelled.");

// Writes the race log into a new workbook at targetPath, made from templatePath (or the
// master template). The workbook is filled in a hidden folder beside the target and put in its
// place only when complete, so a failure leaves an earlier workbook there as it was; such
// folders left by an export that was cut off (a crash) go at the next export to the target.
// True when done; otherwise whyNot, when given, says why. The log is read before LibreOffice
// starts; while it works the window thread goes on with its events, and the call returns when
// it has finished and quit. One export runs at a time.
bool exportLogToExcel(const QString& targetPath, const RaceLogModel& log,
                      QString* whyNot = nullptr);
bool exportLogToExcel(const QString& targetPath, const RaceLogModel& log,
                      const QString& templatePath, QString* whyNot);
// True while an export waits for LibreOffice.
bool excelExportRunning();
// Stops the export under way: LibreOffice is told to quit and the export fails with
// kExcelExportCancelledText.
void cancelExcelExport();
