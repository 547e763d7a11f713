// The open of a race log among other programs: one that holds the file, a folder SQLite can make
// nothing in, a tool exchanging two versions under the open; and the words of a save refused by
// the file's own flags or a link into no folder.
#include "live/Globals.h"
#include "platform/FileIdentity.h"
#include "platform/MessageBox.h"
#include "racelog/Database.h"
#include "support/MsgBoxRecorder.h"
#include "support/RaceLogWidgets.h"
#include "support/SampleRaceLog.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <linux/fs.h>

using testenv::loadedLog;

namespace {
constexpr uid_t kOtherUser = 65534;

class RaceLogOpenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The lanes of the runs a window shows, each once.
QSet<QString> lanesOf(const RaceLogModel& log)
{
    QSet<QString> lanes;
    for (int r = 1; r < log.Rows(); ++r)
        lanes << log.cellText(r, LogCol::Lane);
    return lanes;
}

// The sample season of runs at file, every run in lane.
void raceLogIn(const QString& file, int runs, const QString& lane)
{
    RaceLogModel log = testenv::sampleSeason(runs);
    for (int r = 1; r < log.Rows(); ++r)
        log.setTextMatrix(r, LogCol::Lane, lane);
    ASSERT_TRUE(writeLogFile(file, log));
}

// Another program's sqlite3 holding a race log in the middle of its own write, until it ends.
class Holder {
public:
    Holder(const QString& file, const QString& sql)
    {
        m_tool.start("sqlite3", {file});
        EXPECT_TRUE(m_tool.waitForStarted());
        m_tool.write((sql + "\n.print held\n").toUtf8());
        QByteArray said;
        while (!said.contains("held") && m_tool.waitForReadyRead(testenv::kPatienceMs))
            said += m_tool.readAllStandardOutput();
        EXPECT_TRUE(said.contains("held")) << m_tool.readAllStandardError().toStdString();
    }
    ~Holder()
    {
        m_tool.write("ROLLBACK;\n.quit\n");
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(testenv::kPatienceMs))
            m_tool.kill();
        m_tool.waitForFinished();
    }

private:
    QProcess m_tool;
};

// As a user without root's rights to every file, until the scope ends.
class AsOtherUser {
public:
    AsOtherUser() { ::setfsuid(kOtherUser); }
    ~AsOtherUser() { ::setfsuid(0); }
};
} // namespace

// Another program's write under way keeps every read out: the open waits about as long as a save
// would, then says that program holds the file, never that the file is damaged or unfinished; the
// file opens whole once that program is done.
TEST_F(RaceLogOpenTest, AFileAnotherProgramHoldsIsSaidHeldWithinASavesWait)
{
    MsgBoxRecorder boxes;
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"a write begun", "BEGIN EXCLUSIVE; UPDATE Log SET Lane='Theirs';"},
        {"a write with its journal spilled into the file",
         "PRAGMA cache_size=1; BEGIN EXCLUSIVE; UPDATE Log SET Lane='Theirs', "
         "Notes=hex(zeroblob(3000));"},
        {"a lock taken with nothing written", "BEGIN EXCLUSIVE; SELECT count(*) FROM Log;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("X.qrl");
        raceLogIn(file, 300, "Ours");
        {
            Holder holder(file, c.sql);
            RaceLogModel loaded = loadedLog();
            loaded.logFile(file, "X.qrl");
            std::optional<FileContent> read;
            QString why;
            LoadEnd ended = LoadEnd::Loaded;
            QElapsedTimer took;
            took.start();
            EXPECT_FALSE(loadLog(file, loaded, &why, &read, &ended));
            // The wait is about 5 s in all; an open that waited per statement took 25 s.
            EXPECT_LT(took.elapsed(), 15000);
            EXPECT_EQ(
                why.toStdString(),
                ("Another program holds " + file + " and lets nothing read it now.").toStdString());
            EXPECT_EQ(ended, LoadEnd::Held);
            EXPECT_FALSE(read);
            EXPECT_EQ(loaded.sFilePath, "");
        }
        RaceLogModel after = loadedLog();
        QString why;
        ASSERT_TRUE(loadLog(file, after, &why)) << why.toStdString();
        EXPECT_EQ(lanesOf(after), QSet<QString>{"Ours"});
        EXPECT_EQ(after.Rows(), 301);
        QFile::remove(file);
    }
}

// A race log another program put in write-ahead-log mode, in a folder the racer may read but not
// write: with no log beside it the file alone is the race log, and the open knows its bytes; with
// a log beside, SQLite cannot read it there, and the folder is named.
TEST_F(RaceLogOpenTest, AWriteAheadLoggedRaceLogInAFolderTheRacerMayNotWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other owners need root";
    MsgBoxRecorder boxes;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = path("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/X.qrl";
    raceLogIn(file, 200, "Ours");
    {
        QProcess tool;
        tool.start("sqlite3", {file, "PRAGMA journal_mode=WAL;"});
        ASSERT_TRUE(tool.waitForFinished(testenv::kPatienceMs));
        ASSERT_EQ(tool.exitCode(), 0);
    }
    ASSERT_FALSE(QFile::exists(file + "-wal"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    const std::optional<FileContent> held = raceLogContent(file);
    ASSERT_TRUE(held);
    {
        AsOtherUser other;
        RaceLogModel loaded = loadedLog();
        std::optional<FileContent> read;
        QString why;
        ASSERT_TRUE(loadLog(file, loaded, &why, &read)) << why.toStdString();
        EXPECT_EQ(loaded.Rows(), 201);
        EXPECT_EQ(lanesOf(loaded), QSet<QString>{"Ours"});
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, *held);
        EXPECT_TRUE(read->readFrom(fileStatus(file)));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"X.qrl"});

    // A log beside, made by a writer with the folder's rights: SQLite needs to write beside it.
    {
        QProcess tool;
        tool.start("sqlite3", {file});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write("UPDATE Log SET Lane='Theirs';\n.print done\n");
        QByteArray said;
        while (!said.contains("done") && tool.waitForReadyRead(testenv::kPatienceMs))
            said += tool.readAllStandardOutput();
        ASSERT_TRUE(QFile::exists(file + "-wal"));
        tool.kill(); // its log stays beside, unfolded
        tool.waitForFinished();
    }
    QFile::remove(file + "-shm");
    AsOtherUser other;
    RaceLogModel loaded = loadedLog();
    QString why;
    LoadEnd ended = LoadEnd::Loaded;
    EXPECT_FALSE(loadLog(file, loaded, &why, nullptr, &ended));
    EXPECT_TRUE(why.endsWith("not allowed to write in its folder " + folder + "."))
        << why.toStdString();
    EXPECT_EQ(ended, LoadEnd::NothingRead);
}

// A tool exchanging two versions of a race log under one name while it is opened again and again:
// each open knows only the version it shows.
TEST_F(RaceLogOpenTest, AnOpenKnowsTheVersionItShowsWhileTwoVersionsAreExchanged)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    const QString other = path("Y.qrl");
    raceLogIn(file, 40, "A");
    raceLogIn(other, 41, "B");
    const std::optional<FileContent> a = raceLogContent(file);
    const std::optional<FileContent> b = raceLogContent(other);
    ASSERT_TRUE(a && b);
    const QByteArray from = QFile::encodeName(file);
    const QByteArray to = QFile::encodeName(other);
    std::atomic<bool> stop{false};
    std::atomic<int> exchanges{0};
    std::thread tool([&] {
        while (!stop) {
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE)
                != 0)
                return;
            ++exchanges;
        }
    });
    int known = 0;
    int wrong = 0;
    for (int opens = 1; opens <= 300; ++opens) {
        RaceLogModel loaded = loadedLog();
        std::optional<FileContent> read;
        QString why;
        ASSERT_TRUE(loadLog(file, loaded, &why, &read)) << why.toStdString();
        const QSet<QString> lanes = lanesOf(loaded);
        ASSERT_EQ(lanes.size(), 1);
        if (!read)
            continue;
        ++known;
        wrong += *read != (*lanes.begin() == "A" ? *a : *b);
    }
    stop = true;
    tool.join();
    ASSERT_GT(exchanges, 0) << "the disk exchanges no names";
    EXPECT_EQ(wrong, 0) << "of " << known << " opens that knew what they read";
    EXPECT_GT(known, 0);
}

namespace {
// Another program's write of sql to file through SQLite, waiting for no lock; its exit code.
int otherWrite(const QString& file, const QString& sql)
{
    QProcess tool;
    tool.start("sqlite3", {"-bail", "-cmd", ".timeout 0", file, sql});
    if (!tool.waitForFinished(testenv::kPatienceMs))
        return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}
} // namespace

// Another program commits while an open reads the tables: the open's read lock keeps its commit
// out of a file with a rollback journal, and the open knows what it shows; one in write-ahead-log
// mode takes it, and the open knows nothing rather than bytes it did not show. The next open
// knows the file as it is.
TEST_F(RaceLogOpenTest, ACommitDuringAnOpenIsKeptOutOrLeavesTheOpenKnowingNothing)
{
    MsgBoxRecorder boxes;
    const struct {
        const char* what;
        bool walMode;
    } cases[] = {{"a rollback journal", false}, {"a write-ahead log", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(c.walMode ? "wal.qrl" : "journal.qrl");
        raceLogIn(file, 40, "Ours");
        if (c.walMode) {
            ASSERT_EQ(otherWrite(file, "PRAGMA journal_mode=WAL;"), 0);
        }
        const std::optional<FileContent> before = raceLogContent(file);
        ASSERT_TRUE(before);
        int wrote = -1;
        setRaceLogReadHook([&] { wrote = otherWrite(file, "UPDATE Log SET Lane='Theirs';"); });
        RaceLogModel loaded = loadedLog();
        std::optional<FileContent> read;
        QString why;
        const bool done = loadLog(file, loaded, &why, &read);
        setRaceLogReadHook(nullptr);
        ASSERT_TRUE(done) << why.toStdString();
        EXPECT_EQ(lanesOf(loaded), QSet<QString>{"Ours"});
        if (c.walMode) {
            EXPECT_EQ(wrote, 0) << "the commit did not land during the open";
            EXPECT_FALSE(read);
        } else {
            EXPECT_NE(wrote, 0) << "a commit landed under the open's read lock";
            ASSERT_TRUE(read);
            EXPECT_EQ(*read, *before);
        }
        RaceLogModel again = loadedLog();
        ASSERT_TRUE(loadLog(file, again, &why, &read)) << why.toStdString();
        EXPECT_EQ(lanesOf(again), QSet<QString>{c.walMode ? "Theirs" : "Ours"});
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, *raceLogContent(file));
    }
}

// Another program in the middle of a write into the write-ahead log (its frames in the log, its
// commit not yet made part of the race log) is not read into what the open knows; the open shows
// the last commit, and the next open, once that program is done, knows the file again.
TEST_F(RaceLogOpenTest, AnOpenDuringAWriteIntoTheLogKnowsNothingOfIt)
{
    MsgBoxRecorder boxes;
    const QString file = path("wal.qrl");
    raceLogIn(file, 400, "Ours");
    ASSERT_EQ(otherWrite(file, "PRAGMA journal_mode=WAL;"), 0);
    std::optional<FileContent> read;
    QString why;
    {
        // A cache of one page puts the write's pages into the log before its commit.
        const Holder writer(file, "PRAGMA cache_size=1; BEGIN IMMEDIATE; "
                                  "UPDATE Log SET Lane='Theirs'; UPDATE Log SET Notes='x';");
        RaceLogModel loaded = loadedLog();
        ASSERT_TRUE(loadLog(file, loaded, &why, &read)) << why.toStdString();
        EXPECT_EQ(lanesOf(loaded), QSet<QString>{"Ours"});
        EXPECT_FALSE(read);
    }
    RaceLogModel again = loadedLog();
    ASSERT_TRUE(loadLog(file, again, &why, &read)) << why.toStdString();
    EXPECT_EQ(lanesOf(again), QSet<QString>{"Ours"});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *raceLogContent(file));
}

namespace {
// Sets or clears one of the inode flags (append-only, immutable) of file; false where the disk
// keeps no such flag.
bool setInodeFlag(const QString& file, int flag, bool on)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}
} // namespace

// A Save As onto a link into a missing folder names that folder; a file the system lets only
// grow, or keeps as it is, is said not allowed with its path, never in SQLite's words.
TEST_F(RaceLogOpenTest, ASaveRefusedByALinkIntoNoFolderOrTheFilesFlagsSaysWhy)
{
    MsgBoxRecorder boxes;
    ASSERT_TRUE(QDir().mkpath(path("dl")));
    ASSERT_TRUE(QFile::link(path("missing/sub/X.qrl"), path("dl/L.qrl")));
    QString why;
    EXPECT_FALSE(writeLogFile(path("dl/L.qrl"), testenv::sampleSeason(5), &why));
    EXPECT_EQ(why.toStdString(),
              ("Unable to create log database!\r\n" + path("dl/L.qrl") + " leads into the folder "
               + path("missing/sub") + ", which does not exist.")
                  .toStdString());

    for (const int flag : {FS_APPEND_FL, FS_IMMUTABLE_FL}) {
        SCOPED_TRACE(flag == FS_APPEND_FL ? "append-only" : "immutable");
        const QString file = path(flag == FS_APPEND_FL ? "append.qrl" : "immutable.qrl");
        raceLogIn(file, 3, "Ours");
        if (!setInodeFlag(file, flag, true))
            GTEST_SKIP() << "the temporary disk keeps no such flag, or it needs root";
        EXPECT_FALSE(writeLogFile(file, testenv::sampleSeason(5), &why));
        EXPECT_EQ(why.toStdString(), ("Unable to save race log table data!\r\nCirrodyn is not "
                                      "allowed to write "
                                      + file + ".")
                                         .toStdString());
        ASSERT_TRUE(setInodeFlag(file, flag, false));
        EXPECT_TRUE(writeLogFile(file, testenv::sampleSeason(5)));
    }
}

namespace {
class RaceLogOpenWindowTest : public RaceLogOpenTest {
protected:
    std::unique_ptr<fixture::RaceLogUnderTest> newWindow()
    {
        auto window = std::make_unique<fixture::RaceLogUnderTest>(state.raceLogs, state.reading,
                                                                  state.switches);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setIndex(state.raceLogs.takeRaceLogSlot(window.get()));
        window->load();
        return window;
    }
    CirrodynState state;
    MsgBoxRecorder boxes{vbNo};
};
} // namespace

// What the window says of a file it could not read: held by another program (the window goes, the
// file is whole), nothing of it readable, or read in part.
TEST_F(RaceLogOpenWindowTest, AFailedOpenSaysWhatTheWindowShows)
{
    const QString held = path("held.qrl");
    raceLogIn(held, 5, "Ours");
    const QString closed = path("closed.qrl");
    raceLogIn(closed, 5, "Ours");
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString noProperties = path("part.qrl");
    raceLogIn(noProperties, 5, "Ours");
    {
        QProcess tool;
        tool.start("sqlite3", {noProperties, "DROP TABLE Properties;"});
        ASSERT_TRUE(tool.waitForFinished(testenv::kPatienceMs));
    }
    const QString notRead = "\r\nNothing of it could be read; Save will ask for a file name.";
    const QString partly = "\r\nWhat was read is shown; Save will ask for a file name.";
    {
        auto w = newWindow();
        w->logFile(held, "held.qrl");
        Holder holder(held, "BEGIN EXCLUSIVE; UPDATE Log SET Lane='Theirs';");
        EXPECT_FALSE(w->loadFile(held));
        EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
                  ("The race log could not be read now:\r\n  " + held + "\r\nAnother program holds "
                   + held + " and lets nothing read it now.")
                      .toStdString());
        EXPECT_TRUE(w->fileRefused());
        EXPECT_EQ(w->sFilePath(), "");
    }
    if (::geteuid() == 0) {
        auto w = newWindow();
        w->logFile(closed, "closed.qrl");
        AsOtherUser other;
        EXPECT_FALSE(w->loadFile(closed));
        const QString prompt = boxes.calls().back().prompt;
        EXPECT_TRUE(prompt.startsWith("The race log could not be read:\r\n  " + closed))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.endsWith(notRead)) << prompt.toStdString();
        EXPECT_FALSE(w->fileRefused());
    }
    {
        auto w = newWindow();
        w->logFile(noProperties, "part.qrl");
        EXPECT_FALSE(w->loadFile(noProperties));
        EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
                  ("The race log was not read completely:\r\n  " + noProperties
                   + "\r\nThe file holds no readable table Properties." + partly)
                      .toStdString());
        EXPECT_FALSE(w->fileRefused());
    }
}
