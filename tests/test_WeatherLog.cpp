#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shared/LiveReading.h"
#include "shared/WeatherLog.h"
#include "support/ErrorOutput.h"
#include "support/HeldLock.h"
#include "support/SampleReading.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

// The largest single memory request of this program while a probe is armed, seen by taking
// the place of the C library's allocator (Qt's lists and strings allocate through it).
namespace {
std::atomic<bool> g_probing{false};
std::atomic<size_t> g_largestRequest{0};

void noteRequest(size_t size)
{
    if (!g_probing.load(std::memory_order_relaxed))
        return;
    size_t seen = g_largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !g_largestRequest.compare_exchange_weak(seen, size)) {
    }
}
} // namespace

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer owns the allocator and starts after the first malloc, so the allocator is not
// taken over here: the sanitizer tells of each block it hands out (malloc, realloc, calloc and
// new alike). GCC ships no header that declares the hooks; both must be given.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          size_t),
                                                         void (*onFree)(const volatile void*));
namespace {
void noteBlock(const volatile void*, size_t size)
{
    noteRequest(size);
}
void noteFree(const volatile void*) {}
[[maybe_unused]] const int g_hooked =
    __sanitizer_install_malloc_and_free_hooks(noteBlock, noteFree);
} // namespace
#else
extern "C" {
void* __libc_malloc(size_t size) noexcept;
void* __libc_realloc(void* block, size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;

void* malloc(size_t size) noexcept
{
    noteRequest(size);
    return __libc_malloc(size);
}
void* realloc(void* block, size_t size) noexcept
{
    noteRequest(size);
    return __libc_realloc(block, size);
}
void* calloc(size_t count, size_t size) noexcept
{
    noteRequest(count * size);
    return __libc_calloc(count, size);
}
}
#endif

namespace {

// Armed while it lives: the largest request from its start.
class LargestRequest {
public:
    LargestRequest()
    {
        g_largestRequest = 0;
        g_probing = true;
    }
    ~LargestRequest() { g_probing = false; }
    size_t bytes() const { return g_largestRequest; }
};

const QDate kDay(2026, 12, 10);

using testenv::sampleReading;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

class WeatherLog : public ::testing::Test {
protected:
    LiveReading reading;
    Switches switches;
    WeatherLogWriter log;
    void SetUp() override
    {
        for (const QString& name : QDir(weatherLogFolder()).entryList({"*.csv"}))
            QFile::remove(QDir(weatherLogFolder()).filePath(name));
        switches.bLoggingWeather = false;
        reading.udtWeather = sampleReading();
    }
    void TearDown() override
    {
        setClockNow(QDateTime());
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(WeatherLog, FileIsTheDayInTheCirrodynDataFolder)
{
    EXPECT_EQ(weatherLogFolder(), testenv::dataDir() + "/Cirrodyn");
    EXPECT_EQ(weatherLogPath(QDate(2008, 3, 5)), testenv::dataDir() + "/Cirrodyn/2008-03-05.csv");
}

TEST_F(WeatherLog, LineFormatIsExact)
{
    struct Case {
        QTime time;
        void (*change)(WeatherData&);
        QByteArray line;
    };
    const Case cases[] = {
        {QTime(10, 15, 30), [](WeatherData&) {},
         "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n"},
        {QTime(0, 0, 4), [](WeatherData&) {},
         "\"12:00:04am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n"},
        {QTime(15, 7, 9),
         [](WeatherData& r) {
             r.Temp = -3.5f;
             r.DP = -12;
             r.WS = 0;
             r.ADR = 1;
             r.VP = 0;
         },
         "\"03:07:09pm\",29.92,-3.5,45,1234,5.8,78,0,-12,1,2345,456,270,0,8,1023\r\n"},
        {QTime(12, 0, 0),
         [](WeatherData& r) {
             r.ABP = 30.12345f;
             r.sDate = "x";
             r.sTime = "y";
         },
         "\"12:00:00pm\",30.12345,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n"},
    };
    for (const Case& c : cases) {
        WeatherData r = sampleReading();
        c.change(r);
        EXPECT_EQ(weatherLogRecord(r, c.time).toUtf8(), c.line);
    }
}

TEST_F(WeatherLog, LogWeatherAppendsOneLineAndStoresThePath)
{
    // A comma as the user's decimal separator changes nothing in the file.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setClockSteps(QDateTime(kDay, QTime(10, 15, 30)));
    LogWeather(switches, log, reading.udtWeather);
    SetRegistryValue("SOFTWARE\\Borvenn\\", "WeatherLog", "changed meanwhile");
    reading.udtWeather.RH = 46;
    LogWeather(switches, log, reading.udtWeather);
    const QString path = weatherLogPath(kDay);
    EXPECT_EQ(
        readFile(path),
        "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n"
        "\"10:15:30am\",29.92,75.3,46,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\", "WeatherLog"), path);
    EXPECT_FALSE(switches.bLoggingWeather);
}

// The day's file is kept between readings; a folder taken away meanwhile is made again, and a
// data location changed meanwhile is followed, at the next reading.
TEST_F(WeatherLog, TheNextReadingFollowsAFolderRemovedOrMovedMeanwhile)
{
    const QByteArray line =
        "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n";
    setClockSteps(QDateTime(kDay, QTime(10, 15, 30)));
    LogWeather(switches, log, reading.udtWeather);
    ASSERT_TRUE(QDir(weatherLogFolder()).removeRecursively());
    LogWeather(switches, log, reading.udtWeather);
    EXPECT_EQ(readFile(testenv::dataDir() + "/Cirrodyn/2026-12-10.csv"), line);

    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString elsewhere = testenv::rootDir() + "/elsewhere";
    qputenv("XDG_DATA_HOME", elsewhere.toUtf8());
    LogWeather(switches, log, reading.udtWeather);
    qputenv("XDG_DATA_HOME", oldData);
    EXPECT_EQ(readFile(elsewhere + "/Cirrodyn/2026-12-10.csv"), line);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\", "WeatherLog"),
              elsewhere + "/Cirrodyn/2026-12-10.csv");
    LogWeather(switches, log, reading.udtWeather);
    EXPECT_EQ(readFile(testenv::dataDir() + "/Cirrodyn/2026-12-10.csv"), line + line);
}

TEST_F(WeatherLog, FirstReadingAfterMidnightStartsTheNextDaysFile)
{
    setClockSteps(QDateTime(kDay, QTime(23, 59, 59)));
    LogWeather(switches, log, reading.udtWeather);
    setClockSteps(QDateTime(kDay.addDays(1), QTime(0, 0, 4)));
    LogWeather(switches, log, reading.udtWeather);
    EXPECT_TRUE(readFile(weatherLogPath(kDay)).startsWith("\"11:59:59pm\","));
    EXPECT_EQ(readFile(weatherLogPath(kDay)).count('\n'), 1);
    EXPECT_TRUE(readFile(weatherLogPath(kDay.addDays(1))).startsWith("\"12:00:04am\","));
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\", "WeatherLog"),
              weatherLogPath(kDay.addDays(1)));
}

// Day and line time are one reading of the clock: writing across midnight, every line of the
// old day's file is from before midnight and every line of the new day's file from after it.
TEST_F(WeatherLog, ALineNeverLandsInTheOtherDaysFile)
{
    // The clock moves a millisecond at each reading. Started on an even and on an odd
    // millisecond, midnight falls between two readings of one line in one of the rounds, were
    // a line to read the clock twice.
    for (const int startMs : {500, 501}) {
        SCOPED_TRACE(startMs);
        const QDate day = kDay.addDays(2 * (startMs - 500)); // each round its own two days
        setClockSteps(QDateTime(day, QTime(23, 59, 59, startMs)), std::chrono::milliseconds(1));
        for (int i = 0; i < 1000; ++i)
            LogWeather(switches, log, reading.udtWeather);
        const QByteArray before = readFile(weatherLogPath(day));
        const QByteArray after = readFile(weatherLogPath(day.addDays(1)));
        ASSERT_FALSE(before.isEmpty());
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(before.count("\"11:59:59pm\","), before.count('\n'));
        EXPECT_EQ(after.count("\"12:00:00am\","), after.count('\n'));
        EXPECT_EQ(before.count('\n') + after.count('\n'), 1000);
    }
}

// A power loss can leave the day's last line without its line end; the next reading starts a
// line of its own instead of being glued to the broken one, and nothing before it changes.
TEST_F(WeatherLog, ALineCutByAPowerLossDoesNotSwallowTheNextReading)
{
    const QByteArray cut[] = {"\"10:14:58am\",29.92,75", "\"10:14:58am\",29.92,75\r"};
    for (const QByteArray& broken : cut) {
        SCOPED_TRACE(broken.toStdString());
        writeFile(weatherLogPath(kDay), broken);
        setClockSteps(QDateTime(kDay, QTime(10, 15, 30)));
        LogWeather(switches, log, reading.udtWeather);
        const QByteArray content = readFile(weatherLogPath(kDay));
        EXPECT_TRUE(content.startsWith(broken));
        EXPECT_TRUE(content.endsWith("\n\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,"
                                     "2345,456,270,5,8,1023\r\n"));
        EXPECT_EQ(FindLoggedWeather(switches, QTime(10, 15), kDay).AL, 1023);
    }
    // A whole last line gets nothing added before the next one.
    writeFile(weatherLogPath(kDay), "\"10:14:58am\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r\n");
    LogWeather(switches, log, reading.udtWeather);
    EXPECT_EQ(readFile(weatherLogPath(kDay)).count("\r\n"), 2);
}

TEST_F(WeatherLog, ALineAnotherProgramIsWritingIsNotTakenForACutOne)
{
    // A second Cirrodyn on another station logs into the same day's file; its line is half
    // written when this one logs. The half line must not earn an empty line of its own.
    const QByteArray other =
        "\"10:15:29am\",30.01,-3.5,99.5,-120,0.4,12,0.0312,-10,1.0451,-1500,-80,"
        "0,0,3,12\r\n";
    const QByteArray mine =
        "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n";
    setClockSteps(QDateTime(kDay, QTime(10, 15, 30)));
    writeFile(weatherLogPath(kDay), "");
    QFile writer(weatherLogPath(kDay));
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    ASSERT_EQ(::flock(writer.handle(), LOCK_EX), 0);
    writer.write(other.left(30));

    // Kept while the other program holds the file, written once it has let go.
    LogWeather(switches, log, reading.udtWeather);
    EXPECT_EQ(log.keptLines(), 1);
    writer.write(other.mid(30));
    ::flock(writer.handle(), LOCK_UN);
    EXPECT_TRUE(log.writeKept());
    writer.close();
    EXPECT_EQ(readFile(weatherLogPath(kDay)), other + mine);
}

namespace {
// The sample reading with ambient light al, as logged at time.
WeatherData marked(int al)
{
    WeatherData r = sampleReading();
    r.AL = al;
    return r;
}
QByteArray lineOf(int al, const QTime& time)
{
    return weatherLogRecord(marked(al), time).toUtf8();
}
} // namespace

// Another program holds the day's file (a backup writing, a script reading the day): logging
// does not wait for it; the lines are kept and written once each, in order, when it lets go, by
// the next reading or by the retry timer when no reading comes.
TEST_F(WeatherLog, ALockedDayFileDoesNotHoldTheReadingBackAndGetsEveryLineOnceInOrder)
{
    struct Case {
        const char* what;
        int lock;
        bool nextReading; // else the timer writes them
    };
    const Case cases[] = {
        {"written by another program, freed before the next reading", LOCK_EX, true},
        {"read by a script, freed before the next reading", LOCK_SH, true},
        {"written by another program, freed when no reading comes", LOCK_EX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = weatherLogPath(kDay);
        writeFile(path, "");
        QByteArray expected;
        const auto logAt = [&](int al) {
            const QTime time(10, 0, al);
            setClockSteps(QDateTime(kDay, time));
            LogWeather(switches, log, marked(al));
            expected += lineOf(al, time);
        };
        logAt(1);
        ASSERT_EQ(readFile(path), expected);
        const QByteArray before = expected;
        HeldLock lock(path, c.lock);
        ASSERT_TRUE(lock.held());
        for (int al = 2; al <= 4; ++al) {
            logAt(al);
            ASSERT_FALSE(lock.gaveUp()) << "the log waited for the other program's lock";
            EXPECT_EQ(readFile(path), before);
            EXPECT_EQ(log.keptLines(), al - 1);
            EXPECT_FALSE(switches.bLoggingWeather);
        }
        lock.release();
        if (c.nextReading)
            logAt(5);
        else
            EXPECT_TRUE(testenv::waitFor([&] { return log.keptLines() == 0; }));
        EXPECT_EQ(readFile(path), expected);
        EXPECT_EQ(log.keptLines(), 0);
        // Nothing kept is written a second time.
        logAt(6);
        EXPECT_EQ(readFile(path), expected);
    }
}

// Lines kept while the old day's file is locked go to that file; the new day's lines go to
// their own file meanwhile, whatever the old one's lock.
TEST_F(WeatherLog, LinesKeptOverMidnightGoEachToTheirOwnDaysFile)
{
    const QDate next = kDay.addDays(1);
    const auto logAt = [&](const QDate& day, const QTime& time, int al) {
        setClockSteps(QDateTime(day, time));
        LogWeather(switches, log, marked(al));
        return lineOf(al, time);
    };
    QByteArray old = logAt(kDay, QTime(23, 59, 57), 1);
    HeldLock lock(weatherLogPath(kDay));
    ASSERT_TRUE(lock.held());
    QByteArray kept = logAt(kDay, QTime(23, 59, 58), 2);
    kept += logAt(kDay, QTime(23, 59, 59), 3);
    QByteArray fresh = logAt(next, QTime(0, 0, 1), 4);
    EXPECT_FALSE(lock.gaveUp());
    EXPECT_EQ(readFile(weatherLogPath(kDay)), old);
    EXPECT_EQ(readFile(weatherLogPath(next)), fresh);
    EXPECT_EQ(log.keptLines(), 2);

    lock.release();
    fresh += logAt(next, QTime(0, 0, 2), 5);
    EXPECT_EQ(readFile(weatherLogPath(kDay)), old + kept);
    EXPECT_EQ(readFile(weatherLogPath(next)), fresh);
}

// The kept lines are bounded; past the bound readings are dropped, and the error output says
// when that starts and, once the file takes lines again, which readings were lost.
TEST_F(WeatherLog, KeptLinesAreBoundedAndTheDroppedReadingsAreSaid)
{
    WeatherLogWriter small(3);
    const QString path = weatherLogPath(kDay);
    QByteArray expected;
    const auto logAt = [&](int al, bool lands) {
        const QTime time(10, 0, al);
        setClockSteps(QDateTime(kDay, time));
        LogWeather(switches, small, marked(al));
        if (lands)
            expected += lineOf(al, time);
    };
    logAt(1, true);
    ErrorOutput said;
    {
        HeldLock lock(path);
        for (int al = 2; al <= 7; ++al)
            logAt(al, al <= 4);
        EXPECT_EQ(small.keptLines(), 3);
        EXPECT_FALSE(lock.gaveUp());
    }
    logAt(8, true);
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(said.text(),
              "Cirrodyn: the weather log " + path
                  + " is locked by another program: 3 readings wait for it, and those from "
                    "2026-12-10 10:00:05am on are not logged until it is free.\n"
                    "Cirrodyn: 3 readings from 2026-12-10 10:00:05am to 2026-12-10 10:00:07am "
                    "were not logged: the weather log was locked by another program.\n");
}

namespace {
// The close's time as a test drives it: each pause moves it on by exactly its span.
class SteppedCloseClock : public WeatherLogCloseClock {
public:
    std::chrono::steady_clock::time_point now() const override { return m_now; }
    void pause(std::chrono::milliseconds span) override
    {
        pauses.push_back(span);
        m_now += span;
    }
    std::vector<std::chrono::milliseconds> pauses;

private:
    std::chrono::steady_clock::time_point m_now{};
};
} // namespace

// At the program's end a lock still held gets a short last chance: kept lines are written once it
// lets go meanwhile; those it still keeps out when the chance is over are named on the error
// output and let go, never written later.
TEST_F(WeatherLog, TheCloseGivesAHeldLockAShortLastChanceAndSaysWhatCouldNotBeWritten)
{
    enum class Lock { FreedBeforeTheClose, FreedWhileTheCloseTries, HeldThroughTheClose };
    // The chance as it is meant, written out here rather than taken from the header, so that a
    // changed wait or try interval shows: a try every 50 ms for 1.5 s, 30 pauses between 31 tries.
    const std::vector<std::chrono::milliseconds> wholeChance(30, std::chrono::milliseconds(50));
    struct Case {
        const char* what;
        Lock lock;
        QString said;
        // The close's pauses on the stepped clock (none where the steady clock runs it).
        std::vector<std::chrono::milliseconds> pauses;
    };
    const QString path = weatherLogPath(kDay);
    const Case cases[] = {
        {"freed before the close", Lock::FreedBeforeTheClose, "", {}},
        {"freed while the close tries", Lock::FreedWhileTheCloseTries, "", {}},
        {"held through the close", Lock::HeldThroughTheClose,
         "Cirrodyn: 2 readings from 2026-12-10 10:00:02am to 2026-12-10 10:00:03am could not "
         "be written to the weather log "
             + path + ": another program holds it locked.\n",
         wholeChance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, "");
        const QByteArray first = lineOf(1, QTime(10, 0, 1));
        const QByteArray kept = lineOf(2, QTime(10, 0, 2)) + lineOf(3, QTime(10, 0, 3));
        QString said;
        SteppedCloseClock stepped;
        {
            // Freed while the close tries: however late the other program lets go, the close
            // waits for it here on the steady clock, so that a busy machine does not decide the
            // outcome. The other cases take the program's own close, on the stepped clock.
            const bool freedWhileTrying = c.lock == Lock::FreedWhileTheCloseTries;
            WeatherLogWriter closing(kWeatherLogKeptMax,
                                     freedWhileTrying
                                         ? std::chrono::milliseconds(testenv::kPatienceMs)
                                         : kWeatherLogCloseWait);
            if (!freedWhileTrying)
                closing.setCloseClock(&stepped);
            setClockSteps(QDateTime(kDay, QTime(10, 0, 1)));
            LogWeather(switches, closing, marked(1));
            HeldLock lock(path);
            for (int al = 2; al <= 3; ++al) {
                setClockSteps(QDateTime(kDay, QTime(10, 0, al)));
                LogWeather(switches, closing, marked(al));
            }
            ASSERT_EQ(closing.keptLines(), 2);
            if (c.lock == Lock::FreedBeforeTheClose)
                lock.release();
            std::thread other;
            if (freedWhileTrying)
                other = std::thread([&lock] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    lock.release();
                });
            ErrorOutput output;
            closing.close();
            said = output.text();
            if (other.joinable())
                other.join();
            EXPECT_EQ(closing.keptLines(), 0);
            EXPECT_FALSE(lock.gaveUp());
        }
        // A lock held through it is tried for the whole chance, and no longer; a free one at
        // once.
        EXPECT_EQ(stepped.pauses, c.pauses);
        EXPECT_EQ(said.toStdString(), c.said.toStdString());
        EXPECT_EQ(readFile(path), c.lock == Lock::HeldThroughTheClose ? first : first + kept);
    }
}

// Lines that waited for a lock and then cannot be written (here the file has become a folder)
// are not lost unsaid.
TEST_F(WeatherLog, KeptLinesThatCannotBeWrittenOnceFreeAreSaid)
{
    const QString path = weatherLogPath(kDay);
    writeFile(path, "");
    HeldLock lock(path);
    for (int al = 1; al <= 2; ++al) {
        setClockSteps(QDateTime(kDay, QTime(10, 0, al)));
        LogWeather(switches, log, marked(al));
    }
    ASSERT_EQ(log.keptLines(), 2);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    ErrorOutput output;
    EXPECT_TRUE(log.writeKept());
    EXPECT_EQ(output.text(), "Cirrodyn: 2 readings from 2026-12-10 10:00:01am to 2026-12-10 "
                             "10:00:02am could not be written to the weather log "
                                 + path + ".\n");
    EXPECT_TRUE(QDir().rmdir(path));
}

// Lines kept behind a locked line of their own file are as much waiting: when that file then
// cannot be written, they are said too. Here the clock was set back over midnight while both
// days' files were locked, so the old day's lines are kept on both sides of the new day's.
TEST_F(WeatherLog, LinesKeptBehindALockedLineOfTheirFileAreSaidWhenItCannotBeWritten)
{
    const QString old = weatherLogPath(kDay);
    const QString next = weatherLogPath(kDay.addDays(1));
    writeFile(old, "");
    writeFile(next, "");
    HeldLock oldLock(old);
    HeldLock nextLock(next);
    const auto logAt = [&](const QDate& day, const QTime& time, int al) {
        setClockSteps(QDateTime(day, time));
        LogWeather(switches, log, marked(al));
    };
    logAt(kDay, QTime(23, 59, 58), 1);
    logAt(kDay.addDays(1), QTime(0, 0, 1), 2);
    logAt(kDay, QTime(23, 59, 59), 3);
    ASSERT_EQ(log.keptLines(), 3);
    ASSERT_TRUE(QFile::remove(old));
    ASSERT_TRUE(QDir().mkdir(old));
    ErrorOutput output;
    EXPECT_FALSE(log.writeKept());
    EXPECT_EQ(output.text(),
              "Cirrodyn: 1 reading of 2026-12-10 11:59:58pm could not be written to the weather "
              "log "
                  + old
                  + ".\n"
                    "Cirrodyn: 1 reading of 2026-12-10 11:59:59pm could not be written to the "
                    "weather log "
                  + old + ".\n");
    nextLock.release();
    EXPECT_TRUE(log.writeKept());
    EXPECT_EQ(readFile(next), lineOf(2, QTime(0, 0, 1)));
    EXPECT_TRUE(QDir().rmdir(old));
}

namespace {
// The room a file has to grow, cut as a full disk cuts it, without a disk of its own: the file
// size limit, with SIGXFSZ ignored so that a write past it goes out in part and then fails. Set
// back when it goes, so that the rest of the test program can write again.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        m_saved = ::getrlimit(RLIMIT_FSIZE, &m_limit) == 0;
        if (!m_saved)
            return;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(bytes), m_limit.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (!m_saved)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_limit{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_saved = false;
    bool m_set = false;
};

qint64 sizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

// Reading i of a run of kept ones, logged at 10:00:00 plus i seconds; all lines of one length.
constexpr int kKept = 125;
QTime keptTime(int i)
{
    return QTime(10, 0).addSecs(i);
}
QByteArray keptLine(int i)
{
    return lineOf(1000 + i, keptTime(i));
}

class WeatherLogFull : public WeatherLog {
protected:
    void logKept(int i)
    {
        setClockSteps(QDateTime(kDay, keptTime(i)));
        LogWeather(switches, log, marked(1000 + i));
    }
    // The morning's lines before reading 0. A file size limit holds the error output's file
    // too: past a day's file this long, it leaves room for what is said.
    const QByteArray morning = lineOf(7, QTime(9, 0)).repeated(100);

    // Logs reading 0, then readings 1 to kKept while the day's file is locked; once it is let
    // go, writeWithLittleRoom writes the kept lines with what is left of the disk. What the
    // error output said meanwhile.
    QString keepThenWrite(const std::function<void(const QString& path)>& writeWithLittleRoom)
    {
        const QString path = weatherLogPath(kDay);
        writeFile(path, morning);
        logKept(0);
        {
            HeldLock lock(path);
            for (int i = 1; i <= kKept; ++i)
                logKept(i);
            EXPECT_EQ(log.keptLines(), kKept);
        }
        ErrorOutput output;
        writeWithLittleRoom(path);
        EXPECT_EQ(log.keptLines(), 0);
        return output.text();
    }
    // The day's file holds the morning, reading 0 and the first kept ones, each whole, and the
    // error output names exactly the kept readings not in it. How many of them are in it.
    int expectWholeLinesAndTheRestSaid(const QString& said)
    {
        const QString path = weatherLogPath(kDay);
        const QByteArray content = readFile(path);
        const int written = int(content.count('\n') - morning.count('\n')) - 1;
        QByteArray expected = morning;
        for (int i = 0; i <= written; ++i)
            expected += keptLine(i);
        EXPECT_EQ(content, expected);
        const int lost = kKept - written;
        const QString when = "2026-12-10 " + keptTime(written + 1).toString("hh:mm:ss") + "am";
        const QString count =
            lost == 1 ? "1 reading of " + when
                      : QString("%1 readings from %2 to 2026-12-10 10:02:05am").arg(lost).arg(when);
        EXPECT_EQ(said.toStdString(), ("Cirrodyn: " + count
                                       + " could not be written to the weather log " + path + ".\n")
                                          .toStdString());
        // With room again, the next reading starts right after the last whole line.
        logKept(kKept + 1);
        EXPECT_EQ(readFile(path), expected + keptLine(kKept + 1));
        return written;
    }
};
} // namespace

// A disk that fills while lines are kept takes only part of them: the file keeps the lines that
// went out whole and no cut one, and the error output names only the readings not written.
TEST_F(WeatherLogFull, KeptLinesTheFileTakesOnlyInPartLeaveNoCutLineAndTheRestAreSaid)
{
    struct Case {
        const char* what;
        qint64 room; // past the file's size when the lock goes
        int written;
    };
    const qint64 line = keptLine(1).size();
    const Case cases[] = {
        {"room for 66 lines and part of the 67th", 66 * line + 40, 66},
        {"room for part of the first line", 40, 0},
        {"no room", 0, 0},
        {"room for all but part of the last line", kKept * line - 1, kKept - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString said = keepThenWrite([&](const QString& path) {
            const FileSizeLimit limit(sizeOf(path) + c.room);
            ASSERT_TRUE(limit.set());
            log.writeKept();
        });
        EXPECT_EQ(expectWholeLinesAndTheRestSaid(said), c.written);
    }
}

// The same on a real disk of its own (root only): the data folder on a small disk, 4 KiB left
// when the lock goes.
TEST_F(WeatherLogFull, KeptLinesOnANearlyFullDiskLeaveNoCutLineAndTheRestAreSaid)
{
    testenv::SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of its own needs root";
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
    ASSERT_EQ(weatherLogFolder(), disk.filePath("Cirrodyn"));
    const QString said = keepThenWrite([&](const QString&) {
        ASSERT_TRUE(disk.fillLeaving(4096));
        log.writeKept();
        ASSERT_TRUE(QFile::remove(disk.filePath("filler")));
    });
    const int written = expectWholeLinesAndTheRestSaid(said);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, kKept);
}

// A single reading the file takes only in part leaves no cut line either: the file stays as it
// was, and the next reading is logged as if that one had never been tried; the reading lost is
// said, when it is lost and once the file takes readings again.
TEST_F(WeatherLog, AReadingTheFileTakesOnlyInPartLeavesNoCutLine)
{
    const QByteArray whole = lineOf(1, QTime(10, 0, 1));
    const QByteArray cut = whole.left(30);
    struct Case {
        const char* what;
        QByteArray before;
        qint64 room;
    };
    const Case cases[] = {
        {"room for part of the line", whole, 40},
        {"room for part of the line after a line cut by a power loss", cut, 40},
        {"room for part of the line end after a line cut by a power loss", cut, 1},
        {"no room", whole, 0},
    };
    const QString path = weatherLogPath(kDay);
    setClockSteps(QDateTime(kDay, QTime(10, 0, 2)));
    LogWeather(switches, log, marked(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.before);
        // The file size limit would cut a captured file as well.
        ErrorOutput output(ErrorOutput::Into::Pipe);
        {
            const FileSizeLimit limit(c.before.size() + c.room);
            ASSERT_TRUE(limit.set());
            LogWeather(switches, log, marked(2));
        }
        const QString lostFrom = "2026-12-10 10:00:02am";
        const QString said = output.text();
        EXPECT_TRUE(said.startsWith("Cirrodyn: the weather log " + path + " cannot be written ("))
            << said.toStdString();
        EXPECT_TRUE(
            said.endsWith("): readings from " + lostFrom + " on are not logged until it can be.\n"))
            << said.toStdString();
        EXPECT_EQ(log.keptLines(), 0);
        EXPECT_EQ(readFile(path), c.before);
        ErrorOutput after;
        LogWeather(switches, log, marked(3));
        EXPECT_EQ(readFile(path),
                  c.before + (c.before.endsWith('\n') ? "" : "\r\n") + lineOf(3, QTime(10, 0, 2)));
        EXPECT_EQ(after.text(), "Cirrodyn: 1 reading of " + lostFrom
                                    + " could not be written to the weather log " + path + ".\n");
    }
}

// Readings written as they came into a file that takes none (a full disk) are counted, not
// said one by one: once when the loss starts, and how many were lost once the file takes one
// again, or at the close while it still takes none.
TEST_F(WeatherLog, ReadingsAFullDiskDidNotTakeAreCountedAndSaidOnce)
{
    const QString path = weatherLogPath(kDay);
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "room again" : "full at the close");
        WeatherLogWriter writer;
        QFile::remove(path);
        setClockNow(QDateTime(kDay, QTime(10, 0, 1)));
        writer.append(marked(1), clockNow());
        const QByteArray before = readFile(path);
        // The file size limit would cut a captured file as well.
        ErrorOutput output(ErrorOutput::Into::Pipe);
        {
            const FileSizeLimit limit(before.size());
            ASSERT_TRUE(limit.set());
            for (int second = 2; second <= 4; ++second)
                writer.append(marked(second), QDateTime(kDay, QTime(10, 0, second)));
        }
        EXPECT_EQ(readFile(path), before);
        const QString said = output.text();
        EXPECT_EQ(said.count("Cirrodyn: "), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("readings from 2026-12-10 10:00:02am on are not logged"))
            << said.toStdString();
        ErrorOutput after;
        if (freed) {
            writer.append(marked(5), QDateTime(kDay, QTime(10, 0, 5)));
            EXPECT_EQ(readFile(path), before + lineOf(5, QTime(10, 0, 5)));
        }
        writer.close();
        EXPECT_EQ(after.text(),
                  "Cirrodyn: 3 readings from 2026-12-10 10:00:02am to 2026-12-10 10:00:04am "
                  "could not be written to the weather log "
                      + path + ".\n");
    }
}

TEST_F(WeatherLog, AReadingArrivingDuringASearchIsNotLogged)
{
    setClockSteps(QDateTime(kDay, QTime(10, 15, 30)));
    switches.bLoggingWeather = true;
    LogWeather(switches, log, reading.udtWeather);
    EXPECT_FALSE(QFile::exists(weatherLogPath(kDay)));
    EXPECT_TRUE(switches.bLoggingWeather);
}

TEST_F(WeatherLog, FindLoggedWeatherTakesTheFirstRecordOfTheMinute)
{
    const QByteArray rec = ",29.92,75.3,45,1234,5.8,78,.4355,52,0.9876,2345,456,270,5,8,1023\r\n";
    writeFile(weatherLogPath(kDay),
              "\"10:14:59am\",1" + rec.mid(6) + "\"10:15:00am\",2" + rec.mid(6) + "\"10:15:45am\",3"
                  + rec.mid(6) + "\"12:15:10am\",4" + rec.mid(6) + "\"12:15:10pm\",5" + rec.mid(6));
    struct Case {
        QTime run;
        float abp; // 0: nothing found
    };
    const Case cases[] = {
        {QTime(10, 15), 2},     // 10:15:00am, not 10:14:59am
        {QTime(10, 15, 59), 2}, // seconds of the run do not matter; the first of the minute wins
        {QTime(10, 14, 0), 1},  {QTime(10, 16), 0},
        {QTime(0, 15), 4}, // 12:15am is a quarter past midnight
        {QTime(12, 15), 5},     {QTime(22, 15), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.toString().toStdString());
        const WeatherData found = FindLoggedWeather(switches, c.run, kDay);
        EXPECT_EQ(found.ABP, c.abp);
        if (c.abp != 0) {
            WeatherData expected = sampleReading();
            expected.sDate.clear();
            expected.ABP = c.abp;
            EXPECT_EQ(found, expected); // ".4355" read as 0.4355, texts empty
        } else {
            EXPECT_EQ(found, WeatherData());
        }
        EXPECT_FALSE(switches.bLoggingWeather);
    }
}

TEST_F(WeatherLog, ASearchLeavesTheBusyFlagAsItFoundIt)
{
    writeFile(
        weatherLogPath(kDay),
        "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n");
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "set while a log line is written" : "clear");
        switches.bLoggingWeather = logging;
        EXPECT_EQ(FindLoggedWeather(switches, QTime(10, 15), kDay).ABP, 29.92f);
        EXPECT_EQ(switches.bLoggingWeather, logging);
    }
    switches.bLoggingWeather = false;
}

TEST_F(WeatherLog, LinesThatCannotBeReadAreSkipped)
{
    const QByteArray good =
        "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n";
    struct Case {
        const char* what;
        QByteArray content;
        bool found;
    };
    const Case cases[] = {
        {"a header of words first",
         "Time,ABP,Temp,RH,AA,AH,GR,VP,DP,ADR,DA,PA,WD,WS,WG,AL\r\n" + good, true},
        {"only a header", "Time,ABP,Temp,RH,AA,AH,GR,VP,DP,ADR,DA,PA,WD,WS,WG,AL\r\n", false},
        {"a line cut short by a power loss", "\"10:15:01am\",29.92,75\r\n" + good, true},
        {"cut line merged with the next record", "\"10:15:01am\",29.92,75" + good + good, true},
        {"a value that is not a number",
         "\"10:15:02am\",29.92,x,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n" + good,
         true},
        {"a whole number beyond 32 bits",
         "\"10:15:02am\",29.92,1,45,9999999999,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n"
             + good,
         true},
        {"blank lines and line feeds only", "\n\n" + good.chopped(2) + "\n", true},
        {"a file ending inside the record", good.left(40), false},
        {"an empty file", "", false},
        {"binary garbage", QByteArray("\x00\xff,\"\"\r\n,,,,\n", 12) + good, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(weatherLogPath(kDay), c.content);
        const WeatherData found = FindLoggedWeather(switches, QTime(10, 15), kDay);
        EXPECT_EQ(found.ABP, c.found ? 29.92f : 0.0f);
        if (c.found) {
            EXPECT_EQ(found.AL, 1023);
        }
        EXPECT_FALSE(switches.bLoggingWeather);
    }
}

TEST_F(WeatherLog, NoFileForTheDayLeavesTheBusyFlagAlone)
{
    EXPECT_EQ(FindLoggedWeather(switches, QTime(10, 15), kDay), WeatherData());
    EXPECT_FALSE(switches.bLoggingWeather);
    // Held by someone else: the search waits a little, then goes on and leaves the flag set.
    switches.bLoggingWeather = true;
    EXPECT_EQ(FindLoggedWeather(switches, QTime(10, 15), kDay), WeatherData());
    EXPECT_TRUE(switches.bLoggingWeather);
}

TEST_F(WeatherLog, WhatIsLoggedIsFoundAgain)
{
    WeatherData r = sampleReading();
    r.ABP = 28.12346f;
    r.Temp = -40.5f;
    r.VP = 0.001234f;
    r.DA = -1500;
    r.ADR = 1.234568f;
    reading.udtWeather = r;
    setClockSteps(QDateTime(kDay, QTime(21, 47, 3)));
    LogWeather(switches, log, reading.udtWeather);
    WeatherData found = FindLoggedWeather(switches, QTime(21, 47), kDay);
    r.sDate.clear();
    EXPECT_EQ(found, r);

    // Values the station never sends, written in whatever form the writer chooses, read back.
    r.VP = 1.5e-5f;
    r.ADR = -2.5e-7f;
    r.AH = 3.4e38f;
    r.RH = 1.5e7f;
    r.AA = std::numeric_limits<qint32>::min();
    r.AL = std::numeric_limits<qint32>::max();
    reading.udtWeather = r;
    setClockSteps(QDateTime(kDay, QTime(21, 48, 3)));
    LogWeather(switches, log, reading.udtWeather);
    EXPECT_EQ(FindLoggedWeather(switches, QTime(21, 48), kDay), r);
}

TEST_F(WeatherLog, AHugeLineCostsNoMoreThanARecord)
{
    // Four million commas behind a time: a record has sixteen items, and the reading stops at the
    // one past them, so no list of every item is built (that cost 16 bytes an item).
    const QByteArray huge = "\"10:15:30am\"" + QByteArray(4 << 20, ',');
    const QByteArray good =
        "\"10:15:45am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n";
    {
        QTime time;
        WeatherData values;
        const LargestRequest probe;
        EXPECT_FALSE(readWeatherLogLine(huge, time, values));
        EXPECT_LT(probe.bytes(), 64u * 1024);
    }
    // A record that has all its values and more is no record either.
    {
        QTime time;
        WeatherData values;
        EXPECT_TRUE(readWeatherLogLine(good.chopped(2), time, values));
        EXPECT_FALSE(readWeatherLogLine(good.chopped(2) + ",", time, values));
        EXPECT_FALSE(readWeatherLogLine(good.chopped(2) + ",1", time, values));
    }
    // The search of a run's minute passes over it to the record behind.
    writeFile(weatherLogPath(kDay), huge + "\r\n" + good);
    const LargestRequest probe;
    EXPECT_EQ(FindLoggedWeather(switches, QTime(10, 15), kDay).AL, 1023);
    EXPECT_LT(probe.bytes(), 1024u * 1024);
    EXPECT_GT(probe.bytes(), 0u) << "the probe sees no allocation";
}

TEST_F(WeatherLog, LinesEndedByACarriageReturnAloneAreEachReadOnce)
{
    // Four million lines of a carriage return each, then a record: read line by line, not the
    // rest of the file again for every line.
    const QByteArray record =
        "\"10:15:45am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023";
    writeFile(weatherLogPath(kDay), QByteArray(4 << 20, '\r') + record + "\r" + record);
    qint64 lines = 0;
    qint64 records = 0;
    ASSERT_TRUE(forEachWeatherLogLine(weatherLogPath(kDay), [&](QByteArrayView line) {
        QTime time;
        WeatherData values;
        ++lines;
        records += readWeatherLogLine(line, time, values);
        return true;
    }));
    EXPECT_EQ(lines, (4 << 20) + 2);
    EXPECT_EQ(records, 2);
}
