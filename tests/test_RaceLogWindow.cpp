// The race log window as a racer uses it: runs typed through the in-cell editors, the side
// panel's fields, predictions by hand and from live readings, the row commands and imports,
// saving, closing and opening again.
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/Pager.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/RaceLogs.h"
#include "racelog/Racepak.h"
#include "racelog/TimeSlip.h"
#include "shared/WeatherLog.h"
#include "support/MsgBoxRecorder.h"
#include "support/RaceLogWidgets.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using fixture::RaceLogUnderTest;

// Each test gets a fresh CirrodynState for its windows and a MsgBoxRecorder that records every
// message box and answers No until setAnswer changes it.
class RaceLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored column layout, type defaults and the last folder are cleared, so every window
        // starts from the built-in settings.
        DeleteRegistryKey("SOFTWARE\\Borvenn", "LogColumns");
        for (const char* name : {"PF", "TSR", "TargetET", "CarNumber"})
            DeleteRegistryValue(kDefaultsKey, name);
        DeleteRegistryValue(kRaceLogPathKey, "0");
        // The clock is fixed from 14:05:09, which is why "now" shows up in expectations as 02:05pm
        // and "today" as the fixed day.
        setClockSteps(QDateTime(QDate(2026, 7, 4), QTime(14, 5, 9)));
        // With automatic updates on, a live reading writes AA and VP into the panel fields.
        state.switches.bAutoUpdates = true;
    }
    void TearDown() override
    {
        // Reset so no file dialog answer or fixed clock carries over into the next test.
        setFileDialogHandler(nullptr);
        setClockNow(QDateTime());
    }

    // A new race log window in slot 0, shown and active, as the main window makes one.
    std::unique_ptr<RaceLogUnderTest> newWindow(const QString& type = QString())
    {
        auto window =
            std::make_unique<RaceLogUnderTest>(state.raceLogs, state.reading, state.switches);
        // The unique_ptr owns the window, so closing it must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Registers the window in raceLogs and uses the slot it gets, before the type is set and
        // load() runs, in the order the main window follows.
        window->setIndex(state.raceLogs.takeRaceLogSlot(window.get()));
        window->setRaceLogType(type);
        window->load();
        window->show();
        QApplication::setActiveWindow(window.get());
        // EXPECT, since gtest's ASSERT macros only work in functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // Keys typed on run's cell of column col: the first opens the editor, the rest go to it,
    // then the closing key.
    static void typeInto(RaceLogUnderTest& w, int run, int col, const QString& keys,
                         Qt::Key end = Qt::Key_Return)
    {
        // Runs and columns are counted as in the log's text matrix, where row 0 holds the captions
        // and column 0 the run numbers; model indices start at 0, hence the minus one.
        w.gridLog->setCurrentIndex(w.gridModel->index(run - 1, col - 1));
        // The first key goes to the grid, which opens the cell editor with it; the rest of the
        // keys go to the editor.
        QTest::keyClicks(w.gridLog, keys.left(1));
        QWidget* editor = w.openEditor();
        ASSERT_NE(editor, nullptr) << "no editor opened on run " << run << " column " << col;
        QTest::keyClicks(editor, keys.mid(1));
        // Return writes the entry back, Escape drops it, Down moves in the lane list.
        QTest::keyClick(editor, end);
    }

    static void typeField(QLineEdit* field, const QString& keys)
    {
        // Focus and select all first, so the typed keys replace what the field held.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, keys);
    }

    CirrodynState state;
    MsgBoxRecorder boxes{vbNo};
};

TEST_F(RaceLogWindowTest, ANewWindowShowsTheGridOfItsTypeWithTheFirstRunCellCurrent)
{
    // Defaults are read from the subkey named after the log type; the car number's blanks are
    // trimmed away.
    SetRegistryValue(kDefaultsKey + "Drag\\", "PF", "1.5");
    SetRegistryValue(kDefaultsKey + "Drag\\", "CarNumber", "  77 ");
    // A column stored as 0 starts hidden.
    SetRegistryValue(kLogColumnsKey, "Track Temp", "0");
    auto w = newWindow("Drag");
    EXPECT_EQ(w->windowTitle(), "Drag");
    EXPECT_EQ(w->ui.txtPageIdentifier->text(), "Drag");
    EXPECT_EQ(w->ui.txtPF->text(), "1.5");
    // TSR and Target ET have no stored default and show zero in their own formats.
    EXPECT_EQ(w->ui.txtTSR->text(), "0");
    EXPECT_EQ(w->ui.txtTargetET->text(), "0.00");
    EXPECT_EQ(w->ui.txtCarNumber->text(), "77");
    EXPECT_EQ(w->ui.txtDate->text(), "");
    // The panel starts closed, which the corner cell shows as ">>>".
    EXPECT_FALSE(w->tabLog->isVisible());
    EXPECT_EQ(w->gridModel->rowCount(), 1);
    EXPECT_EQ(w->gridModel->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(
        w->gridModel->headerData(LogCol::ft60 - 1, Qt::Horizontal, Qt::DisplayRole).toString(),
        "60 ft");
    EXPECT_EQ(w->log().cellText(0, 0), ">>>");
    // The switched-off column is hidden, its item unticked; the others keep 1000 twips.
    EXPECT_TRUE(w->gridLog->isColumnHidden(LogCol::TrackTemp - 1));
    EXPECT_FALSE(w->miShowColumn->findChild<QAction*>("miTrackTemp")->isChecked());
    // 1000 twips at 15 twips a pixel make 66.7, shown as 67.
    EXPECT_EQ(w->gridLog->columnWidth(LogCol::RT - 1), 67);
    EXPECT_EQ(w->gridLog->currentIndex(), w->gridModel->index(0, 0));
    EXPECT_EQ(w->ui.cboRefRun->currentText(), "1");
    // Removes the type's defaults again for later tests.
    DeleteRegistryKey(kDefaultsKey, "Drag");
}

TEST_F(RaceLogWindowTest, TypedRunsReachTheirCellsThroughTheEditorsAndTheirChecks)
{
    auto w = newWindow();
    struct Case {
        const char* name;
        int col;
        QString keys;
        QString cell;
    } cases[] = {
        {"number", LogCol::RT, "7", "7"},
        {"letters are filtered out", LogCol::ft60, "1.1a0b1", "1.101"},
        {"not a number is emptied", LogCol::ft330, "1.2.3", ""},
        {"negative", LogCol::DialIn, "-0.5", "-0.5"},
        {"time", LogCol::Time, "9:05pm", "09:05pm"},
        {"not a time gives the clock", LogCol::Time, "25", "02:05pm"},
        {"date", LogCol::Date, "7/4/2026", "07/04/26"},
        {"not a date gives today", LogCol::Date, "99", "07/04/26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeInto(*w, 1, c.col, c.keys);
        // After the closing key no editor is left open.
        EXPECT_EQ(w->openEditor(), nullptr);
        // Enter leaves the current cell where it was, and the grid has the focus.
        EXPECT_EQ(w->gridLog->currentIndex().column(), c.col - 1);
        EXPECT_TRUE(w->gridLog->hasFocus());
        EXPECT_EQ(w->log().cellText(1, c.col), c.cell);
        // The model shows the same text as the log's matrix.
        EXPECT_EQ(w->gridModel->index(0, c.col - 1).data().toString(), c.cell);
    }

    // The lane list: a blank opens it on the cell's lane, Down picks Right.
    typeInto(*w, 1, LogCol::Lane, " ", Qt::Key_Down);
    // Return on the open list writes the picked lane to the cell.
    QTest::keyClick(w->openEditor(), Qt::Key_Return);
    EXPECT_EQ(w->log().cellText(1, LogCol::Lane), "Right");

    // Escape leaves the cell as it was.
    typeInto(*w, 1, LogCol::RT, "9", Qt::Key_Escape);
    EXPECT_EQ(w->log().cellText(1, LogCol::RT), "7");
    EXPECT_EQ(w->openEditor(), nullptr);

    // Moving to another cell writes the open editor back first.
    w->gridLog->setCurrentIndex(w->gridModel->index(0, LogCol::AA - 1));
    // The "2" opens the editor and "000" follows into it; no Return is typed, so only the move to
    // VP can write 2000 back.
    QTest::keyClicks(w->gridLog, "2");
    QTest::keyClicks(w->openEditor(), "000");
    w->gridLog->setCurrentIndex(w->gridModel->index(0, LogCol::VP - 1));
    EXPECT_EQ(w->log().cellText(1, LogCol::AA), "2000");
    EXPECT_EQ(w->openEditor(), nullptr);
    // No typed key ever reaches the run numbers or the captions.
    EXPECT_EQ(w->log().cellText(1, 0), "1");
    EXPECT_EQ(w->log().cellText(0, LogCol::RT), "RT");
}

TEST_F(RaceLogWindowTest, APrintableKeyOnANumberCellStartsTheEntryWithIt)
{
    auto w = newWindow();
    typeInto(*w, 1, LogCol::RT, "10.5");
    // RT holds 10.5 going in; a printable key replaces it with the key, caret after it, while a
    // blank or Backspace opens the editor on the old text, all of it selected.
    const struct {
        const char* name;
        Qt::Key key;
        QString text; // as the keyboard sends it with the key
        QString shown;
        bool cellSelected;
    } cases[] = {
        {"digit", Qt::Key_7, "7", "7", false},
        {"minus", Qt::Key_Minus, "-", "-", false},
        {"a key the editor refuses later", Qt::Key_X, "x", "x", false},
        {"plus", Qt::Key_Plus, "+", "+", false},
        {"blank", Qt::Key_Space, " ", "10.5", true},
        {"Backspace", Qt::Key_Backspace, "\b", "10.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->gridLog->setCurrentIndex(w->gridModel->index(0, LogCol::RT - 1));
        // The key is sent together with its text, as a real keyboard sends it.
        QTest::sendKeyEvent(QTest::Click, w->gridLog, c.key, c.text, Qt::NoModifier);
        auto* editor = qobject_cast<QLineEdit*>(w->openEditor());
        // Number cells are edited in the window's own txtEdit.
        ASSERT_EQ(editor, w->ui.txtEdit);
        EXPECT_EQ(editor->text(), c.shown);
        EXPECT_EQ(editor->selectedText(), c.cellSelected ? c.shown : QString());
        if (!c.cellSelected) {
            EXPECT_EQ(editor->cursorPosition(), 1);
        }
        // Escape each time, so RT keeps 10.5 for the next case.
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(w->log().cellText(1, LogCol::RT), "10.5");
    }
    // The key begins the new value; the editor's filter takes the keys after it.
    typeInto(*w, 1, LogCol::RT, "-2x5");
    // The leading minus starts the entry and the filter drops the x: "-2x5" becomes "-25".
    EXPECT_EQ(w->log().cellText(1, LogCol::RT), "-25");
}

TEST_F(RaceLogWindowTest, PanelFieldsSelectTheirTextOnFocusAndCellEditorsKeepTheTypedKey)
{
    auto w = newWindow();
    // Brings up the settings page, so PF, TSR and the car number are shown and can take the focus.
    w->command("miSettings");
    const struct {
        QLineEdit* field;
        QString text;
    } fields[] = {{w->ui.txtPF, "1.5"}, {w->ui.txtTSR, "0.5"}, {w->ui.txtCarNumber, "77"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field->objectName().toStdString());
        f.field->setText(f.text);
        // The grid takes the focus first, so each field gets a fresh focus-in.
        w->gridLog->setFocus();
        f.field->setFocus();
        EXPECT_TRUE(testenv::waitFor([&] { return f.field->selectedText() == f.text; }));
    }

    // The key that opened the editor stays the entry's start, caret behind it.
    w->gridLog->setCurrentIndex(w->gridModel->index(0, LogCol::RT - 1));
    QTest::keyClicks(w->gridLog, "7");
    auto* editor = qobject_cast<QLineEdit*>(w->openEditor());
    ASSERT_NE(editor, nullptr);
    // Lets any queued select-all run before checking that none happened.
    QApplication::processEvents();
    EXPECT_EQ(editor->selectedText(), "");
    EXPECT_EQ(editor->cursorPosition(), 1);
}

TEST_F(RaceLogWindowTest, TabSkipsHiddenColumnsAndWrapsToTheRunsFirstCell)
{
    auto w = newWindow();
    // Each miRT command toggles the RT column: hidden here, shown again at the end.
    w->command("miRT"); // hides RT
    EXPECT_TRUE(w->gridLog->isColumnHidden(LogCol::RT - 1));
    const struct {
        int from;
        int to;
    } cases[] = {
        {LogCol::Lane, LogCol::DelayBox}, {LogCol::AL, LogCol::Time}, {LogCol::Time, LogCol::Date}};
    for (const auto& c : cases) {
        w->gridLog->setCurrentIndex(w->gridModel->index(0, c.from - 1));
        QTest::keyClick(w->gridLog, Qt::Key_Tab);
        EXPECT_EQ(w->gridLog->currentIndex().column(), c.to - 1) << c.from;
        EXPECT_EQ(w->openEditor(), nullptr);
    }
    w->command("miRT");
    EXPECT_FALSE(w->gridLog->isColumnHidden(LogCol::RT - 1));
    // 1140 twips at 15 twips a pixel make exactly 76.
    EXPECT_EQ(w->gridLog->columnWidth(LogCol::RT - 1), 76); // 1140 twips
}

TEST_F(RaceLogWindowTest, PredictShowsTheWorkedExampleInTheCaptionAndLiveReadingsRenewIt)
{
    auto w = newWindow();
    // Run 1 gets a finish ET, air, a Timer2 and vapour pressure to predict from.
    typeInto(*w, 1, LogCol::ft1320, "10.5");
    typeInto(*w, 1, LogCol::AA, "2000");
    typeInto(*w, 1, LogCol::Timer2, "3.5");
    typeInto(*w, 1, LogCol::VP, "0.5");
    w->command("miPredict");
    EXPECT_TRUE(w->tabLog->isVisible());
    // Predict opens the panel on its page with index 2; the corner turns to "<<<".
    EXPECT_EQ(w->tabLog->currentIndex(), 2);
    EXPECT_EQ(w->log().cellText(0, 0), "<<<");
    typeField(w->ui.txtAA, "2500");
    typeField(w->ui.txtTargetET, "10.6");
    typeField(w->ui.txtVP, "0.4");
    w->command("miSettings");
    typeField(w->ui.txtPF, "1");
    typeField(w->ui.txtTSR, "0.05");
    QTest::mouseClick(w->ui.cmdPredict, Qt::LeftButton);
    // The caption gives the predicted ET and the TS at the target, whose 10.6 shows as 10.60; the
    // pager message is the same text under its own prefix.
    EXPECT_EQ(w->windowTitle(), "Race Log# 1  ET: 10.5402  TS @ 10.60: 3.7896");
    EXPECT_EQ(w->sPagerMessage(), "RaceLog# 1> ET: 10.5402  TS @ 10.60: 3.7896");

    // A live reading writes AA and VP into the fields and renews the caption.
    WeatherData reading = testenv::sampleReading();
    reading.AA = 2000;
    // The reading's AA and its VP, 0.4355, reach the fields and the prediction is worked again
    // from them.
    runLiveFanOut(state, reading, QTime(14, 5, 9));
    EXPECT_EQ(w->ui.txtAA->text(), "2000");
    EXPECT_EQ(w->ui.txtVP->text(), "0.4355");
    EXPECT_EQ(w->windowTitle(), "Race Log# 1  ET: 10.5001  TS @ 10.60: 3.9924");

    // With automatic updates off the fields stay, the prediction is still renewed.
    state.switches.bAutoUpdates = false;
    reading.AA = 3000;
    runLiveFanOut(state, reading, QTime(14, 5, 9));
    // AA stays 2000 although the reading says 3000.
    EXPECT_EQ(w->ui.txtAA->text(), "2000");

    // The pager's page carries the prediction of a log whose pager box is checked.
    QTest::mouseClick(w->ui.chkPagerPredictions, Qt::LeftButton);
    EXPECT_EQ(w->chkPagerPredictions(), 1);
    Pager pager(state);
    QStringList sent;
    // The port always answers open and every page written is collected in sent.
    pager.portOpen = [] { return true; };
    pager.write = [&sent](const QString& text) { sent << text; };
    pager.forcePage();
    // One tick after forcePage writes exactly one page, holding this log's prediction between the
    // other readings.
    pager.tick();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(" RaceLog# 1> ET: 10.5001  TS @ 10.60: 3.9924 ABP="))
        << sent[0].toStdString();
}

TEST_F(RaceLogWindowTest, FieldsCorrectTheirTextsWhenLeftAndSayAWrongOneOnce)
{
    auto w = newWindow();
    // Slot 2, so the default caption used further down is "Race Log# 3".
    w->setIndex(2);
    w->command("miSettings");
    struct Case {
        const char* name;
        QLineEdit* field;
        QString keys;
        // The car number keeps only letters and digits, upper-cased; PF keeps minus and point but
        // drops the x, TSR drops the minus.
        QString text;
    } cases[] = {
        {"car number upper-cased", w->ui.txtCarNumber, "a1-b.", "A1B"},
        {"date rewritten", w->ui.txtDate, "2/3/2026", "02/03/2026"},
        {"no date gives today", w->ui.txtDate, "99/99", "07/04/2026"},
        {"page identifier letters only", w->ui.txtPageIdentifier, "ab1", "ab"},
        {"PF keys", w->ui.txtPF, "1-.x", "1-."},
        {"TSR keys", w->ui.txtTSR, "1-.", "1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeField(c.field, c.keys);
        // Moving to the car number and then to TSR leaves every field once, the two of them
        // included, so each correction runs before the check.
        w->ui.txtCarNumber->setFocus();
        w->ui.txtTSR->setFocus();
        EXPECT_EQ(c.field->text(), c.text);
    }
    // The caption follows the page identifier, "ab".
    EXPECT_EQ(w->windowTitle(), "ab");
    // Cleared page identifier: the default caption of slot 2.
    typeField(w->ui.txtPageIdentifier, "");
    // typeField with no keys only selects the text; Backspace deletes it.
    QTest::keyClick(w->ui.txtPageIdentifier, Qt::Key_Backspace);
    w->ui.txtCarNumber->setFocus();
    EXPECT_EQ(w->windowTitle(), "Race Log# 3");

    // A wrong performance factor is said once and gets the focus back once.
    const size_t before = boxes.calls().size();
    typeField(w->ui.txtPF, "-");
    w->ui.txtTSR->setFocus();
    // Processed so the queued check and its message box run before counting.
    QApplication::processEvents();
    ASSERT_EQ(boxes.calls().size(), before + 1);
    EXPECT_EQ(boxes.calls().back().prompt, "The performance factor is not a number!");
    EXPECT_EQ(boxes.calls().back().title, "Performance Factor");
    // The focus goes back to the wrong field once.
    EXPECT_TRUE(w->ui.txtPF->hasFocus());
    w->ui.txtTSR->setFocus();
    QApplication::processEvents();
    // Leaving it a second time shows no new box and keeps the focus on TSR; the text stays
    // uncorrected.
    EXPECT_EQ(boxes.calls().size(), before + 1);
    EXPECT_TRUE(w->ui.txtTSR->hasFocus());
    EXPECT_EQ(w->ui.txtPF->text(), "-");

    // Target ET left for another field of the window is validated and formatted.
    typeField(w->ui.txtTargetET, "10.12346");
    w->ui.txtAA->setFocus();
    // Rounded to four decimals: 10.12346 gives 10.1235.
    EXPECT_EQ(w->ui.txtTargetET->text(), "10.1235");
    typeField(w->ui.txtAA, ".");
    w->ui.txtVP->setFocus();
    // A lone point is no number and becomes 0.
    EXPECT_EQ(w->ui.txtAA->text(), "0");
}

TEST_F(RaceLogWindowTest, RunPopupCommandsActOnTheClickedRun)
{
    auto w = newWindow();
    typeInto(*w, 1, LogCol::Timer1, "3.15");
    typeInto(*w, 1, LogCol::DialIn, "9.9");
    w->command("miNewRun");
    w->command("miNewRunNum");
    ASSERT_EQ(w->gridModel->rowCount(), 3);
    // Run 2 is stamped with the clock's 02:05pm; run 3 carries run 1's Timer1.
    EXPECT_EQ(w->log().cellText(2, LogCol::Time), "02:05pm");
    EXPECT_EQ(w->log().cellText(3, LogCol::Timer1), "3.15");
    EXPECT_EQ(w->gridModel->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 192));
    EXPECT_EQ(w->ui.cboRefRun->count(), 3);

    // prepareRunPopup answers true for an existing run and names it in the Delete item.
    ASSERT_TRUE(w->prepareRunPopup(3));
    EXPECT_EQ(w->miRow->findChild<QAction*>("miDelete")->text(), "Delete Run# 3");
    // Run 1 is the reference run to begin with, so the item is ticked only on run 1.
    EXPECT_FALSE(w->miRow->findChild<QAction*>("miReferenceRun")->isChecked());
    w->command("miCopy");
    ASSERT_TRUE(w->prepareRunPopup(1));
    EXPECT_TRUE(w->miRow->findChild<QAction*>("miReferenceRun")->isChecked());
    // Cut clears run 1's cells but keeps its number; Paste then brings back run 3's copied Timer1.
    w->command("miCut");
    EXPECT_EQ(w->log().cellText(1, LogCol::Timer1), "");
    EXPECT_EQ(w->log().cellText(1, 0), "1");
    w->command("miPaste");
    EXPECT_EQ(w->log().cellText(1, LogCol::Timer1), "3.15");
    // There is no run 4, so no pop-up is prepared.
    EXPECT_FALSE(w->prepareRunPopup(4));

    ASSERT_TRUE(w->prepareRunPopup(2));
    w->command("miReferenceRun");
    EXPECT_EQ(w->ui.cboRefRun->currentText(), "2");
    EXPECT_EQ(w->gridModel->headerData(1, Qt::Vertical, Qt::BackgroundRole).value<QColor>(),
              QColor(18, 205, 32));

    boxes.setAnswer(vbYes);
    ASSERT_TRUE(w->prepareRunPopup(2));
    w->command("miDelete");
    EXPECT_EQ(w->gridModel->rowCount(), 2);
    EXPECT_EQ(w->ui.cboRefRun->count(), 2);
    // After run 2 is deleted, two runs are left and the reference falls back to run 1.
    EXPECT_EQ(w->ui.cboRefRun->currentText(), "1");
}

// A key pressed on the grid with the text the keyboard raises for it under X11.
void pressOnGrid(QWidget* grid, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Both press and release are sent straight to the grid, as a real key would be.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(grid, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(grid, &release);
}

// The run's whole row from column 0, the run number, through every column the clipboard holds.
RunClipboard runCells(RaceLogUnderTest& w, int run)
{
    RunClipboard cells;
    for (int c = 0; c < int(cells.size()); ++c)
        cells[size_t(c)] = w.log().cellText(run, c);
    return cells;
}

TEST_F(RaceLogWindowTest, LinuxClipboardKeysAndDeleteLeaveTheRunAndTheCopiedRunAsTheyWere)
{
    auto w = newWindow();
    typeInto(*w, 1, LogCol::Timer1, "3.15");
    typeInto(*w, 1, LogCol::RT, "0.5");
    typeInto(*w, 1, LogCol::DialIn, "9.9");
    w->command("miNewRun");
    typeInto(*w, 2, LogCol::Timer1, "4.2");
    const RunClipboard run1 = runCells(*w, 1);
    ASSERT_EQ(run1[LogCol::Timer1], "3.15");

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // The character some keyboards send with Delete; each key below is tried with and without such
    // a text.
    const QString del(QChar(127));
    const Key keys[] = {
        {Qt::Key_Delete, Qt::ShiftModifier, del}, {Qt::Key_Delete, Qt::ShiftModifier, {}},
        {Qt::Key_Insert, Qt::ShiftModifier, {}},  {Qt::Key_Insert, Qt::ControlModifier, {}},
        {Qt::Key_Delete, Qt::NoModifier, del},    {Qt::Key_Delete, Qt::NoModifier, {}},
        {Qt::Key_Copy, Qt::NoModifier, {}},       {Qt::Key_Paste, Qt::NoModifier, {}},
        {Qt::Key_Cut, Qt::NoModifier, {}},
    };
    // Once with an empty clipboard and once holding run 2, so the keys are shown to touch neither
    // the run nor whatever was copied.
    for (const bool copied : {false, true}) {
        state.raceLogs.sClipboard = RunClipboard{};
        if (copied) {
            // miCopy copies the current run, here run 2 with Timer1 4.2.
            w->gridLog->setCurrentIndex(w->gridModel->index(1, LogCol::RT - 1));
            w->command("miCopy");
        }
        const RunClipboard clipboard = state.raceLogs.sClipboard;
        ASSERT_EQ(clipboard[LogCol::Timer1], copied ? "4.2" : "");
        for (const Key& key : keys) {
            SCOPED_TRACE(QKeySequence(key.key | key.modifiers).toString().toStdString()
                         + (key.text.isEmpty() ? " without text" : " with its text")
                         + (copied ? ", a run copied" : ", nothing copied"));
            // Run 1 is made current again before every key, so each key meets the same run.
            w->gridLog->setCurrentIndex(w->gridModel->index(0, LogCol::RT - 1));
            w->gridLog->setFocus();
            pressOnGrid(w->gridLog, key.key, key.modifiers, key.text);
            EXPECT_EQ(runCells(*w, 1), run1);
            EXPECT_EQ(state.raceLogs.sClipboard, clipboard);
            EXPECT_EQ(w->openEditor(), nullptr);
        }
    }
}

TEST_F(RaceLogWindowTest, CtrlCCtrlXAndCtrlVCopyCutAndPasteWholeRuns)
{
    auto w = newWindow();
    typeInto(*w, 1, LogCol::Timer1, "3.15");
    typeInto(*w, 1, LogCol::RT, "0.5");
    w->command("miNewRun");
    typeInto(*w, 2, LogCol::Timer1, "4.2");
    const RunClipboard run1 = runCells(*w, 1);
    const RunClipboard run2 = runCells(*w, 2);
    auto onRun = [&w](int run) {
        w->gridLog->setCurrentIndex(w->gridModel->index(run - 1, LogCol::RT - 1));
        w->gridLog->setFocus();
    };
    // Under X11 the keys raise the characters 3, 24 and 22; a test's key click only the letter.
    for (const bool raised : {true, false}) {
        SCOPED_TRACE(raised ? "keys raising their characters" : "letter keys");
        auto press = [&w, raised](Qt::Key letter, int code) {
            if (raised)
                pressOnGrid(w->gridLog, letter, Qt::ControlModifier, QString(QChar(code)));
            else
                QTest::keyClick(w->gridLog, letter, Qt::ControlModifier);
        };
        // Emptied each pass, so the copy below must fill it.
        state.raceLogs.sClipboard = RunClipboard{};
        onRun(2);
        press(Qt::Key_C, 3);
        EXPECT_EQ(state.raceLogs.sClipboard[LogCol::Timer1], "4.2");
        // Copying leaves run 2 as it was.
        EXPECT_EQ(runCells(*w, 2), run2);
        onRun(1);
        press(Qt::Key_X, 24);
        EXPECT_EQ(state.raceLogs.sClipboard[LogCol::RT], "0.5");
        EXPECT_EQ(w->log().cellText(1, LogCol::Timer1), "");
        EXPECT_EQ(w->log().cellText(1, LogCol::RT), "");
        press(Qt::Key_V, 22);
        // Pasting the cut cells gives run 1 back exactly.
        EXPECT_EQ(runCells(*w, 1), run1);
        EXPECT_EQ(w->openEditor(), nullptr);
    }
}

TEST_F(RaceLogWindowTest, ARightClickOpensTheRunPopupOnARunNumberAndTheColumnPopupElsewhere)
{
    auto w = newWindow();
    w->command("miNewRun");
    w->command("miNewRun");
    typeInto(*w, 3, LogCol::RT, "0.5");
    // The menu that opens is answered: the chosen item runs while it is up.
    QStringList seen;
    // The zero-time timer fires once the menu is up; with no pop-up then it records nothing, which
    // is how the check for no menu works.
    auto answer = [&seen](const char* item) {
        QTimer::singleShot(0, [&seen, item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen << menu->objectName();
            if (auto* remove = menu->findChild<QAction*>("miDelete"))
                seen << remove->text();
            QAction* chosen = menu->findChild<QAction*>(item);
            // The menu is closed before the item runs, as a click would close it.
            menu->close();
            if (chosen)
                chosen->trigger();
        });
    };
    auto rightClick = [](QWidget* over, QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, over->mapToGlobal(at));
        QApplication::sendEvent(over, &event);
    };
    QHeaderView* numbers = w->gridLog->verticalHeader();
    // Two pixels inside run 3's row in the run numbers.
    const int run3 = numbers->sectionViewportPosition(2) + 2;
    answer("miCopy");
    rightClick(numbers->viewport(), QPoint(5, run3));
    // On a run number the run pop-up opens for run 3, and miCopy copies that run.
    EXPECT_EQ(seen, (QStringList{"miRow", "Delete Run# 3"}));
    EXPECT_EQ(state.raceLogs.sClipboard[LogCol::RT], "0.5");

    // Below the last run no menu opens.
    seen.clear();
    answer("miCopy");
    rightClick(numbers->viewport(), QPoint(5, numbers->sectionViewportPosition(2) + 200));
    // Lets the pending timer fire; an empty list then means no menu came up.
    QApplication::processEvents();
    EXPECT_TRUE(seen.isEmpty());

    seen.clear();
    answer("miNewRunNum");
    rightClick(w->gridLog->viewport(), QPoint(40, 10));
    // On a cell the column pop-up opens instead, and its miNewRunNum adds a fourth run.
    EXPECT_EQ(seen, QStringList{"miColumn"});
    EXPECT_EQ(w->gridModel->rowCount(), 4);
}

TEST_F(RaceLogWindowTest, RunCompleteFillsTheFinishFromTheReferenceRun)
{
    auto w = newWindow();
    typeInto(*w, 1, LogCol::ft1000, "8.4");
    typeInto(*w, 1, LogCol::ft1320, "10.5");
    typeInto(*w, 1, LogCol::AA, "2000");
    w->command("miNewRun");
    typeInto(*w, 2, LogCol::ft1000, "8.5");
    typeInto(*w, 2, LogCol::AA, "2300");
    w->command("miSettings");
    // A performance factor of 1 for the completion.
    typeField(w->ui.txtPF, "1");
    // Yes answers the question the command asks before it writes.
    boxes.setAnswer(vbYes);
    ASSERT_TRUE(w->prepareRunPopup(2));
    w->command("miRunComplete");
    // Run 1, the reference, has the full times, so run 2's finish is worked out from its 1000 ft
    // time and its air.
    EXPECT_EQ(w->log().cellText(2, LogCol::ft1320), "10.6048");
    EXPECT_EQ(w->log().txtNotes, "Run #2\r\n1/4 mile ET: \r\nRun Completed to: 10.6048");
    // The notes keep CR LF in the log; the text box shows plain line breaks.
    EXPECT_EQ(w->ui.txtNotes->toPlainText(), "Run #2\n1/4 mile ET: \nRun Completed to: 10.6048");
}

TEST_F(RaceLogWindowTest, WeatherImportsFillTheRunOrSayWhyNot)
{
    auto w = newWindow();
    typeInto(*w, 1, LogCol::ABP, "28.5");
    ASSERT_TRUE(w->prepareRunPopup(1));
    w->command("miGetWeather");
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().prompt, "No weather data was imported!");
    EXPECT_EQ(w->log().cellText(1, LogCol::ABP), "28.5");
    // Nothing was imported, so the cells stay and no time is written.
    EXPECT_EQ(w->log().cellText(1, LogCol::Time), "");

    state.reading.udtWeather = testenv::sampleReading();
    // With a reading and its status line present the import goes through.
    state.reading.sWeatherStatus = "ABP=29.92";
    w->command("miGetWeather");
    EXPECT_EQ(boxes.calls().back().prompt, "Weather data imported!");
    const struct {
        int col;
        const char* text;
    } cells[] = {{LogCol::ABP, "29.92"}, {LogCol::Temp, "75.3"},  {LogCol::AA, "1234"},
                 {LogCol::VP, "0.4355"}, {LogCol::ADR, "0.9876"}, {LogCol::WD, "270"},
                 {LogCol::AL, "1023"}};
    for (const auto& c : cells)
        EXPECT_EQ(w->log().cellText(1, c.col), c.text) << c.col;
    // The import leaves the run's time empty.
    EXPECT_EQ(w->log().cellText(1, LogCol::Time), "");
}

TEST_F(RaceLogWindowTest, SlipcardImportTakesTheSlipAndTheWeatherLoggedInItsMinute)
{
    // The time slip reader's log file is pointed at a CSV in the test data.
    SetRegistryValue(kSlipreaderKey, "LogFile", testenv::dataPath("timeslip_first_pair.csv"));
    // The day's weather log, which holds a single record at 13:15:40.
    const QString logPath = weatherLogPath(QDate(2026, 7, 4));
    {
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(weatherLogRecord(testenv::sampleReading(), QTime(13, 15, 40)).toLatin1());
    }
    auto w = newWindow();
    typeInto(*w, 1, LogCol::Date, "7/4/2026");
    typeInto(*w, 1, LogCol::Time, "1:20pm");

    // Without a car number the settings page opens on it.
    ASSERT_TRUE(w->prepareRunPopup(1));
    w->command("miSlipcardWeather");
    EXPECT_EQ(boxes.calls().back().prompt, "You must have a car number entered for this feature!");
    // The panel opens on its settings page with the focus in the car number.
    EXPECT_TRUE(w->tabLog->isVisible());
    EXPECT_EQ(w->tabLog->currentIndex(), 0);
    EXPECT_TRUE(w->ui.txtCarNumber->hasFocus());

    typeField(w->ui.txtCarNumber, "12");
    w->command("miSlipcardWeather");
    EXPECT_EQ(boxes.calls().back().prompt, "Weather data from log imported!");
    const struct {
        int col;
        const char* text;
    } cells[] = {
        {LogCol::Time, "01:15pm"},   {LogCol::Date, "07/04/26"}, {LogCol::Lane, "Left"},
        {LogCol::RT, "0.512"},       {LogCol::ft60, "1.101"},    {LogCol::ft1320, "10.505"},
        {LogCol::mph1320, "130.75"}, {LogCol::ABP, "29.92"},     {LogCol::DP, "52"}};
    for (const auto& c : cells)
        EXPECT_EQ(w->log().cellText(1, c.col), c.text) << c.col;
    // The weather log, the stored reader file and the time slip state are all reset.
    QFile::remove(logPath);
    DeleteRegistryValue(kSlipreaderKey, "LogFile");
    resetTimeSlips();
}

TEST_F(RaceLogWindowTest, RacepakExportKeepsItsCommaFormatAndSaysAFailure)
{
    auto w = newWindow();
    typeInto(*w, 1, LogCol::ABP, "29.92");
    typeInto(*w, 1, LogCol::Temp, "60");
    typeInto(*w, 1, LogCol::VP, "0");
    // setTextMatrix goes past the editors' filters, so a comma can reach the cell as a paste would
    // bring it.
    w->log().setTextMatrix(1, LogCol::DP, "5,2"); // as a paste can bring it
    ASSERT_TRUE(w->prepareRunPopup(1));
    w->command("miRacepak");
    QFile file(racepakFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The run's record on the second line must match exactly, closing CR included.
    EXPECT_EQ(lines[1], "07/04/2026 14:05:09, 60, , 29.92, , 1, , , , 0, 0, , 0\r");
    file.close();

    const size_t before = boxes.calls().size();
    // Without a barometer reading the export fails, and the failure is said in one message under
    // the Racepak title.
    w->log().setTextMatrix(1, LogCol::ABP, "");
    w->command("miRacepak");
    ASSERT_EQ(boxes.calls().size(), before + 1);
    EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - Racepak");
}

TEST_F(RaceLogWindowTest, SavedClosedAndOpenedAgainItShowsTheSameTexts)
{
    QTemporaryDir dir;
    QString path;
    {
        auto w = newWindow();
        typeInto(*w, 1, LogCol::Time, "1:20pm");
        typeInto(*w, 1, LogCol::Date, "7/4/2026");
        typeInto(*w, 1, LogCol::ft1320, "10.5");
        w->command("miNewRun");
        typeInto(*w, 2, LogCol::RT, "0.512");
        typeInto(*w, 2, LogCol::mph1320, "130.25");
        w->command("miSettings");
        typeField(w->ui.txtCarNumber, "12");
        typeField(w->ui.txtPageIdentifier, "ALPHA");
        // Moving the focus to PF leaves the page identifier field, so its text is taken.
        w->ui.txtPF->setFocus();
        w->ui.cboRaceTrack->setEditText("North");
        w->ui.txtNotes->setPlainText("dry track");

        // Save As offers today, the track and the extension in the remembered folder.
        FileDialogRequest asked;
        // The dialog handler records the request and returns a path in the temporary folder, as if
        // the racer chose it.
        setFileDialogHandler([&](const FileDialogRequest& r) {
            asked = r;
            return dir.filePath("north.qrl");
        });
        // An empty path makes saveLog ask through the Save As dialog.
        EXPECT_TRUE(w->saveLog(QString()));
        EXPECT_EQ(asked.title, "Save Race Log - ALPHA");
        // The offered name is the fixed day followed by the track and ".qrl".
        EXPECT_EQ(asked.fileName, "2026-07-04 North.qrl");
        EXPECT_TRUE(asked.save);
        path = w->sFilePath();
        EXPECT_EQ(path, dir.filePath("north.qrl"));
        EXPECT_EQ(w->ui.txtFileName->text(), "north.qrl");
        // The chosen folder is stored with its trailing slash for the next dialog.
        EXPECT_EQ(GetRegistryValue(kRaceLogPathKey, "0"), dir.path() + "/");

        // Closing asks for the known file; No closes without writing and frees the slot.
        boxes.setAnswer(vbNo);
        const size_t before = boxes.calls().size();
        EXPECT_TRUE(w->close());
        ASSERT_EQ(boxes.calls().size(), before + 1);
        EXPECT_EQ(boxes.calls().back().prompt,
                  "Do you want to save the information for:\r\n  ALPHA");
        EXPECT_EQ(boxes.calls().back().title, "Save Race Log?");
        // Closing frees slot 0 even though the file was not written again.
        EXPECT_EQ(state.raceLogs.RaceLogs[0], nullptr);
    }
    auto reopen = [this, &path] {
        auto window =
            std::make_unique<RaceLogUnderTest>(state.raceLogs, state.reading, state.switches);
        window->setIndex(state.raceLogs.takeRaceLogSlot(window.get()));
        window->load();
        // Binds the path and file name to the window before loadFile reads it.
        window->logFile(path, "north.qrl");
        EXPECT_TRUE(window->loadFile(path));
        return window;
    };
    auto again = reopen();
    EXPECT_EQ(again->windowTitle(), "ALPHA");
    const struct {
        int run;
        int col;
        const char* text;
    } typed[] = {{1, LogCol::Time, "01:20pm"},   {1, LogCol::Date, "07/04/26"},
                 {1, LogCol::ft1320, "10.5000"}, {2, LogCol::RT, ".5120"},
                 {2, LogCol::mph1320, "130.25"}, {2, LogCol::Time, "02:05pm"}};
    for (const auto& t : typed)
        EXPECT_EQ(again->log().cellText(t.run, t.col), t.text) << t.run << " " << t.col;
    EXPECT_EQ(again->ui.txtCarNumber->text(), "12");
    EXPECT_EQ(again->ui.cboRaceTrack->currentText(), "North");
    EXPECT_EQ(again->ui.txtNotes->toPlainText(), "dry track");
    EXPECT_EQ(again->ui.txtPageIdentifier->text(), "ALPHA");
    // Run 2 is striped after a load.
    EXPECT_EQ(again->gridModel->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 192));

    // Saved unchanged and opened once more, every text stays.
    boxes.setAnswer(vbYes);
    // Yes lets the save go through; its result is then read back in a third window.
    EXPECT_TRUE(again->saveLog(again->sFilePath()));
    auto third = reopen();
    for (int r = 0; r < again->log().Rows(); ++r)
        for (int c = 0; c < kLogCols; ++c)
            EXPECT_EQ(third->log().cellText(r, c), again->log().cellText(r, c)) << r << " " << c;
    EXPECT_EQ(third->log().Rows(), again->log().Rows());
}

TEST_F(RaceLogWindowTest, AFailedSaveKeepsTheWindowOpenInItsSlot)
{
    auto w = newWindow();
    QTemporaryDir dir;
    setFileDialogHandler(
        [&](const FileDialogRequest&) { return dir.filePath("missing/folder/x.qrl"); });
    boxes.setAnswer(vbYes);
    EXPECT_FALSE(w->close());
    // A failed save keeps the window open and in slot 0.
    EXPECT_EQ(state.raceLogs.RaceLogs[0], w.get());
    EXPECT_EQ(boxes.calls().back().prompt, "Unable to create log database!\r\nThe folder of "
                                               + dir.filePath("missing/folder/x.qrl")
                                               + " does not exist.");

    // Cancel in the dialog of a log never saved closes it without writing.
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    auto fresh = newWindow();
    // A log never saved closes without writing when the dialog is cancelled.
    EXPECT_TRUE(fresh->close());
}

TEST_F(RaceLogWindowTest, AFileNotReadCompletelyIsSaidAndTheWindowIsNotBoundToIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.qrl");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a race log");
    }
    auto w = newWindow();
    w->logFile(path, "broken.qrl");
    EXPECT_FALSE(w->loadFile(path));
    EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - Load Race Log");
    EXPECT_TRUE(boxes.calls().back().prompt.contains(path));
    // The window gives up the path that logFile set, since the file was not read.
    EXPECT_EQ(w->sFilePath(), "");
}

TEST_F(RaceLogWindowTest, ThePagerBoxWarnsFromTheThirdCheckedLogOn)
{
    std::vector<std::unique_ptr<RaceLogUnderTest>> windows;
    for (int i = 0; i < 4; ++i)
        windows.push_back(newWindow());
    const struct {
        int window;
        size_t boxes;
    } clicks[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {3, 3}};
    const size_t before = boxes.calls().size();
    for (const auto& click : clicks) {
        QTest::mouseClick(windows[size_t(click.window)]->ui.chkPagerPredictions, Qt::LeftButton);
        EXPECT_EQ(boxes.calls().size(), before + click.boxes) << click.window;
    }
    EXPECT_EQ(boxes.calls().back().title, "Pager Predictions");
    EXPECT_EQ(boxes.calls().back().buttons, vbOKCancel + vbExclamation);
}

TEST_F(RaceLogWindowTest, PreviewsGetTheGridAndTheTitleOfTheLog)
{
    auto w = newWindow();
    w->command("miSettings");
    typeField(w->ui.txtPageIdentifier, "ALPHA");
    // Sets the log's date to the fixed day, which the preview title uses.
    w->ui.imgDate->click();
    QStringList asked;
    frmLog::previewHandler = [&asked](frmLog& log, const QString& item, const QString& title) {
        // Records the command, the title and the row count; 2 is the caption row plus one run.
        asked << item << title << QString::number(log.log().Rows());
    };
    w->command("miRaceLog");
    w->command("miIncrementalTimes");
    // Cleared, so the last command runs with no viewer set.
    frmLog::previewHandler = nullptr;
    EXPECT_EQ(asked, (QStringList{"miRaceLog", "ALPHA 07/04/2026", "2", "miIncrementalTimes",
                                  "ALPHA 07/04/2026", "2"}));
    // Without a viewer the command says so instead of doing nothing.
    const size_t before = boxes.calls().size();
    w->command("miRaceLog");
    // With no handler the command shows one message box.
    EXPECT_EQ(boxes.calls().size(), before + 1);
}

TEST_F(RaceLogWindowTest, ACommandThatFailsIsSaidAndTheWindowGoesOn)
{
    auto w = newWindow();
    frmLog::previewHandler = [](frmLog&, const QString&, const QString&) {
        // A command that throws, to show how a failure is reported.
        throw std::runtime_error("the printer is gone");
    };
    const size_t before = boxes.calls().size();
    // Chosen from the run pop-up, as the racer chooses it.
    ASSERT_TRUE(w->prepareRunPopup(1));
    w->miRow->findChild<QAction*>("miRaceLog")->trigger();
    frmLog::previewHandler = nullptr;
    ASSERT_EQ(boxes.calls().size(), before + 1);
    // The message names the command by its menu text and gives the exception's text.
    EXPECT_EQ(boxes.calls().back().prompt,
              "The command Race Log was not completed:\r\n  the printer is gone");
    EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - Race Log");
    // The window goes on: its next command runs.
    w->command("miNewRun");
    EXPECT_EQ(w->gridModel->rowCount(), 2);
}

TEST_F(RaceLogWindowTest, TheCornerOpensAndClosesThePanel)
{
    auto w = newWindow();
    w->gridLog->setCurrentIndex(w->gridModel->index(0, LogCol::RT - 1));
    QTest::keyClicks(w->gridLog, "5");
    ASSERT_NE(w->openEditor(), nullptr);
    // Opening the panel writes the open editor back first: RT keeps the typed 5.
    w->togglePanel();
    EXPECT_EQ(w->openEditor(), nullptr);
    EXPECT_EQ(w->log().cellText(1, LogCol::RT), "5");
    EXPECT_TRUE(w->tabLog->isVisible());
    // The corner cell shows the panel's state: "<<<" open, ">>>" closed.
    EXPECT_EQ(w->log().cellText(0, 0), "<<<");
    w->togglePanel();
    EXPECT_FALSE(w->tabLog->isVisible());
    EXPECT_EQ(w->log().cellText(0, 0), ">>>");
}

} // namespace
