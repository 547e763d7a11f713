// What saves killed midway leave beside their race logs, and the sweeps that take it: a save's
// and an open's of their own folder, and the start's of the folders of the latest saves.
#include "platform/FileReplace.h"
#include "platform/Registry.h"
#include "racelog/Database.h"
#include "racelog/LeftSaves.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleRaceLog.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

using testenv::loadedLog;
using testenv::sampleLog;
using testenv::waitFor;

namespace {
class LeftSavesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        setLeftSavesSweepHook(nullptr);
        setBuildCreatedHook(nullptr);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

SaveOver holding(const QString& file)
{
    const std::optional<FileContent> now = raceLogContent(file);
    EXPECT_TRUE(now);
    return {SaveOver::What::Content, now.value_or(FileContent())};
}

QStringList leftIn(const QString& folder)
{
    return QDir(folder).entryList({".racelog-*"}, QDir::Files | QDir::Hidden);
}

// A file as a save killed while it built leaves it.
bool leave(const QString& path)
{
    QFile left(path);
    return left.open(QIODevice::WriteOnly) && left.write(QByteArray(5000, 'x')) == 5000;
}

// The start's sweep, run until it is done.
bool sweptAtAStart()
{
    const LeftSavesSweep sweep;
    return waitFor([&] { return sweep.done(); });
}

// A door a sweep's hook waits at, in the sweep's thread, until the test opens it; shared, so
// that a sweep left behind never waits on what the test dropped.
struct Door {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool reached = false;
    bool waitedOut = false;
    // Waits no longer than the test's patience: a thread that must never wait here ends the
    // wait by failing the test, not by hanging it.
    void wait()
    {
        std::unique_lock lock(mutex);
        reached = true;
        waitedOut = !opened.wait_for(lock, std::chrono::milliseconds(testenv::kPatienceMs),
                                     [this] { return open; });
    }
    bool wasReached()
    {
        const std::lock_guard lock(mutex);
        return reached;
    }
    bool wasWaitedOut()
    {
        const std::lock_guard lock(mutex);
        return waitedOut;
    }
    void letThrough()
    {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};
} // namespace

// What a killed save left beside its race log goes at the next save or open there; a file a
// running save still builds stays.
TEST_F(LeftSavesTest, WhatAKilledSaveLeftGoesAndARunningSavesFileStays)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    ASSERT_TRUE(writeLogFile(file, sampleLog()));
    ASSERT_TRUE(leave(path(".racelog-killed.saving")));
    {
        // A save of another Cirrodyn, building beside the same race log.
        const BuiltFile running(file, ".racelog-", ".saving");
        ASSERT_EQ(running.error(), 0);
        const QString runningName = QFileInfo(running.path()).fileName();
        EXPECT_TRUE(writeLogFile(file, sampleLog(), nullptr, holding(file)));
        EXPECT_EQ(leftIn(dir.path()), QStringList{runningName});
        ASSERT_TRUE(leave(path(".racelog-killed-again.saving")));
        RaceLogModel loaded = loadedLog();
        ASSERT_TRUE(loadLog(file, loaded));
        EXPECT_EQ(leftIn(dir.path()), QStringList{runningName});
    }
    EXPECT_TRUE(leftIn(dir.path()).isEmpty());
}

// Another Cirrodyn's save sweeping the folder in the moment after this save made its file, before
// it locked it: this save still saves, and leaves nothing beside.
TEST_F(LeftSavesTest, ASweepTheMomentASaveMadeItsFileFailsNoSave)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(3)));
    for (const bool newFile : {false, true}) {
        SCOPED_TRACE(newFile ? "a new race log" : "saved over");
        const QString target = newFile ? path("New.qrl") : file;
        bool swept = false;
        setBuildCreatedHook([&](const QString&) {
            if (!std::exchange(swept, true))
                removeLeftSaves(dir.path());
        });
        QString why;
        EXPECT_TRUE(writeLogFile(target, sampleLog(), &why,
                                 newFile ? SaveOver{SaveOver::What::NoFile, {}} : holding(file)))
            << why.toStdString();
        setBuildCreatedHook(nullptr);
        EXPECT_TRUE(swept);
        RaceLogModel loaded = loadedLog();
        ASSERT_TRUE(loadLog(target, loaded));
        EXPECT_EQ(loaded.Rows(), sampleLog().Rows());
        EXPECT_TRUE(leftIn(dir.path()).isEmpty()) << leftIn(dir.path()).join(' ').toStdString();
    }
    EXPECT_TRUE(boxes.calls().empty());
}

// A start looks for what killed saves left in the folders of the latest saves, wherever the race
// log it saved was.
TEST_F(LeftSavesTest, AStartRemovesWhatKilledSavesLeftWhereverTheyBuilt)
{
    MsgBoxRecorder boxes;
    QStringList left;
    for (const QString& folder : {path("season"), path("elsewhere/deep")}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeLogFile(folder + "/X.qrl", sampleLog()));
        left << folder + "/.racelog-killed.saving";
        ASSERT_TRUE(leave(left.back()));
    }
    ASSERT_TRUE(sweptAtAStart());
    for (const QString& file : left)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

// The folders of the latest saves are noted, the latest first and each once, and no more than
// the bound; a folder found gone at a start is dropped, one still there stays.
TEST_F(LeftSavesTest, TheNotedFoldersAreThoseOfTheLatestSavesThatStillExist)
{
    MsgBoxRecorder boxes;
    QStringList folders;
    for (int n = 0; n < kNotedSaveFolders + 4; ++n) {
        folders.prepend(path(QString("season %1").arg(n)));
        ASSERT_TRUE(QDir().mkpath(folders.front()));
        ASSERT_TRUE(writeLogFile(folders.front() + "/X.qrl", sampleLog()));
    }
    // An earlier folder saved in again is the latest.
    ASSERT_TRUE(writeLogFile(folders[3] + "/Y.qrl", sampleLog()));
    folders.move(3, 0);
    const QStringList latest = folders.mid(0, kNotedSaveFolders);
    EXPECT_EQ(notedSaveFolders(), latest);
    ASSERT_TRUE(QDir(latest[1]).removeRecursively());
    ASSERT_TRUE(QDir(latest[5]).removeRecursively());
    // A file where a folder was is no folder either.
    ASSERT_TRUE(QDir(latest[7]).removeRecursively());
    ASSERT_TRUE(leave(latest[7]));
    ASSERT_TRUE(sweptAtAStart());
    QStringList kept = latest;
    for (const int gone : {7, 5, 1})
        kept.removeAt(gone);
    EXPECT_EQ(notedSaveFolders(), kept);
    // A folder gone and made again is noted again at its next save.
    ASSERT_TRUE(QDir().mkpath(latest[1]));
    ASSERT_TRUE(writeLogFile(latest[1] + "/X.qrl", sampleLog()));
    EXPECT_EQ(notedSaveFolders().value(0), latest[1]);
}

// The list of an earlier build (every folder a save ever built in, one value each) is swept once,
// all of it, and then goes: the folders of its latest saves are noted in its place.
TEST_F(LeftSavesTest, AnEarlierBuildsListIsSweptOnceAndKeepsItsLatestFolders)
{
    const QString earlierKey = "SOFTWARE\\Borvenn\\RaceLog\\SaveFolders";
    QStringList folders; // the latest first
    for (int n = 0; n < 40; ++n) {
        folders.prepend(path(QString("season %1").arg(n)));
        ASSERT_TRUE(QDir().mkpath(folders.front()));
        ASSERT_TRUE(leave(folders.front() + "/.racelog-killed.saving"));
        SetRegistryValue(earlierKey, QString::number(n), folders.front());
    }
    ASSERT_TRUE(sweptAtAStart());
    for (const QString& folder : folders)
        EXPECT_TRUE(leftIn(folder).isEmpty()) << folder.toStdString();
    QStringList names;
    int type = 0;
    EXPECT_FALSE(GetRegistryValueNames(earlierKey, names, type));
    EXPECT_EQ(notedSaveFolders(), folders.mid(0, kNotedSaveFolders));
}

// A noted folder that never answers holds up neither the thread that starts the sweep nor its
// end; once it answers, the sweep goes on without it, and reports to nobody.
TEST_F(LeftSavesTest, AFolderThatNeverAnswersHoldsUpNothingButTheSweep)
{
    MsgBoxRecorder boxes;
    const QString stuck = path("share");
    const QString gone = path("gone");
    for (const QString& folder : {gone, stuck}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeLogFile(folder + "/X.qrl", sampleLog()));
    }
    ASSERT_TRUE(QDir(gone).removeRecursively());
    ASSERT_TRUE(leave(stuck + "/.racelog-killed.saving"));
    const auto door = std::make_shared<Door>();
    const std::string stuckName = QFile::encodeName(stuck).toStdString();
    setLeftSavesSweepHook([door, stuckName](const std::string& folder) {
        if (folder == stuckName)
            door->wait();
    });
    {
        const LeftSavesSweep sweep;
        ASSERT_TRUE(waitFor([&] { return door->wasReached(); }));
        EXPECT_FALSE(sweep.done());
    }
    // The sweep is dropped while its thread waits: the list is as it was.
    EXPECT_EQ(notedSaveFolders(), (QStringList{stuck, gone}));
    door->letThrough();
    EXPECT_TRUE(waitFor([&] { return leftIn(stuck).isEmpty(); }));
    EXPECT_FALSE(door->wasWaitedOut()) << "the sweep held up the thread that made it";
    QCoreApplication::processEvents();
    EXPECT_EQ(notedSaveFolders(), (QStringList{stuck, gone}));
}
