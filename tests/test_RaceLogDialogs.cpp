// The configuration dialog and the column chooser: what they show and what they store.
#include "live/Globals.h"
#include "live/Pager.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/ExcelExport.h"
#include "racelog/RaceLogModel.h"
#include "racelog/frmConfiguration.h"
#include "racelog/frmSelectLogColumns.h"
#include "racelog/frmSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/RaceLogWidgets.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Removes every registry key and value these tests write, so each test starts and ends with no
// stored tracks, templates, columns or defaults; the fixtures run it in both SetUp and TearDown.
void clearStore()
{
    DeleteRegistryKey("SOFTWARE\\Borvenn", "LogColumns");
    DeleteRegistryKey("SOFTWARE\\Borvenn", "Templates");
    DeleteRegistryKey("SOFTWARE\\Borvenn\\Main", "Tracks");
    // Per-type subkeys under kDefaultsKey are deleted one by one; a subkey another test creates,
    // such as "Drag1", is expected to be removed by that test itself.
    for (const char* type : {"Drag", "Street", "Bracket"})
        DeleteRegistryKey(kDefaultsKey, type);
    for (const char* name : {"PF", "TSR", "TargetET", "CarNumber", "PagerFrequency"})
        DeleteRegistryValue(kDefaultsKey, name);
}

// Gives each configuration test a fresh state, a pager built on it, and a recorder of the message
// boxes the dialog raises, constructed with vbOK.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }
    CirrodynState state;
    // Declared after state, so state is already constructed when the pager is built from it.
    Pager pager{state};
    MsgBoxRecorder boxes{vbOK};
};

// With nothing stored, the dialog selects "5min" and at once writes 75 both to the store and to
// the integer it was handed, so pager.iPagerFrequency goes from 12 to 75 before any button is
// pressed.
TEST_F(ConfigurationTest, FirstStartShowsTheDefaultsAndStoresTheInterval)
{
    pager.iPagerFrequency = 12;
    frmConfiguration dialog(pager.iPagerFrequency);
    const fixture::ConfigurationWidgets ui(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Configuration");
    EXPECT_TRUE(ui.optTemplateDefault->isChecked());
    EXPECT_EQ(ui.cboRaceTrack->count(), 0);
    EXPECT_EQ(ui.cboPageIdentifier->count(), 0);
    EXPECT_EQ(ui.cboPagerFrequency->currentText(), "5min");
    EXPECT_EQ(GetRegistryValue(kDefaultsKey, "PagerFrequency"), "75");
    EXPECT_EQ(pager.iPagerFrequency, 75);
    EXPECT_EQ(ui.txtPF->text(), "0");
    EXPECT_EQ(ui.txtTSR->text(), "0");
    EXPECT_EQ(ui.txtCarNumber->text(), "");
    EXPECT_EQ(ui.txtTargetET->text(), "0.00");
    EXPECT_TRUE(ui.cmdSaveSetting->isEnabled());
    EXPECT_FALSE(ui.cmdRemoveSetting->isEnabled());
}

TEST_F(ConfigurationTest, AStoredIntervalSelectsItsEntry)
{
    // Each case stores a value, opens a dialog and checks the entry shown and what is stored
    // afterwards: 100 becomes 6min and 90, 200 and "abc" fall back to 5min and 75, 7 shows no
    // entry but is kept, and 135 matches 9min unchanged.
    const struct {
        const char* stored;
        const char* shown;
        const char* after;
    } cases[] = {{"100", "6min", "90"},
                 {"200", "5min", "75"},
                 {"7", "", "7"},
                 {"abc", "5min", "75"},
                 {"135", "9min", "135"}};
    for (const auto& c : cases) {
        SetRegistryValue(kDefaultsKey, "PagerFrequency", c.stored);
        frmConfiguration dialog(pager.iPagerFrequency);
        const fixture::ConfigurationWidgets ui(dialog);
        EXPECT_EQ(ui.cboPagerFrequency->currentText(), c.shown) << c.stored;
        EXPECT_EQ(GetRegistryValue(kDefaultsKey, "PagerFrequency"), c.after) << c.stored;
    }
    // The store now holds 135 from the last case; choosing entry 1 writes 30 to the pager and the
    // store straight away, without OK.
    frmConfiguration dialog(pager.iPagerFrequency);
    const fixture::ConfigurationWidgets ui(dialog);
    ui.cboPagerFrequency->setCurrentIndex(1);
    EXPECT_EQ(pager.iPagerFrequency, 30);
    EXPECT_EQ(GetRegistryValue(kDefaultsKey, "PagerFrequency"), "30");
}

// A typed setting name loses its disallowed characters as it is typed and its outer blanks when
// focus leaves, and saving the same name twice lists it once.
TEST_F(ConfigurationTest, SettingsAreSavedUnderTheirTrimmedNameOnce)
{
    frmConfiguration dialog(pager.iPagerFrequency);
    const fixture::ConfigurationWidgets ui(dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ui.cboPageIdentifier->setFocus();
    // The dash is refused as it is typed but the blanks stay, so the text reads " Drag1 " until
    // the box loses focus.
    QTest::keyClicks(ui.cboPageIdentifier->lineEdit(), " Drag-1 ");
    EXPECT_EQ(ui.cboPageIdentifier->currentText(), " Drag1 ");
    ui.txtPF->setFocus(); // leaving the name trims it
    EXPECT_EQ(ui.cboPageIdentifier->currentText(), "Drag1");
    ui.txtPF->setText("1.5");
    ui.txtCarNumber->setFocus();
    // Car numbers are uppercased and cut to five characters: "a12b34" becomes "A12B3".
    QTest::keyClicks(ui.txtCarNumber, "a12b34");
    EXPECT_EQ(ui.txtCarNumber->text(), "A12B3");
    ui.txtTargetET->setFocus();
    // The target ET is shown with two decimals only once focus moves away, which the next focus
    // change triggers.
    ui.txtTargetET->setText("10.5");
    ui.txtTSR->setFocus();
    EXPECT_EQ(ui.txtTargetET->text(), "10.50");
    // A non-numeric TSR is replaced by "0" when focus leaves it.
    ui.txtTSR->setText("x");
    ui.txtPF->setFocus();
    EXPECT_EQ(ui.txtTSR->text(), "0");
    QTest::mouseClick(ui.cmdSaveSetting, Qt::LeftButton);
    QTest::mouseClick(ui.cmdSaveSetting, Qt::LeftButton);
    // The trailing backslash makes the setting name a subkey of kDefaultsKey rather than a value.
    const QString key = kDefaultsKey + "Drag1\\";
    EXPECT_EQ(GetRegistryValue(key, "PF"), "1.5");
    EXPECT_EQ(GetRegistryValue(key, "CarNumber"), "A12B3");
    EXPECT_EQ(GetRegistryValue(key, "TargetET"), "10.50");
    EXPECT_EQ(GetRegistryValue(key, "TSR"), "0");
    EXPECT_EQ(ui.cboPageIdentifier->count(), 1);

    // An empty name keeps the untyped defaults and lists nothing.
    ui.cboPageIdentifier->setEditText("");
    // With an empty name, Save writes PF directly under kDefaultsKey instead of creating a subkey.
    ui.txtPF->setText("2");
    QTest::mouseClick(ui.cmdSaveSetting, Qt::LeftButton);
    EXPECT_EQ(GetRegistryValue(kDefaultsKey, "PF"), "2");
    EXPECT_EQ(ui.cboPageIdentifier->count(), 1);

    // Choosing the name shows it; Remove deletes it without a question.
    ui.cboPageIdentifier->setCurrentIndex(0);
    // setCurrentIndex never emits activated, so it is emitted by hand to act like a user's choice,
    // which is what loads the stored values into the fields.
    emit ui.cboPageIdentifier->activated(0);
    EXPECT_EQ(ui.txtPF->text(), "1.5");
    EXPECT_TRUE(ui.cmdRemoveSetting->isEnabled());
    QTest::mouseClick(ui.cmdRemoveSetting, Qt::LeftButton);
    QStringList types;
    GetRegistrySubKeys(kDefaultsKey, types);
    EXPECT_FALSE(types.contains("Drag1"));
    EXPECT_EQ(ui.cboPageIdentifier->count(), 0);
}

// A backslash would address a nested key and a control character is not allowed, so both are
// refused for tracks and for setting names.
TEST_F(ConfigurationTest, NamesThatWouldAddressAnotherKeyAreRefused)
{
    frmConfiguration dialog(pager.iPagerFrequency);
    const fixture::ConfigurationWidgets ui(dialog);
    const struct {
        const char* name;
        QString text;
    } cases[] = {{"backslash", "North\\South"},
                 {"control character", QString("Ro") + QChar(7) + "ad"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refusal raises one message box, so Add and Save together must add exactly two, the
        // last titled "Configuration".
        const size_t before = boxes.calls().size();
        ui.cboRaceTrack->setEditText(c.text);
        QTest::mouseClick(ui.cmdAdd, Qt::LeftButton);
        EXPECT_EQ(ui.cboRaceTrack->count(), 0);
        ui.cboPageIdentifier->setEditText(c.text);
        QTest::mouseClick(ui.cmdSaveSetting, Qt::LeftButton);
        EXPECT_EQ(boxes.calls().size(), before + 2);
        EXPECT_EQ(boxes.calls().back().title, "Configuration");
    }
    QStringList names;
    int type = 0;
    EXPECT_FALSE(GetRegistryValueNames(kTracksKey, names, type));
    QStringList types;
    GetRegistrySubKeys(kDefaultsKey, types);
    EXPECT_TRUE(types.isEmpty());
    // Confirms that the backslash name did not create a nested key holding PF.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\North\\South", "PF"),
              kNoKeyValue);
}

// Filtering must hold whether keys arrive at the combo box or at its line edit directly: "Dr-ag
// 2!" becomes "Drag 2" both ways.
TEST_F(ConfigurationTest, TheNameBoxTakesLettersDigitsAndBlanksOnlyWhereverItsKeysArrive)
{
    frmConfiguration dialog(pager.iPagerFrequency);
    const fixture::ConfigurationWidgets ui(dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ui.cboPageIdentifier->setFocus();
    // The list holds the focus, so the keyboard's keys reach the list; the line edit inside
    // it is reached directly only by what is sent to it.
    ASSERT_EQ(QApplication::focusWidget(), ui.cboPageIdentifier);
    QWidget* const targets[] = {ui.cboPageIdentifier, ui.cboPageIdentifier->lineEdit()};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->metaObject()->className());
        ui.cboPageIdentifier->setEditText(QString());
        QTest::keyClicks(target, "Dr-ag 2!");
        EXPECT_EQ(ui.cboPageIdentifier->currentText(), "Drag 2");
        // Editing keys keep their work.
        QTest::keyClick(target, Qt::Key_Backspace);
        EXPECT_EQ(ui.cboPageIdentifier->currentText(), "Drag ");
    }
}

TEST_F(ConfigurationTest, TracksAreAddedOnceAndRemovedFromTheStore)
{
    frmConfiguration dialog(pager.iPagerFrequency);
    const fixture::ConfigurationWidgets ui(dialog);
    // "North" is added, " North " trims to the same name and is skipped, the empty name is
    // skipped, and "Alpha" is added, leaving two tracks.
    for (const char* name : {"North", " North ", "", "Alpha"}) {
        ui.cboRaceTrack->setEditText(name);
        QTest::mouseClick(ui.cmdAdd, Qt::LeftButton);
    }
    ASSERT_EQ(ui.cboRaceTrack->count(), 2);
    EXPECT_EQ(ui.cboRaceTrack->itemText(0), "Alpha");
    // A track is stored as a value named after it, holding "0".
    EXPECT_EQ(GetRegistryValue(kTracksKey, "North"), "0");
    ui.cboRaceTrack->setEditText("North");
    QTest::mouseClick(ui.cmdRemove, Qt::LeftButton);
    EXPECT_EQ(GetRegistryValue(kTracksKey, "North"), kNoKeyValue);
    EXPECT_EQ(ui.cboRaceTrack->count(), 1);

    // Stored in any order, the tracks are listed alphabetically.
    SetRegistryValue(kTracksKey, "Zed", "0");
    SetRegistryValue(kTracksKey, "Bravo", "0");
    frmConfiguration again(pager.iPagerFrequency);
    const fixture::ConfigurationWidgets againUi(again);
    ASSERT_EQ(againUi.cboRaceTrack->count(), 3);
    EXPECT_EQ(againUi.cboRaceTrack->itemText(0), "Alpha");
    EXPECT_EQ(againUi.cboRaceTrack->itemText(1), "Bravo");
    EXPECT_EQ(againUi.cboRaceTrack->itemText(2), "Zed");
}

TEST_F(ConfigurationTest, TheTemplateIsStoredOnlyWhenItsFileExists)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath("mine.xls");
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The handler answers the file dialog with the prepared path; it is cleared at the end so
    // later tests get no stale answer.
    setFileDialogHandler([&](const FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Choose Excel Template");
        return chosen;
    });
    {
        // Each dialog lives in its own scope so it is destroyed before the store is read.
        frmConfiguration dialog(pager.iPagerFrequency);
        const fixture::ConfigurationWidgets ui(dialog);
        QTest::mouseClick(ui.cmdFolder, Qt::LeftButton);
        EXPECT_EQ(ui.txtTemplateFile->text(), chosen);
        ui.optFolder->setChecked(true);
        QTest::mouseClick(ui.cmdOK, Qt::LeftButton);
    }
    EXPECT_EQ(GetRegistryValue(kTemplatesKey, kMasterTemplateValue), chosen);
    {
        frmConfiguration dialog(pager.iPagerFrequency);
        const fixture::ConfigurationWidgets ui(dialog);
        EXPECT_TRUE(ui.optFolder->isChecked());
        // The second dialog points at a file that does not exist, so OK must leave the earlier
        // template path in place.
        ui.txtTemplateFile->setText(dir.filePath("gone.xls"));
        QTest::mouseClick(ui.cmdOK, Qt::LeftButton);
    }
    EXPECT_EQ(GetRegistryValue(kTemplatesKey, kMasterTemplateValue), chosen);
    setFileDialogHandler(nullptr);
}

class ColumnChooserTest : public ::testing::Test {
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }
};

// An unreadable stored switch ("maybe") counts as on and switches without a stored value default
// to on; OK writes every switch back as "0" or "1".
TEST_F(ColumnChooserTest, ShowsAndStoresEverySwitch)
{
    SetRegistryValue(kLogColumnsKey, "RT", "0");
    SetRegistryValue(kLogColumnsKey, "AL", "maybe");
    frmSelectLogColumns chooser;
    EXPECT_EQ(chooser.windowTitle(), "Select Columns");
    const QList<QCheckBox*> boxes = chooser.checkBoxes();
    // All 31 column switches must be present, and only "RT", stored as "0", starts unchecked.
    ASSERT_EQ(boxes.size(), 31);
    for (QCheckBox* box : boxes)
        EXPECT_EQ(box->isChecked(), box->text() != "RT") << box->text().toStdString();
    EXPECT_EQ(chooser.findChild<QCheckBox*>("chkDP")->toolTip(), "Dew Point");
    // The check box named chkTrackTemp is stored under the value name "Track Temp".
    chooser.findChild<QCheckBox*>("chkTrackTemp")->setChecked(false);
    chooser.ok();
    const struct {
        const char* name;
        const char* value;
    } stored[] = {{"RT", "0"}, {"AL", "1"}, {"Track Temp", "0"}, {"Lane", "1"}, {"1320 MPH", "1"}};
    for (const auto& s : stored)
        EXPECT_EQ(GetRegistryValue(kLogColumnsKey, s.name), s.value) << s.name;
    // Laid out afterwards, a race log hides "T. Temp".
    RaceLogModel log;
    // Loading after the chooser's OK reads the stored switches, so the unchecked column gets width
    // 0.
    log.load();
    EXPECT_EQ(log.ColWidth(LogCol::TrackTemp), 0);
}

TEST_F(ColumnChooserTest, CancelStoresNothing)
{
    frmSelectLogColumns chooser;
    chooser.findChild<QCheckBox*>("chkLane")->setChecked(false);
    // Cancel writes nothing, so even the changed "Lane" switch stays absent from the store.
    QTest::mouseClick(chooser.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(GetRegistryValue(kLogColumnsKey, "Lane"), kNoKeyValue);
}

} // namespace
