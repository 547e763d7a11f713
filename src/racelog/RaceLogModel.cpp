/*
 * Keeps one race log's grid as a flat list of cell texts, row after row, with a tint per row and a
 * width and a Show Column tick per column, and runs the window's commands on it. Column captions
 * and switch names come from one table indexed by column number. load lays the grid out, applies
 * the registry switches and reads the named defaults, which pick reference run 1. Row commands
 * move Row and Col, keep run numbers and the reference run list in step with the rows, and ask
 * before deleting. The leave methods check or repair the property fields.
 */
#include "RaceLogModel.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"

#include <cmath>

namespace {
// One entry per grid column; for the run, time and date columns, which no switch hides, the switch
// and item names are empty strings.
struct ColumnInfo {
    const char* caption;
    const char* switchName; // also the Show Column item's caption
    const char* itemName;
};

// Indexed by column number, so the entries must follow the order of LogCol: entry 19 is AA and
// entry 33 is AL.
const std::array<ColumnInfo, kLogCols> kColumns{{
    {">>>", "", ""},
    {"Time", "", ""},
    {"Date", "", ""},
    {"Lane", "Lane", "miLane"},
    {"RT", "RT", "miRT"},
    {"Delay Box", "Delay Box", "miDelayBox"},
    {"60 ft", "60 ft", "mi60ft"},
    {"330 ft", "330 ft", "mi330ft"},
    {"660 ft", "660 ft", "mi660ft"},
    {"660 MPH", "660 MPH", "mi660mph"},
    {"1000 ft", "1000 ft", "mi1000ft"},
    {"1000 MPH", "1000 MPH", "mi1000mph"},
    {"1320 ft", "1320 ft", "mi1320ft"},
    {"1320 MPH", "1320 MPH", "mi1320mph"},
    {"Timer 2", "Timer 2", "miTimer2"},
    {"Timer 1", "Timer 1", "miTimer1"},
    {"Shift Time", "Shift Time", "miShiftTime"},
    {"Dial-In", "Dial-In", "miDialIn"},
    {"T. Temp", "Track Temp", "miTrackTemp"},
    {"AA", "AA", "miAA"},
    {"DA", "DA", "miDA"},
    {"VP", "VP", "miVP"},
    {"ABP", "ABP", "miABP"},
    {"Temp", "Temp", "miTemp"},
    {"RH", "RH", "miRH"},
    {"AH", "AH", "miAH"},
    {"GR", "GR", "miGR"},
    {"DP", "DP", "miDP"},
    {"ADR", "ADR", "miADR"},
    {"PA", "PA", "miPA"},
    {"WD", "WD", "miWD"},
    {"WS", "WS", "miWS"},
    {"WG", "WG", "miWG"},
    {"AL", "AL", "miAL"},
}};

// Column numbers run 0 to 33; the per-column accessors below answer empty, zero or false outside
// that range.
bool validColumn(int c)
{
    return c >= 0 && c < kLogCols;
}
} // namespace

QString logColumnCaption(int c)
{
    return validColumn(c) ? QString(kColumns[c].caption) : QString();
}
QString logColumnSwitch(int c)
{
    return validColumn(c) ? QString(kColumns[c].switchName) : QString();
}
QString logColumnItemName(int c)
{
    return validColumn(c) ? QString(kColumns[c].itemName) : QString();
}

// Not in column order: Dial-In and Track Temp follow Delay Box here, ahead of the distances. The
// 31 entries are the columns from Lane on, each listed once.
const std::array<int, 31>& showColumnItemOrder()
{
    using namespace LogCol;
    static const std::array<int, 31> order{
        Lane,   RT,      DelayBox, DialIn, TrackTemp, ft60, ft330, ft660, mph660, ft1000, mph1000,
        ft1320, mph1320, Timer2,   Timer1, ShiftTime, AA,   DA,    VP,    ABP,    Temp,   RH,
        AH,     GR,      DP,       ADR,    PA,        WD,   WS,    WG,    AL};
    return order;
}

// value is written only on Ok, so on Stop or Fail the caller keeps its starting value.
Take takeNumber(const std::optional<QString>& text, double& value)
{
    if (!text)
        return Take::Fail;
    const auto v = numericValue(*text);
    if (!v)
        return Take::Stop;
    // A text that numericValue reads as infinite or NaN is a failure, not a silent stop.
    if (!std::isfinite(*v))
        return Take::Fail;
    value = *v;
    return Take::Ok;
}

// ---- the grid --------------------------------------------------------------------------

RaceLogModel::RaceLogModel() : m_cells(size_t(m_rows) * kLogCols), m_tinted(size_t(m_rows), false)
{
    // Starts with two rows, the caption row and one run row (68 cells), with every column 1000
    // twips wide and ticked.
    m_widths.fill(kLaidOutColumnWidth);
    m_checked.fill(true);
}

QString RaceLogModel::defaultCaption() const
{
    return QStringLiteral("Race Log# ") + QString::number(int(iIndex) + 1);
}

// Worked: row 2, column 5 gives 2 × 34 + 5 = 73. Both bounds are checked, so a column past 33
// never reaches into the next row.
std::optional<qint32> RaceLogModel::fLabel(qint64 lRow, qint64 lCol) const
{
    if (lRow < 0 || lRow >= m_rows || lCol < 0 || lCol >= kLogCols)
        return std::nullopt;
    return qint32(lRow * kLogCols + lCol);
}

std::optional<QString> RaceLogModel::TextArray(qint64 index) const
{
    // Bounded by the cell count, which is Rows × 34.
    if (index < 0 || index >= qint64(m_cells.size()))
        return std::nullopt;
    return m_cells[size_t(index)];
}

bool RaceLogModel::setTextArray(qint64 index, const QString& text)
{
    if (index < 0 || index >= qint64(m_cells.size()))
        return false;
    m_cells[size_t(index)] = text;
    return true;
}

std::optional<QString> RaceLogModel::TextMatrix(qint64 row, qint64 col) const
{
    const auto i = fLabel(row, col);
    if (!i)
        return std::nullopt;
    return m_cells[size_t(*i)];
}

bool RaceLogModel::setTextMatrix(qint64 row, qint64 col, const QString& text)
{
    const auto i = fLabel(row, col);
    if (!i)
        return false;
    m_cells[size_t(*i)] = text;
    return true;
}

int RaceLogModel::ColWidth(int col) const
{
    return validColumn(col) ? m_widths[col] : 0;
}

void RaceLogModel::setColWidth(int col, int width)
{
    if (validColumn(col))
        m_widths[col] = width;
}

bool RaceLogModel::columnItemChecked(int col) const
{
    return validColumn(col) && m_checked[col];
}

void RaceLogModel::addRow(const QString& firstCell)
{
    // Worked: with 2 rows the list grows from 68 to 102 cells, and the new run-number cell is
    // index 68, computed before m_rows rises.
    m_cells.resize(m_cells.size() + kLogCols);
    m_cells[size_t(m_rows) * kLogCols] = firstCell;
    m_tinted.push_back(false);
    ++m_rows;
}

bool RaceLogModel::removeRow(qint64 row)
{
    // Row 0 holds the captions and is never removed.
    if (row < 1 || row >= m_rows)
        return false;
    const auto first = m_cells.begin() + row * kLogCols;
    m_cells.erase(first, first + kLogCols);
    m_tinted.erase(m_tinted.begin() + row);
    --m_rows;
    // If the current row was the last one, it moves to the new last row.
    if (Row >= m_rows)
        Row = m_rows - 1;
    return true;
}

bool RaceLogModel::rowTinted(qint64 row) const
{
    return row >= 0 && row < m_rows && m_tinted[size_t(row)];
}

void RaceLogModel::setRowTinted(qint64 row, bool tinted)
{
    if (row >= 0 && row < m_rows)
        m_tinted[size_t(row)] = tinted;
}

bool RaceLogModel::holdsEntries() const
{
    // Row 0 and column 0 are skipped: the captions and run numbers come from the layout, not from
    // the racer.
    if (!txtNotes.trimmed().isEmpty())
        return true;
    for (qint32 r = 1; r < m_rows; ++r)
        for (int c = 1; c < kLogCols; ++c)
            if (!m_cells[size_t(r) * kLogCols + size_t(c)].trimmed().isEmpty())
                return true;
    return false;
}

void RaceLogModel::stripeGrid()
{
    // Only sets tints: rows 2, 4, 6 and so on become tinted, and odd rows keep whatever tint they
    // had.
    for (qint32 r = 2; r < m_rows; ++r)
        if (r % 2 == 0)
            m_tinted[size_t(r)] = true;
}

void RaceLogModel::load()
{
    // The defaults call setRefRunListIndex(0), which makes (1, Time) current; the reset below
    // leaves the corner cell current instead.
    layoutLogGrid();
    loadDefaults();
    sFileName.clear();
    Row = 0;
    Col = 0;
}

void RaceLogModel::layoutLogGrid()
{
    m_widths[0] = kRunColumnWidth;
    setTextMatrix(0, 0, logColumnCaption(0));
    // Run cells are numbered by row: row 1 holds "1".
    for (qint32 r = 1; r < m_rows; ++r)
        setTextMatrix(r, 0, QString::number(r));
    // Every column starts ticked from the constructor, so toggleColumn here hides it: width 0 and
    // an empty caption.
    for (int c = 1; c < kLogCols; ++c) {
        m_widths[c] = kLaidOutColumnWidth;
        setTextMatrix(0, c, logColumnCaption(c));
        // Only exactly "0" switches a column off.
        if (c >= LogCol::Lane && GetRegistryValue(kLogColumnsKey, logColumnSwitch(c)) == "0")
            toggleColumn(c);
    }
}

void RaceLogModel::toggleColumn(int col)
{
    if (col < LogCol::Lane || col >= kLogCols)
        return; // the run number, time and date are always shown
    // Hiding blanks the caption and sets the width to 0; showing again uses 1140 twips, not the
    // 1000 of the layout.
    if (m_checked[col]) {
        m_checked[col] = false;
        m_widths[col] = 0;
        setTextMatrix(0, col, QString());
    } else {
        m_checked[col] = true;
        m_widths[col] = kShownAgainColumnWidth;
        setTextMatrix(0, col, logColumnCaption(col));
    }
}

// ---- reference run ---------------------------------------------------------------------

bool RaceLogModel::setRefRunListIndex(qint32 index)
{
    // Accepted indices run from -1 (none) to the last item; the grid is checked separately below.
    if (index < -1 || index >= cboRefRunItems.size())
        return false;
    // The index is kept even when the grid check fails, and the highlight is cleared first, so a
    // failure leaves the item chosen with no run highlighted. Worked: index 0 highlights row 1 and
    // makes (1, Time) current; index -1 gives row 0, which means no highlight.
    m_refRunIndex = index;
    // Highlight: the reference run's number cell, then (r, 1) current.
    const qint32 r = index + 1;
    m_highlightedRun = 0;
    if (r >= m_rows) {
        MsgBox(QStringLiteral("Error on combo box ref run selection!"), vbCritical,
               QStringLiteral("Cirrodyn"));
        return false;
    }
    m_highlightedRun = r;
    Row = r;
    Col = LogCol::Time;
    return true;
}

bool RaceLogModel::miReferenceRun()
{
    // Row 0 gives index -1, which clears the reference run choice.
    const qint32 index = Row - 1;
    if (index < -1 || index >= cboRefRunItems.size()) {
        MsgBox(QStringLiteral("Index error on reference run selection!"), vbCritical,
               QStringLiteral("Cirrodyn"));
        return false;
    }
    return setRefRunListIndex(index);
}

// ---- row commands ----------------------------------------------------------------------

void RaceLogModel::newRun()
{
    // n is the old row count, which becomes the new row's index: with 2 rows the new run is row 2,
    // numbered "2", and a list holding one item gains "2".
    const qint32 n = m_rows;
    addRow(QString::number(n));
    cboRefRunItems.append(QString::number(cboRefRunItems.size() + 1));
    const QDateTime now = clockNow();
    setTextMatrix(n, LogCol::Time, formatDateTime(now, QStringLiteral("hh:mmam/pm")));
    setTextMatrix(n, LogCol::Date, formatDateTime(now, QStringLiteral("MM/DD/YY")));
    // Only shift time, dial-in and timer 1 are copied from row n - 1; every other new cell starts
    // empty.
    for (int c : {int(LogCol::ShiftTime), int(LogCol::DialIn), int(LogCol::Timer1)})
        setTextMatrix(n, c, cellText(n - 1, c));
    Row = n;
    // Even rows get the tint, as stripeGrid gives them; the current column moves to Time only in
    // that case.
    if (n % 2 == 0) {
        setRowTinted(n, true);
        Col = LogCol::Time;
    }
}

bool RaceLogModel::deleteRun()
{
    const qint32 r = Row;
    if (r < 1 || r >= m_rows)
        return false; // the caption row is not a run
    const int answer = MsgBox(QStringLiteral("QUESTION:\r\n  Do you want to delete run# ")
                                  + QString::number(r) + QStringLiteral(" ?"),
                              vbYesNo + vbQuestion + vbDefaultButton2, QStringLiteral("Race Log"));
    if (answer != vbYes)
        return false;
    // With a single run, the row is emptied instead of removed and keeps its run number in column
    // 0, so deleting never drops the last run row.
    if (m_rows < 3) {
        for (int c = 1; c < kLogCols; ++c)
            setTextMatrix(r, c, QString());
        return true;
    }
    removeRow(r);
    // Renumbers every run after the removal so the numbers stay 1 to Rows − 1.
    for (qint32 i = 1; i < m_rows; ++i)
        setTextMatrix(i, LogCol::Run, QString::number(i));
    // The list holds "1" to "N", so dropping the last item keeps it matching the runs, and the
    // reference goes back to run 1. A single item is kept.
    if (cboRefRunItems.size() > 1) {
        cboRefRunItems.removeLast();
        setRefRunListIndex(0);
    }
    return true;
}

bool RaceLogModel::currentRunRow(qint32& row) const
{
    row = Row;
    return row >= 1 && row < m_rows;
}

void RaceLogModel::cutRun(RunClipboard& sClipboard)
{
    qint32 r;
    if (!currentRunRow(r))
        return;
    for (int c = 1; c < kLogCols; ++c) {
        // Only cells 1 to 33 are used; the run number in column 0 stays with the row.
        sClipboard[size_t(c)] = cellText(r, c);
        setTextMatrix(r, c, QString());
    }
}

void RaceLogModel::copyRun(RunClipboard& sClipboard)
{
    qint32 r;
    if (!currentRunRow(r))
        return;
    for (int c = 1; c < kLogCols; ++c)
        sClipboard[size_t(c)] = cellText(r, c);
}

void RaceLogModel::pasteRun(const RunClipboard& sClipboard)
{
    qint32 r;
    if (!currentRunRow(r))
        return;
    // Overwrites cells 1 to 33 of the current run; nothing happens on the caption row or when Row
    // lies outside the grid.
    for (int c = 1; c < kLogCols; ++c)
        setTextMatrix(r, c, sClipboard[size_t(c)]);
}

// ---- property fields -------------------------------------------------------------------

void RaceLogModel::loadDefaults()
{
    QString key = kDefaultsKey;
    if (!sRaceLogType.isEmpty()) {
        // A named type reads its own subkey under the defaults: type "X" reads kDefaultsKey +
        // "X\\", and its name becomes the page identifier and the caption.
        key = kDefaultsKey + sRaceLogType + QStringLiteral("\\");
        txtPageIdentifier = sRaceLogType;
        caption = sRaceLogType;
    }
    if (caption.isEmpty())
        caption = defaultCaption();
    // PF, TSR and target ET are taken only when numeric, so a missing or bad value leaves the
    // field's own default, such as "0".
    const QString pf = GetRegistryValue(key, QStringLiteral("PF"));
    if (IsNumeric(pf))
        txtPF = pf;
    const QString tsr = GetRegistryValue(key, QStringLiteral("TSR"));
    if (IsNumeric(tsr))
        txtTSR = tsr;
    const QString target = GetRegistryValue(key, QStringLiteral("TargetET"));
    if (IsNumeric(target))
        txtTargetET = target;
    const QString car = GetRegistryValue(key, QStringLiteral("CarNumber"));
    // The car number is taken as any text but the no-key value, trimmed.
    if (car != kNoKeyValue)
        txtCarNumber = car.trimmed();
    // Reference run 1, which also makes (1, Time) current.
    setRefRunListIndex(0);
}

void RaceLogModel::leaveDate()
{
    // A date that parses is rewritten in full; an empty or unparsable one becomes today's date.
    const auto at = parseDateTime(txtDate);
    txtDate = formatDateTime(at ? *at : clockNow(), QStringLiteral("MM/DD/YYYY"));
}

void RaceLogModel::setDateToday()
{
    txtDate = formatDateTime(clockNow(), QStringLiteral("MM/DD/YYYY"));
}

namespace {
// A field left holding a text that is not a number gets its message; the text stays as typed.
bool numericFieldLeft(const QString& text, const QString& message, const QString& title)
{
    if (IsNumeric(text))
        return true;
    MsgBox(message, vbInformation, title);
    return false;
}
} // namespace

bool RaceLogModel::leavePF()
{
    return numericFieldLeft(txtPF, QStringLiteral("The performance factor is not a number!"),
                            QStringLiteral("Performance Factor"));
}

bool RaceLogModel::leaveTSR()
{
    return numericFieldLeft(txtTSR, QStringLiteral("The throttle stop ratio is not a number!"),
                            QStringLiteral("Throttle Stop Ratio"));
}

bool RaceLogModel::leaveTargetET()
{
    return numericFieldLeft(txtTargetET, QStringLiteral("The target ET is not a number!"),
                            QStringLiteral("Target ET"));
}

void RaceLogModel::leaveAA()
{
    // Unlike PF, TSR and target ET, these two are repaired without a message.
    if (!IsNumeric(txtAA))
        txtAA = QStringLiteral("0");
}

void RaceLogModel::leaveVP()
{
    if (!IsNumeric(txtVP))
        txtVP = QStringLiteral("0");
}

void RaceLogModel::validatePageIdentifier()
{
    // Trimmed first, so an identifier of blanks counts as empty and gives "Race Log# " and the
    // window's number.
    txtPageIdentifier = txtPageIdentifier.trimmed();
    caption = txtPageIdentifier.isEmpty() ? defaultCaption() : txtPageIdentifier;
}

void RaceLogModel::validateTargetET()
{
    if (!IsNumeric(txtTargetET))
        txtTargetET = QStringLiteral("0");
    // The text goes through Val and back, so the field ends in the "#0.00##" form, "0" included.
    txtTargetET = formatNumber(Val(txtTargetET), QStringLiteral("#0.00##"));
}

void RaceLogModel::logFile(const QString& sPath, const QString& sFile)
{
    // The full path goes to sFilePath and the tooltip; the title goes to sFileName and the shown
    // field.
    sFilePath = sPath;
    txtFileNameToolTip = sPath;
    sFileName = sFile;
    txtFileName = sFile;
}
