#pragma once
// What one race log window holds, without the window: the run grid's cell texts, captions and
// column widths, the log property fields, the reference run, the prediction texts and the row
// commands. The race log window shows and edits exactly this; the file store, the prediction,
// run completion and the exports read and write it.
#include "racelog/RaceLogs.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// Grid columns by number.
namespace LogCol {
enum : int {
    Run = 0,
    Time = 1,
    Date = 2,
    Lane = 3,
    RT = 4,
    DelayBox = 5,
    ft60 = 6,
    ft330 = 7,
    ft660 = 8,
    mph660 = 9,
    ft1000 = 10,
    mph1000 = 11,
    ft1320 = 12,
    mph1320 = 13,
    Timer2 = 14,
    Timer1 = 15,
    ShiftTime = 16,
    DialIn = 17,
    TrackTemp = 18,
    AA = 19,
    DA = 20,
    VP = 21,
    ABP = 22,
    Temp = 23,
    RH = 24,
    AH = 25,
    GR = 26,
    DP = 27,
    ADR = 28,
    PA = 29,
    WD = 30,
    WS = 31,
    WG = 32,
    AL = 33,
};
}
constexpr int kLogCols = 34;

// Widths in twips.
constexpr int kRunColumnWidth = 570;
constexpr int kLaidOutColumnWidth = 1000;
constexpr int kShownAgainColumnWidth = 1140;

// Caption of grid column c (row 0 as laid out; ">>>" for the corner).
QString logColumnCaption(int c);
// Name of the column's log-column switch and its Show Column item caption; empty for 0 to 2.
QString logColumnSwitch(int c);
// Name of the column's Show Column item ("miLane"); empty for 0 to 2.
QString logColumnItemName(int c);
// The 31 optional columns in the order of the Show Column submenu.
const std::array<int, 31>& showColumnItemOrder();

// A text read as an input of the prediction or of run completion: Ok with its value, Stop when
// it is not numeric (the silent end), Fail for a cell outside the grid (nothing) or a number
// beyond a double (the failures both report).
enum class Take { Stop, Fail, Ok };
Take takeNumber(const std::optional<QString>& text, double& value);

inline const QString kLogColumnsKey = QStringLiteral("SOFTWARE\\Borvenn\\LogColumns\\");
inline const QString kDefaultsKey = QStringLiteral("SOFTWARE\\Borvenn\\Main\\Defaults\\");

class RaceLogModel {
public:
    RaceLogModel();

    // ---- window identity ----------------------------------------------------------------
    qint16 iIndex = 0;             // slot in RaceLogs; the window's number is iIndex + 1
    QString sRaceLogType;          // named defaults of a new race log; empty for a file
    QString sFileName;             // file title
    QString sFilePath;             // full path; empty until logFile
    QString caption;               // the window's caption
    QString sPagerMessage;         // pager text of the last prediction
    QString sPrediction;           // the last prediction line
    bool pagerPredictions = false; // chkPagerPredictions

    // ---- property fields (texts as the entry fields hold them) --------------------------
    QString txtCarNumber;
    QString txtDate;
    QString txtPageIdentifier;
    QString txtPF = QStringLiteral("0");
    QString txtTSR = QStringLiteral("0");
    QString txtTargetET = QStringLiteral("0.00");
    QString txtAA = QStringLiteral("0.00");
    QString txtVP = QStringLiteral("0.00");
    QString txtNotes;
    QString cboRaceTrack;       // the text of the race track list
    QString txtFileName;        // shows the file title
    QString txtFileNameToolTip; // shows the full path

    // The window's default caption: "Race Log# " and the window's number.
    QString defaultCaption() const;

    // ---- the grid ----------------------------------------------------------------------
    qint32 Rows() const { return m_rows; }
    qint32 Cols() const { return kLogCols; }
    // Flat index of the cell (lRow, lCol): lRow * Cols + lCol. Unlike the bare arithmetic it
    // answers nothing for a cell outside the grid, so a bad index is the caller's failure path.
    std::optional<qint32> fLabel(qint64 lRow, qint64 lCol) const;
    std::optional<QString> TextArray(qint64 index) const;
    bool setTextArray(qint64 index, const QString& text);
    std::optional<QString> TextMatrix(qint64 row, qint64 col) const;
    bool setTextMatrix(qint64 row, qint64 col, const QString& text);
    // The cell text, or empty for a cell outside the grid (for readers that treat both alike).
    QString cellText(qint64 row, qint64 col) const
    {
        return TextMatrix(row, col).value_or(QString());
    }

    int ColWidth(int col) const;
    void setColWidth(int col, int width);
    // Show Column item of column c ticked (the column shown by its own command).
    bool columnItemChecked(int col) const;

    // A row appended at the end whose run-number cell holds text (AddItem at Rows).
    void addRow(const QString& firstCell);
    // Removes row r (r >= 1); false when it is not a run row.
    bool removeRow(qint64 row);
    // Light-yellow tint of a row's run cells (0xC0FFFF).
    bool rowTinted(qint64 row) const;
    void setRowTinted(qint64 row, bool tinted);
    // Tints every even run row from 2 on, as the main window does after a file has loaded.
    void stripeGrid();

    // Current cell.
    qint32 Row = 0;
    qint32 Col = 0;

    // The logic of the window's load: the grid laid out, the named defaults read, reference
    // run 1, no file, the corner cell current.
    void load();
    // The layout of a new window: captions, run numbers, widths, and the columns whose
    // log-column switch reads exactly "0" hidden.
    void layoutLogGrid();
    // Show/hide command of the column's Show Column item: hides a ticked column, shows an
    // unticked one at 1140 twips with its caption. Only this window changes.
    void toggleColumn(int col);

    // ---- reference run ------------------------------------------------------------------
    // cboRefRun: its items ("1" to "N") and the index of the chosen one (-1: none).
    QStringList cboRefRunItems{QStringLiteral("1")};
    qint32 cboRefRunListIndex() const { return m_refRunIndex; }
    // Chooses an item the way a click on the list does, then highlights the reference run.
    // False, after "Error on combo box ref run selection!", when the run lies beyond the grid;
    // an index outside the list is refused without a change.
    bool setRefRunListIndex(qint32 index);
    // The run whose number cell is highlighted (0 when none is).
    qint32 highlightedRun() const { return m_highlightedRun; }
    // "Reference Run" command on the current run. False, after "Index error on reference run
    // selection!", when the run lies beyond the runs the list holds.
    bool miReferenceRun();

    // ---- row commands -----------------------------------------------------------------
    // Appends a run stamped with the clock, carrying the previous run's shift time, dial-in and
    // timer 1, and makes it current.
    void newRun();
    // Asks "Do you want to delete run# ..." and deletes the current run on Yes. True when a run
    // was deleted or emptied.
    bool deleteRun();
    // The run clipboard (the state's sClipboard, shared by every race log). The caption row is
    // never cut, copied or pasted: it is not a run.
    void cutRun(RunClipboard& sClipboard);
    void copyRun(RunClipboard& sClipboard);
    void pasteRun(const RunClipboard& sClipboard);

    // ---- property fields: leaving and validating --------------------------------------
    // The named defaults of sRaceLogType (or the general ones) into the fields, the caption
    // and the page identifier, as a new window's load reads them; then reference run 1.
    void loadDefaults();
    // txtDate: a date is rewritten "MM/DD/YYYY", anything else becomes today's date.
    void leaveDate();
    // Today's date into txtDate (the date button).
    void setDateToday();
    // txtPF, txtTSR, txtTargetET: false, after the field's message, when the text is not numeric;
    // the text stays as typed.
    bool leavePF();
    bool leaveTSR();
    bool leaveTargetET();
    // txtAA, txtVP: a text that is not numeric becomes "0".
    void leaveAA();
    void leaveVP();
    // Page identifier trimmed; the caption becomes it, or the default caption when empty.
    void validatePageIdentifier();
    // Target ET: not numeric becomes "0", then written as its number with "#0.00##".
    void validateTargetET();

    // logFile: the window's file.
    void logFile(const QString& sPath, const QString& sFile);

    // True when a run cell or the notes hold more than blanks: what the racer typed or brought
    // in, as against the defaults of a new window.
    bool holdsEntries() const;

    // One prediction failure box at a time per window.
    bool predictionBoxOpen = false;

private:
    qint32 m_rows = 2;
    std::vector<QString> m_cells; // Rows x Cols, row by row
    std::vector<bool> m_tinted;   // per row
    std::array<int, kLogCols> m_widths{};
    std::array<bool, kLogCols> m_checked{};
    qint32 m_refRunIndex = -1;
    qint32 m_highlightedRun = 0;
    bool currentRunRow(qint32& row) const;
};
