// The shared helpers on entry fields and lists.
#include "live/Globals.h"
#include "platform/Registry.h"
#include "racelog/frmSupport.h"
#include "support/LinkTestSupport.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A RaceLogWindow whose slot, page identifier and file path come from its constructor; every other
// override does nothing or returns an empty value or 0.
struct LogStandIn : RaceLogWindow {
    int slot;
    QString ident;
    QString path;
    // The path defaults to empty, which the listing treats as a log that has no file yet.
    LogStandIn(int s, QString i, QString p = {}) : slot(s), ident(std::move(i)), path(std::move(p))
    {
    }
    QString sFilePath() const override { return path; }
    int iIndex() const override { return slot; }
    void setTxtAA(const QString&) override {}
    void setTxtVP(const QString&) override {}
    void updatePredictions() override {}
    QString sPagerMessage() const override { return {}; }
    int chkPagerPredictions() const override { return 0; }
    QString txtPageIdentifier() const override { return ident; }
};
} // namespace

TEST(SupportWidgets, SelectAllTextSelectsTheWholeText)
{
    // The empty text covers the case with nothing to select, where selectionStart stays at -1
    // instead of 0.
    for (const char* text : {"", "1", "29.92", "Race Log# 12"}) {
        QLineEdit box(text);
        // The cursor goes to the start first, so any selection seen afterwards was made by
        // SelectAllText.
        box.setCursorPosition(0);
        SelectAllText(&box);
        EXPECT_EQ(box.selectedText(), text);
        EXPECT_EQ(box.selectionStart(), QString(text).isEmpty() ? -1 : 0);
    }
    SelectAllText(nullptr); // nothing to select: no harm

    QLineEdit focused("8.5");
    // Here the selection must come from the focus-in alone, so the box is shown and its window
    // activated before setFocus.
    selectAllOnFocus(&focused);
    focused.show();
    focused.activateWindow();
    focused.setFocus();
    // The check is waited for, so a selection made after setFocus returns still counts.
    EXPECT_TRUE(linktest::waitFor([&] { return focused.selectedText() == "8.5"; }));
}

TEST(SupportWidgets, FillTracksComboAppendsTheStoredTracks)
{
    // Tracks are stored as value names under this key; their data stays empty and only the names
    // are listed.
    const QString tracks = "SOFTWARE\\Borvenn\\Main\\Tracks\\";
    QComboBox empty;
    empty.addItem("kept");
    FillTracksCombo(&empty); // no tracks stored: nothing added, nothing cleared
    EXPECT_EQ(empty.count(), 1);

    for (const char* track : {"Mulberry Dragway", "Sandhill 1/8", "Cedar Park"})
        SetRegistryValue(tracks, track, "");
    QComboBox list;
    list.addItem("kept");
    FillTracksCombo(&list);
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    // The stored tracks follow the item already in the box, in the order they were written.
    EXPECT_EQ(items, QStringList({"kept", "Mulberry Dragway", "Sandhill 1/8", "Cedar Park"}));
    // Removed again so later tests find no stored tracks.
    for (const char* track : {"Mulberry Dragway", "Sandhill 1/8", "Cedar Park"})
        DeleteRegistryValue(tracks, track);
}

TEST(SupportWidgets, FillRaceLogComboListsOpenRaceLogsBySlot)
{
    // Slot 0 has an empty identifier and is listed by its default caption, slot plus one; slot 2
    // is listed as ALPHA.
    LogStandIn first(0, ""), third(2, "ALPHA");
    CirrodynState state;
    state.raceLogs.RaceLogs = {&first, nullptr, &third}; // slot 1 closed
    QComboBox list;
    EXPECT_TRUE(FillRaceLogCombo(state.raceLogs, &list));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemText(0), "Race Log# 1");
    // Item data is the slot, not the row: ALPHA sits in row 1 but carries 2.
    EXPECT_EQ(list.itemData(0).toInt(), 0);
    EXPECT_EQ(list.itemText(1), "ALPHA");
    EXPECT_EQ(list.itemData(1).toInt(), 2);
    // Without a combo box there is nothing to fill and the call answers false.
    EXPECT_FALSE(FillRaceLogCombo(state.raceLogs, nullptr));
}

TEST(SupportWidgets, RaceLogsOfOnePageIdentifierAreListedWithWhatTellsThemApart)
{
    // Distinct identifiers stand alone even on one file, an empty one becomes its slot caption,
    // and a shared identifier gets the file name in brackets, or the slot caption when there is no
    // file or another folder holds the same file name.
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> logs; // identifier, file
        QStringList listed;
    } cases[] = {
        {"identifiers of their own",
         {{"PRO", "/r/a.qrl"}, {"", ""}, {"STREET", "/r/a.qrl"}},
         {"PRO", "Race Log# 2", "STREET"}},
        {"one identifier, two files",
         {{"PRO", "/r/run1.qrl"}, {"PRO", "/s/run2.qrl"}},
         {"PRO (run1.qrl)", "PRO (run2.qrl)"}},
        {"one without a file",
         {{"PRO", "/r/run1.qrl"}, {"PRO", ""}},
         {"PRO (run1.qrl)", "PRO (Race Log# 2)"}},
        {"one file name in two folders",
         {{"PRO", "/r/run.qrl"}, {"PRO", "/s/run.qrl"}, {"PRO", "/s/other.qrl"}},
         {"PRO (Race Log# 1)", "PRO (Race Log# 2)", "PRO (other.qrl)"}},
    };
    for (const auto& c : cases) {
        // The windows are owned here while RaceLogs holds raw pointers, so they live until the
        // case's combo is filled.
        std::vector<std::unique_ptr<LogStandIn>> logs;
        CirrodynState state;
        // Cleared so the list holds exactly the case's logs, each at the index equal to its slot.
        state.raceLogs.RaceLogs.clear();
        for (const auto& [ident, path] : c.logs) {
            logs.push_back(std::make_unique<LogStandIn>(int(logs.size()), ident, path));
            state.raceLogs.RaceLogs.push_back(logs.back().get());
        }
        QComboBox list;
        FillRaceLogCombo(state.raceLogs, &list);
        QStringList listed;
        for (int i = 0; i < list.count(); ++i)
            listed << list.itemText(i);
        EXPECT_EQ(listed, c.listed) << c.what;
    }
}

TEST(RaceLogFolder, TheLastFolderChosenElseRaceLogsInTheDataFolder)
{
    const QString raceLogs = testenv::dataDir() + "/Cirrodyn/Race Logs";
    // A folder that really exists, so a stored path to it is kept; it is removed at the end of the
    // test.
    QTemporaryDir chosen;
    const struct {
        const char* what;
        QString stored; // empty: none stored
        QString folder;
    } cases[] = {
        {"none stored yet", "", raceLogs},
        {"the folder of the last file chosen", chosen.path() + "/", chosen.path() + "/"},
        {"that folder gone (a stick pulled)", chosen.path() + "/gone/", raceLogs},
    };
    for (const auto& c : cases) {
        if (c.stored.isEmpty())
            DeleteRegistryValue(kRaceLogPathKey, "0");
        else
            SetRegistryValue(kRaceLogPathKey, "0", c.stored);
        // The default folder is removed before each call, so its existence afterwards shows
        // whether raceLogFolder made it.
        QDir(raceLogs).removeRecursively();
        // A stored folder comes back as stored, trailing slash included; one that no longer exists
        // falls back to the default.
        EXPECT_EQ(raceLogFolder(), c.folder) << c.what;
        // Made when it is the one given.
        EXPECT_EQ(QDir(raceLogs).exists(), c.folder == raceLogs) << c.what;
    }
    // Leaves no stored folder behind for later tests.
    DeleteRegistryValue(kRaceLogPathKey, "0");
}
