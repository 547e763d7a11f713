/*
 * Tests the run-log grid model and the list of open log windows. Grid tests start from load(),
 * which builds a caption row plus run 1; filledLog then adds runs and writes "r.c" into each data
 * cell, so any cell that moves can be traced to where it came from. The fixture clears the
 * clipboard that logs share, resets the clock and deletes the column switches after each test so
 * no state leaks between tests. The last test checks that the window list finds the window holding
 * a file by the file's identity and known content, not by the path string.
 */
#include "platform/Clock.h"
#include "platform/FileIdentity.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/RaceLogModel.h"
#include "racelog/RaceLogs.h"
#include "support/MsgBoxRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Every grid test needs load(): without it there is no caption row or run 1 for the other calls to
// work on.
RaceLogModel loadedLog()
{
    RaceLogModel log;
    log.load();
    return log;
}

// Runs 1 to n, each cell of run r in column c holding "r.c".
RaceLogModel filledLog(int runs)
{
    // load() already made run 1, so extra runs start at 2. Each one is also appended to
    // cboRefRunItems so the reference-run list matches the grid, as the reference-run tests
    // require.
    RaceLogModel log = loadedLog();
    for (int r = 2; r <= runs; ++r) {
        log.addRow(QString::number(r));
        log.cboRefRunItems.append(QString::number(r));
    }
    // Column 0 holds the run number and is left alone. For example, run 3 in column 26 (GR) holds
    // "3.26".
    for (int r = 1; r <= runs; ++r)
        for (int c = 1; c < kLogCols; ++c)
            log.setTextMatrix(r, c, QString("%1.%2").arg(r).arg(c));
    return log;
}

const QString kSwitchKey = "SOFTWARE\\Borvenn\\LogColumns\\";

class RaceLogModelTest : public ::testing::Test {
protected:
    RaceLogList raceLogs;
    // sClipboard is shared by every log. Filling it with empty strings means a paste before any
    // copy blanks the run instead of reusing a previous test's data.
    void SetUp() override { raceLogs.sClipboard.fill(QString()); }
    void TearDown() override
    {
        // A null time clears any clock a test fixed, so later tests do not inherit it.
        setClockNow(QDateTime());
        // Only columns from Lane on have registry switches. Deleting them stops a column hidden in
        // one test from staying hidden in the next.
        for (int c = LogCol::Lane; c < kLogCols; ++c)
            DeleteRegistryValue(kSwitchKey, logColumnSwitch(c));
    }
};
} // namespace

// The flat index is row * 34 + column. For (2, 5) that is 2 * 34 + 5 = 73, and the flat array
// holds "2.5" there.
TEST_F(RaceLogModelTest, FLabelIsRowTimesColumnsPlusColumnWithinTheGridOnly)
{
    RaceLogModel log = filledLog(2);
    EXPECT_EQ(log.fLabel(0, 0), 0);
    EXPECT_EQ(log.fLabel(0, 33), 33);
    EXPECT_EQ(log.fLabel(1, 0), 34);
    EXPECT_EQ(log.fLabel(2, 5), 73);
    EXPECT_EQ(log.TextArray(*log.fLabel(2, 5)), QString("2.5"));
    // Each coordinate must be checked on its own. (1, 34) would give 1 * 34 + 34 = 68, which is a
    // valid flat index (run 2, column 0), yet it must be rejected. The 1 << 40 row checks that a
    // huge row is refused rather than wrapping into the grid.
    const std::pair<qint64, qint64> outside[] = {{-1, 0}, {3, 0},  {0, -1},
                                                 {0, 34}, {1, 34}, {qint64(1) << 40, 0}};
    for (const auto& [r, c] : outside) {
        SCOPED_TRACE(QString("%1,%2").arg(r).arg(c).toStdString());
        EXPECT_EQ(log.fLabel(r, c), std::nullopt);
        EXPECT_EQ(log.TextMatrix(r, c), std::nullopt);
        EXPECT_FALSE(log.setTextMatrix(r, c, "x"));
        EXPECT_EQ(log.cellText(r, c), "");
    }
    // With 3 rows the last flat index is 101, so 102 (3 * 34) is the first one past the end, for
    // both reading and writing.
    EXPECT_EQ(log.TextArray(-1), std::nullopt);
    EXPECT_EQ(log.TextArray(3 * 34), std::nullopt);
    EXPECT_FALSE(log.setTextArray(3 * 34, "x"));
}

// A fresh window has the caption row and run 1 only. Column 0 is 570 wide and every other column
// 1000, and every switchable column starts checked.
TEST_F(RaceLogModelTest, NewWindowLayout)
{
    const RaceLogModel log = loadedLog();
    EXPECT_EQ(log.Rows(), 2);
    EXPECT_EQ(log.Cols(), 34);
    const QStringList captions{
        ">>>",     "Time",    "Date",       "Lane",    "RT",       "Delay Box", "60 ft",
        "330 ft",  "660 ft",  "660 MPH",    "1000 ft", "1000 MPH", "1320 ft",   "1320 MPH",
        "Timer 2", "Timer 1", "Shift Time", "Dial-In", "T. Temp",  "AA",        "DA",
        "VP",      "ABP",     "Temp",       "RH",      "AH",       "GR",        "DP",
        "ADR",     "PA",      "WD",         "WS",      "WG",       "AL"};
    for (int c = 0; c < kLogCols; ++c) {
        EXPECT_EQ(log.cellText(0, c), captions[c]);
        EXPECT_EQ(log.ColWidth(c), c == 0 ? 570 : 1000);
        if (c >= LogCol::Lane) {
            EXPECT_TRUE(log.columnItemChecked(c));
        }
    }
    EXPECT_EQ(log.cellText(1, 0), "1");
    EXPECT_EQ(log.cboRefRunItems, QStringList{"1"});
    EXPECT_EQ(log.cboRefRunListIndex(), 0);
    EXPECT_EQ(log.highlightedRun(), 1);
    EXPECT_EQ(log.caption, "Race Log# 1");
    // The switch name, the menu item name and the caption of a column can differ from one another,
    // so each is looked up through its own function.
    EXPECT_EQ(logColumnSwitch(LogCol::TrackTemp), "Track Temp");
    EXPECT_EQ(logColumnItemName(LogCol::mph1320), "mi1320mph");
    EXPECT_EQ(showColumnItemOrder().front(), LogCol::Lane);
    EXPECT_EQ(showColumnItemOrder()[3], LogCol::DialIn);
}

// Only a stored value that is exactly "0" hides a column. "00", " 0" and "false" leave it shown,
// just like "1" or a missing value.
TEST_F(RaceLogModelTest, OnlyASwitchOfExactlyZeroHidesItsColumn)
{
    const std::pair<int, QString> switches[] = {
        {LogCol::RT, "0"},        {LogCol::TrackTemp, "0"}, {LogCol::AL, "0"},
        {LogCol::Lane, "1"},      {LogCol::DelayBox, "00"}, {LogCol::ft60, " 0"},
        {LogCol::ft330, "false"},
    };
    for (const auto& [c, value] : switches)
        SetRegistryValue(kSwitchKey, logColumnSwitch(c), value);
    const RaceLogModel log = loadedLog();
    for (int c = LogCol::Lane; c < kLogCols; ++c) {
        const bool hidden = c == LogCol::RT || c == LogCol::TrackTemp || c == LogCol::AL;
        SCOPED_TRACE(logColumnCaption(c).toStdString());
        // A hidden column has width 0 and a blank caption, and its menu item is unchecked.
        EXPECT_EQ(log.ColWidth(c), hidden ? 0 : 1000);
        EXPECT_EQ(log.cellText(0, c), hidden ? QString() : logColumnCaption(c));
        EXPECT_EQ(log.columnItemChecked(c), !hidden);
    }
}

// Toggling changes only the model it is called on. The second model keeps width 1000, and the test
// checks that no registry switch is written.
TEST_F(RaceLogModelTest, ShowColumnTogglesOnlyThisWindowAndKeepsTheCells)
{
    RaceLogModel log = filledLog(1);
    const RaceLogModel other = filledLog(1);
    log.toggleColumn(LogCol::GR);
    EXPECT_EQ(log.ColWidth(LogCol::GR), 0);
    EXPECT_EQ(log.cellText(0, LogCol::GR), "");
    EXPECT_FALSE(log.columnItemChecked(LogCol::GR));
    // Hiding blanks only the caption. Run 1's data in the column stays.
    EXPECT_EQ(log.cellText(1, LogCol::GR), "1.26");
    log.toggleColumn(LogCol::GR);
    // Showing the column again sets width 1140, not the 1000 the column starts with.
    EXPECT_EQ(log.ColWidth(LogCol::GR), 1140);
    EXPECT_EQ(log.cellText(0, LogCol::GR), "GR");
    EXPECT_TRUE(log.columnItemChecked(LogCol::GR));
    EXPECT_EQ(other.ColWidth(LogCol::GR), 1000);
    // The run number, time and date cannot be hidden.
    log.toggleColumn(LogCol::Time);
    EXPECT_EQ(log.ColWidth(LogCol::Time), 1000);
    // The test reads the switch value back and expects kNoKeyValue, confirming the toggle stored
    // nothing.
    EXPECT_EQ(GetRegistryValue(kSwitchKey, "GR"), kNoKeyValue);
}

TEST_F(RaceLogModelTest, NewRunCarriesSettingsAndStripesEvenRuns)
{
    // The fixed clock makes the new run's time and date predictable: 12-hour time with am/pm, and
    // a date with a two-digit year.
    setClockSteps(QDateTime(QDate(2026, 7, 4), QTime(14, 5, 30)));
    RaceLogModel log = filledLog(3);
    log.newRun();
    EXPECT_EQ(log.Rows(), 5);
    EXPECT_EQ(log.Row, 4);
    EXPECT_EQ(log.cellText(4, 0), "4");
    EXPECT_EQ(log.cellText(4, LogCol::Time), "02:05pm");
    EXPECT_EQ(log.cellText(4, LogCol::Date), "07/04/26");
    // Shift time, dial-in and Timer 1 are copied from the previous run. Run 3 holds "3.16", "3.17"
    // and "3.15" in those columns. Every other data column starts blank.
    EXPECT_EQ(log.cellText(4, LogCol::ShiftTime), "3.16");
    EXPECT_EQ(log.cellText(4, LogCol::DialIn), "3.17");
    EXPECT_EQ(log.cellText(4, LogCol::Timer1), "3.15");
    for (int c = LogCol::Lane; c < kLogCols; ++c) {
        if (c != LogCol::ShiftTime && c != LogCol::DialIn && c != LogCol::Timer1) {
            EXPECT_EQ(log.cellText(4, c), "") << c;
        }
    }
    // Even runs are tinted, so run 4 is tinted and run 5 is not.
    EXPECT_TRUE(log.rowTinted(4));
    EXPECT_EQ(log.cboRefRunItems, (QStringList{"1", "2", "3", "4"}));
    log.newRun();
    EXPECT_FALSE(log.rowTinted(5));
    EXPECT_EQ(log.cboRefRunItems.last(), "5");
}

TEST_F(RaceLogModelTest, DeleteRunRenumbersAndResetsTheReferenceRun)
{
    RaceLogModel log = filledLog(4);
    // The reference run is set to list index 3 (run 4) so the test can check it is reset after the
    // delete.
    log.setRefRunListIndex(3);
    log.Row = 2;
    // The recorder answers every message box with Yes and keeps the prompt, title and buttons for
    // checking.
    MsgBoxRecorder boxes(vbYes);
    EXPECT_TRUE(log.deleteRun());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "QUESTION:\r\n  Do you want to delete run# 2 ?");
    EXPECT_EQ(boxes.calls()[0].title, "Race Log");
    // Yes/No with No as the default button, so just pressing Enter does not delete.
    EXPECT_EQ(boxes.calls()[0].buttons, vbYesNo + vbQuestion + vbDefaultButton2);
    // Row 2 is removed and the runs below move up. Row 2 now holds run 3's data ("3.4") and is
    // renumbered "2". The reference list is rebuilt as "1" to "3" and points back at run 1.
    EXPECT_EQ(log.Rows(), 4);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(log.cellText(r, 0), QString::number(r));
    EXPECT_EQ(log.cellText(2, LogCol::RT), "3.4");
    EXPECT_EQ(log.cellText(3, LogCol::AL), "4.33");
    EXPECT_EQ(log.cboRefRunItems, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(log.cboRefRunListIndex(), 0);
    EXPECT_EQ(log.highlightedRun(), 1);
}

// Answering No must leave the grid, its data and the reference index exactly as they were.
TEST_F(RaceLogModelTest, DeleteRunAnsweredNoOrOnTheOnlyRun)
{
    RaceLogModel log = filledLog(3);
    log.setRefRunListIndex(2);
    log.Row = 2;
    {
        MsgBoxRecorder boxes(vbNo);
        EXPECT_FALSE(log.deleteRun());
    }
    EXPECT_EQ(log.Rows(), 4);
    EXPECT_EQ(log.cboRefRunListIndex(), 2);
    EXPECT_EQ(log.cellText(2, LogCol::RT), "2.4");

    // Deleting the only run does not leave an empty grid. Run 1 stays, blanked in every data
    // column, and the reference list still holds "1".
    RaceLogModel only = filledLog(1);
    only.Row = 1;
    MsgBoxRecorder boxes(vbYes);
    EXPECT_TRUE(only.deleteRun());
    EXPECT_EQ(only.Rows(), 2);
    EXPECT_EQ(only.cellText(1, 0), "1");
    for (int c = 1; c < kLogCols; ++c)
        EXPECT_EQ(only.cellText(1, c), "");
    EXPECT_EQ(only.cboRefRunItems, QStringList{"1"});
}

TEST_F(RaceLogModelTest, ClipboardIsSharedBetweenLogsAndSkipsTheCaptionRow)
{
    RaceLogModel first = filledLog(5);
    RaceLogModel second = filledLog(3);
    // Paste before any copy empties the run.
    second.Row = 3;
    // The clipboard still holds the empty strings from SetUp, so this paste blanks run 3's data
    // while its run number stays.
    second.pasteRun(raceLogs.sClipboard);
    EXPECT_EQ(second.cellText(3, LogCol::Time), "");
    EXPECT_EQ(second.cellText(3, 0), "3");

    first.Row = 5;
    first.copyRun(raceLogs.sClipboard);
    second.Row = 2;
    // Only data columns go through the clipboard. Run 5's data lands in row 2 and column 0 keeps
    // "2".
    second.pasteRun(raceLogs.sClipboard);
    for (int c = 1; c < kLogCols; ++c)
        EXPECT_EQ(second.cellText(2, c), QString("5.%1").arg(c));
    EXPECT_EQ(second.cellText(2, 0), "2");

    first.Row = 1;
    // Cut copies the run and then blanks it, keeping the run number. The paste that follows
    // restores "1.33".
    first.cutRun(raceLogs.sClipboard);
    EXPECT_EQ(first.cellText(1, LogCol::AL), "");
    EXPECT_EQ(first.cellText(1, 0), "1");
    first.pasteRun(raceLogs.sClipboard);
    EXPECT_EQ(first.cellText(1, LogCol::AL), "1.33");

    // The caption row is not a run: nothing is cut from or pasted into it.
    first.Row = 0;
    first.pasteRun(raceLogs.sClipboard);
    first.cutRun(raceLogs.sClipboard);
    EXPECT_EQ(first.cellText(0, LogCol::Time), "Time");
    EXPECT_EQ(raceLogs.sClipboard[LogCol::AL], "1.33");
}

TEST_F(RaceLogModelTest, ReferenceRunCommandAndItsFailures)
{
    RaceLogModel log = filledLog(3);
    log.Row = 3;
    MsgBoxRecorder boxes;
    // The reference run is chosen from Row: Row 3 gives list index 2 and highlights run 3, and the
    // cursor moves to the Time column. Success shows no message box.
    EXPECT_TRUE(log.miReferenceRun());
    EXPECT_EQ(log.cboRefRunListIndex(), 2);
    EXPECT_EQ(log.highlightedRun(), 3);
    EXPECT_EQ(log.Col, LogCol::Time);
    EXPECT_TRUE(boxes.calls().empty());

    // A run beyond the list's items.
    log.addRow("4");
    log.Row = 4;
    // Row 4 would need list index 3, but the list has only three items. The command shows a
    // critical box and keeps index 2.
    EXPECT_FALSE(log.miReferenceRun());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Index error on reference run selection!");
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn");
    EXPECT_EQ(boxes.calls()[0].icon(), vbCritical);
    EXPECT_EQ(log.cboRefRunListIndex(), 2);

    // A listed run beyond the grid's rows.
    log.cboRefRunItems << "4"
                       << "5";
    // List index 4 names run 5, but the grid has rows only up to 4, so the call reports an error
    // instead of highlighting a missing row.
    EXPECT_FALSE(log.setRefRunListIndex(4));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].prompt, "Error on combo box ref run selection!");
    EXPECT_EQ(boxes.calls()[1].title, "Cirrodyn");
}

TEST_F(RaceLogModelTest, DefaultsOfARaceLogType)
{
    // Defaults are read from a registry key named after the log type. The car number is trimmed,
    // and the type becomes both the caption and the page identifier.
    const QString key = "SOFTWARE\\Borvenn\\Main\\Defaults\\Bracket\\";
    SetRegistryValue(key, "PF", "1.5");
    SetRegistryValue(key, "TSR", "0.05");
    SetRegistryValue(key, "TargetET", "9.9");
    SetRegistryValue(key, "CarNumber", " 77A ");
    RaceLogModel typed;
    typed.sRaceLogType = "Bracket";
    typed.iIndex = 1;
    typed.load();
    EXPECT_EQ(typed.txtPF, "1.5");
    EXPECT_EQ(typed.txtTSR, "0.05");
    EXPECT_EQ(typed.txtTargetET, "9.9");
    EXPECT_EQ(typed.txtCarNumber, "77A");
    EXPECT_EQ(typed.caption, "Bracket");
    EXPECT_EQ(typed.txtPageIdentifier, "Bracket");

    const QString bad = "SOFTWARE\\Borvenn\\Main\\Defaults\\Odd\\";
    SetRegistryValue(bad, "PF", "fast");
    SetRegistryValue(bad, "CarNumber", "   ");
    RaceLogModel odd;
    odd.sRaceLogType = "Odd";
    odd.load();
    // A value that is not a number reads as "0", a missing TSR as "0" and a missing target ET as
    // "0.00". A car number of only spaces trims to "".
    EXPECT_EQ(odd.txtPF, "0");
    EXPECT_EQ(odd.txtTSR, "0");
    EXPECT_EQ(odd.txtTargetET, "0.00");
    EXPECT_EQ(odd.txtCarNumber, "");

    RaceLogModel plain;
    plain.iIndex = 4;
    plain.load();
    // Without a type, the caption is the slot index plus one: slot 4 shows "Race Log# 5", and the
    // page identifier stays empty.
    EXPECT_EQ(plain.caption, "Race Log# 5");
    EXPECT_EQ(plain.txtPageIdentifier, "");
}

TEST_F(RaceLogModelTest, LeavingAndValidatingTheFields)
{
    setClockSteps(QDateTime(QDate(2026, 3, 5), QTime(9, 41)));
    // Dates are padded to two-digit month and day with a four-digit year, and "26" becomes "2026".
    // Empty or unreadable text falls back to the clock's date.
    const std::pair<QString, QString> dates[] = {{"2/3/2026", "02/03/2026"},
                                                 {"", "03/05/2026"},
                                                 {"99/99", "03/05/2026"},
                                                 {"7/4/26", "07/04/2026"}};
    for (const auto& [typed, left] : dates) {
        RaceLogModel log;
        log.txtDate = typed;
        log.leaveDate();
        EXPECT_EQ(log.txtDate, left) << typed.toStdString();
    }
    const std::pair<QString, QString> targets[] = {
        {"0", "0.00"}, {"9.9", "9.90"}, {"10.12346", "10.1235"}, {"", "0.00"}, {"abc", "0.00"}};
    for (const auto& [typed, validated] : targets) {
        RaceLogModel log;
        log.txtTargetET = typed;
        log.validateTargetET();
        EXPECT_EQ(log.txtTargetET, validated) << typed.toStdString();
    }

    MsgBoxRecorder boxes;
    RaceLogModel log;
    log.txtPF = "-";
    // Text that is not a number shows an information box and returns false, so focus can stay on
    // the field. The typed text is left unchanged.
    EXPECT_FALSE(log.leavePF());
    log.txtTSR = ".";
    EXPECT_FALSE(log.leaveTSR());
    log.txtTargetET = "";
    EXPECT_FALSE(log.leaveTargetET());
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[0].prompt, "The performance factor is not a number!");
    EXPECT_EQ(boxes.calls()[0].title, "Performance Factor");
    EXPECT_EQ(boxes.calls()[1].prompt, "The throttle stop ratio is not a number!");
    EXPECT_EQ(boxes.calls()[1].title, "Throttle Stop Ratio");
    EXPECT_EQ(boxes.calls()[2].prompt, "The target ET is not a number!");
    EXPECT_EQ(boxes.calls()[2].title, "Target ET");
    EXPECT_EQ(boxes.calls()[2].icon(), vbInformation);
    EXPECT_EQ(log.txtPF, "-"); // the text stays as typed

    log.txtAA = ".";
    // AA and VP differ from PF: a bare "." becomes "0", and a valid value passes through as typed.
    log.leaveAA();
    EXPECT_EQ(log.txtAA, "0");
    log.txtVP = "0.45";
    log.leaveVP();
    EXPECT_EQ(log.txtVP, "0.45");

    RaceLogModel slot2;
    slot2.iIndex = 2;
    slot2.caption = "old";
    // An empty identifier gives the caption "Race Log#" with the slot index plus one (3 here). A
    // non-empty identifier is trimmed and replaces the caption.
    slot2.validatePageIdentifier();
    EXPECT_EQ(slot2.caption, "Race Log# 3");
    slot2.txtPageIdentifier = " SS ";
    slot2.validatePageIdentifier();
    EXPECT_EQ(slot2.txtPageIdentifier, "SS");
    EXPECT_EQ(slot2.caption, "SS");
}

// Runs 2 and 4 are tinted. The caption row and the odd runs are not.
TEST_F(RaceLogModelTest, StripeGridTintsEvenRunsFromTwoOn)
{
    RaceLogModel log = filledLog(5);
    log.stripeGrid();
    for (int r = 0; r < log.Rows(); ++r)
        EXPECT_EQ(log.rowTinted(r), r == 2 || r == 4) << r;
}

namespace {
// An open window as the list sees it: its slot and its file.
struct FiledWindow : RaceLogWindow {
    explicit FiledWindow(QString path) : path(std::move(path)) {}
    int iIndex() const override { return 0; }
    void setTxtAA(const QString&) override {}
    void setTxtVP(const QString&) override {}
    void updatePredictions() override {}
    QString sPagerMessage() const override { return {}; }
    int chkPagerPredictions() const override { return 0; }
    QString txtPageIdentifier() const override { return {}; }
    QString sFilePath() const override { return path; }
    std::optional<FileContent> fileAsKnown() const override { return known; }
    QString path;
    // This default initializer uses the member path, which is declared above known and so is
    // already set when known is filled.
    std::optional<FileContent> known = fileContent(path); // as read when the window opened
};
} // namespace

// A file is held by the window whose file it is, by whatever name it is reached; a name that
// reaches no file yet is held by the window bound to that very name.
TEST(RaceLogListHolding, AFileIsKnownByWhatItIsNotByItsName)
{
    QTemporaryDir dir;
    const QString held = dir.filePath("held.qrl");
    const QString other = dir.filePath("other.qrl");
    // Both files start empty, so holding has to tell them apart by identity, not by content.
    for (const QString& path : {held, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkdir(dir.filePath("sub")));
    ASSERT_TRUE(QFile::link(held, dir.filePath("link.qrl")));
    // A relative link target resolves against the link's own directory, so it reaches held.qrl.
    ASSERT_TRUE(QFile::link("held.qrl", dir.filePath("relative link.qrl")));
    // QFile::link makes only symbolic links, so the hard link is made with the POSIX link call.
    ASSERT_EQ(::link(QFile::encodeName(held).constData(),
                     QFile::encodeName(dir.filePath("hard.qrl")).constData()),
              0);
    const QString notYet = dir.filePath("not yet.qrl");
    // A save through a link to no file makes the file it points to.
    ASSERT_TRUE(QFile::link("not yet.qrl", dir.filePath("dangling.qrl")));
    // A link to a link, both ending at a name with no file yet, which should still resolve to the
    // naming window.
    ASSERT_TRUE(QFile::link(dir.filePath("dangling.qrl"), dir.filePath("sub/dangling twice.qrl")));

    RaceLogList list;
    // The unsaved window has an empty path. Registering it lets the "no name" case check that an
    // empty path matches no window.
    FiledWindow unsaved{QString()};
    FiledWindow holder{held};
    FiledWindow otherHolder{other};
    FiledWindow naming{notYet};
    list.takeRaceLogSlot(&unsaved);
    list.takeRaceLogSlot(&holder);
    list.takeRaceLogSlot(&otherHolder);
    list.takeRaceLogSlot(&naming);

    const struct {
        const char* what;
        QString path;
        RaceLogWindow* holder;
    } cases[] = {
        {"the same path", held, &holder},
        {"another path", dir.path() + "/sub/../held.qrl", &holder},
        {"a symbolic link", dir.filePath("link.qrl"), &holder},
        {"a relative symbolic link", dir.filePath("relative link.qrl"), &holder},
        {"a hard link", dir.filePath("hard.qrl"), &holder},
        {"another file", other, &otherHolder},
        {"a file no window holds", dir.filePath("sub"), nullptr},
        {"a name with no file yet", dir.path() + "/sub/../not yet.qrl", &naming},
        {"a link to a name with no file yet", dir.filePath("dangling.qrl"), &naming},
        {"a link to that link", dir.filePath("sub/dangling twice.qrl"), &naming},
        {"another name with no file", dir.filePath("none.qrl"), nullptr},
        {"no name", QString(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list.holding(c.path), c.holder);
        // The window itself is not another window holding its file.
        if (c.holder) {
            // The second argument leaves that window out of the search, so a window does not count
            // as another window holding its own file.
            EXPECT_EQ(list.holding(c.path, c.holder), nullptr);
        }
    }
    // Written anew by another program, it is no longer the file the window read: no window
    // holds it, by any name.
    {
        QFile file(held);
        // Appending gives the file new content that the holder's snapshot does not match.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("another program's runs");
    }
    EXPECT_TRUE(holder.fileChangedOnDisk());
    EXPECT_FALSE(otherHolder.fileChangedOnDisk());
    EXPECT_FALSE(naming.fileChangedOnDisk());
    // After the change, no name reaches the holder, neither the path itself nor the hard link.
    EXPECT_EQ(list.holding(held), nullptr);
    EXPECT_EQ(list.holding(dir.filePath("hard.qrl")), nullptr);
    // Written by the window itself, it is held again.
    holder.known = fileContent(held);
    EXPECT_EQ(list.holding(dir.filePath("hard.qrl")), &holder);
    // Once its slot is released, the window no longer holds anything.
    list.releaseRaceLogSlot(&holder);
    EXPECT_EQ(list.holding(dir.filePath("hard.qrl")), nullptr);
}
