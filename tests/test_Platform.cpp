#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(MessageBoxLayer, TestAnswersWithoutAPerson)
{
    MsgBoxRecorder boxes(vbNo);
    EXPECT_EQ(MsgBox("Save changes?", vbYesNoCancel + vbQuestion + vbDefaultButton2, "Cirrodyn - Save"), vbNo);
    EXPECT_EQ(MsgBox("Done"), vbNo);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Save changes?");
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Save");
    EXPECT_EQ(boxes.calls()[0].icon(), vbQuestion);
    EXPECT_EQ(boxes.calls()[0].buttonSet(), vbYesNoCancel);
    EXPECT_EQ(boxes.calls()[1].title, "Cirrodyn");
}

TEST(ClockSeam, TestSetsDateAndTime)
{
    setClockNow(QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59)));
    EXPECT_EQ(clockToday(), QDate(2026, 12, 10));
    EXPECT_EQ(clockTime().hour(), 23);
    setClockNow(QDateTime());
    EXPECT_LE(qAbs(clockNow().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(DataFolderLookup, CreatesTheSubFolderUnderTheDataFolder)
{
    for (const char* name : {"\\Cirrodyn", "Cirrodyn"}) {
        const QString folder = GetDataFolder(name);
        EXPECT_EQ(QDir(folder).absolutePath(), QDir(testenv::dataDir() + "/Cirrodyn").absolutePath());
        EXPECT_TRUE(QDir(folder).exists());
    }
}
