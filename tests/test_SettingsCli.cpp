// cirrodyn-settings as a second process on the store that this test process has open.
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shared/WeatherLog.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Outcome of one tool run. status stays -1 when the tool did not start, did not finish in time, or
// did not exit normally, so any check for 0 or 1 fails in those cases.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Runs the tool as a separate process and collects its exit status and its UTF-8 output. Only
// XDG_CONFIG_HOME is overridden, on a copy of the system environment, so the tool opens the store
// under configHome. The default directory is the one whose store this process's GetRegistryValue
// and SetRegistryValue calls are compared against.
Result runTool(const QStringList& args, const QString& configHome = testenv::configDir())
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome);
    tool.setProcessEnvironment(env);
    tool.start(testenv::buildPath("cirrodyn-settings"), args);
    Result r;
    // Both waits are bounded: 10 s to start and 30 s to finish. A hung tool is killed and reaped
    // for up to 5 s so it does not outlive the test. The failure is recorded, but the caller still
    // gets a Result with status -1.
    if (!tool.waitForStarted(10000) || !tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished(5000);
        ADD_FAILURE() << "cirrodyn-settings did not run: " << tool.errorString().toStdString();
        return r;
    }
    // A crash yields -1 instead of the exit code, so it can never pass for success (0) or for
    // "missing" (1).
    r.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    r.out = QString::fromUtf8(tool.readAllStandardOutput());
    r.err = QString::fromUtf8(tool.readAllStandardError());
    return r;
}

} // namespace

TEST(SettingsCli, WritesAndReadsAreSeenAtOnceBothWays)
{
    const QString key = "SOFTWARE\\Borvenn\\SerialPort";
    // Each round changes both values (round 2 writes "5557" by the tool and "host-2" here), so a
    // stale copy on either side would show as a mismatch in that round.
    for (int round = 0; round < 4; ++round) {
        const QString byTool = QString::number(5555 + round);
        Result set = runTool({"set", key, "7", byTool});
        ASSERT_EQ(set.status, 0) << set.err.toStdString();
        // A successful set prints nothing on stdout; get prints the value followed by one newline.
        EXPECT_EQ(set.out, "");
        EXPECT_EQ(GetRegistryValue(key, "7"), byTool) << "round " << round;

        const QString byUs = QString("host-%1").arg(round);
        SetRegistryValue(key, "6", byUs);
        Result get = runTool({"get", key, "6"});
        EXPECT_EQ(get.status, 0);
        EXPECT_EQ(get.out, byUs + "\n") << "round " << round;
    }
}

// The settings a reading needs are kept between readings; what the tool changes in between
// shows with the first reading once the fan-out's check interval has passed.
TEST(SettingsCli, AReadingAfterTheCheckIntervalSeesWhatTheToolChanged)
{
    setClockSteps(QDateTime(QDate(2026, 12, 10), QTime(10, 15, 30)));
    CirrodynState state;
    const QString record = QString::fromLatin1(testenv::kSampleRecord);
    const QString columns = "SOFTWARE\\Borvenn\\LogColumns\\";
    // Sleeps the fan-out's check interval plus a 20 ms margin, so the next reading comes after the
    // interval has passed, then takes that reading.
    const auto afterTheInterval = [&] {
        QThread::msleep(quint64(kSettingsCheckInterval.count()) + 20);
        ParseWeatherRecord(state, record);
    };
    // The first reading stores the log's path; from the second on nothing is written here.
    ParseWeatherRecord(state, record);
    ParseWeatherRecord(state, record);
    // The baseline status of a reading with every column shown, including "AH=5.8 ".
    const QString full = state.reading.sWeatherStatus;
    ASSERT_TRUE(full.contains("AH=5.8 ")) << full.toStdString();
    // The log path for the clock's day; the first reading stored it, and it must come back after
    // the tool overwrites it.
    const QString path = weatherLogPath(clockToday());

    // A LogColumns value of "0" hides that column: the expected status is the baseline with
    // exactly "AH=5.8 " removed.
    ASSERT_EQ(runTool({"set", columns, "AH", "0"}).status, 0);
    afterTheInterval();
    EXPECT_EQ(state.reading.sWeatherStatus, QString(full).remove("AH=5.8 "));

    // The path is stored again when another program changed it.
    ASSERT_EQ(runTool({"set", "SOFTWARE\\Borvenn", "WeatherLog", "elsewhere"}).status, 0);
    afterTheInterval();
    // The reading after the interval has written its own path back over "elsewhere".
    EXPECT_EQ(runTool({"get", "SOFTWARE\\Borvenn", "WeatherLog"}).out, path + "\n");

    // Deleting the value, instead of setting it, brings the column back to the full baseline.
    ASSERT_EQ(runTool({"delete", columns, "AH"}).status, 0);
    afterTheInterval();
    EXPECT_EQ(state.reading.sWeatherStatus, full);

    // A change made here shows with the very next reading.
    SetRegistryValue(columns, "AH", "0");
    // No sleep here: a change made in this process shows with the very next reading, unlike the
    // tool's changes.
    ParseWeatherRecord(state, record);
    EXPECT_EQ(state.reading.sWeatherStatus, QString(full).remove("AH=5.8 "));
    setClockNow(QDateTime());
}

TEST(SettingsCli, OtherCaseAndTrailingBackslashNameTheSameValue)
{
    Result set =
        runTool({"set", "SOFTWARE\\Slipreader\\LogFile\\", "LogFile", "/home/u/slips.csv"});
    ASSERT_EQ(set.status, 0) << set.err.toStdString();
    // The same value is read back with an all-lowercase key, no trailing backslash and an
    // upper-case value name.
    EXPECT_EQ(GetRegistryValue("software\\slipreader\\logfile", "LOGFILE"), "/home/u/slips.csv");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Slipreader\\LogFile\\", "LogFile"), "/home/u/slips.csv");

    // Written in yet another spelling, with a non-ASCII character that must come through the
    // tool's stdout intact as UTF-8.
    SetRegistryValue("Software\\Slipreader\\Logfile", "logfile",
                     QString::fromUtf8("/home/ü/slips.csv"));
    for (const char* keyPath :
         {"SOFTWARE\\SLIPREADER\\LOGFILE", "software\\slipreader\\logfile\\"}) {
        Result get = runTool({"get", keyPath, "LogFile"});
        EXPECT_EQ(get.status, 0) << keyPath;
        EXPECT_EQ(get.out, QString::fromUtf8("/home/ü/slips.csv\n")) << keyPath;
    }
    Result values = runTool({"values", "software\\slipreader\\LOGFILE\\"});
    EXPECT_EQ(values.status, 0);
    // The listing keeps the spelling of the first write ("LogFile"), not the spellings used later.
    EXPECT_EQ(values.out, "LogFile\n") << "listed in the spelling first written";
}

TEST(SettingsCli, MissingValuesPrintTheMarkerAndExitOne)
{
    struct Case {
        const char* what;
        QStringList args;
    } cases[] = {
        {"missing key", {"get", "SOFTWARE\\Nowhere", "x"}},
        {"missing value", {"get", "SOFTWARE\\Borvenn", "NoSuchValue"}},
        {"empty value", {"get", "SOFTWARE\\Test\\Cli", "Empty"}},
        {"delete of a missing value", {"delete", "SOFTWARE\\Test\\Cli", "NoSuchValue"}},
    };
    // The key gets another value, so "missing value" probes an absent name in a key that exists.
    SetRegistryValue("SOFTWARE\\Borvenn", "Other", "1");
    // An empty string is stored, yet get treats it like a missing value: marker and exit 1.
    SetRegistryValue("SOFTWARE\\Test\\Cli", "Empty", "");
    for (const Case& c : cases) {
        Result r = runTool(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "No Key Value\n") << c.what;
    }
    QStringList ignored;
    // None of the missing-key cases above may leave SOFTWARE\Nowhere behind.
    EXPECT_FALSE(GetRegistrySubKeys("SOFTWARE\\Nowhere", ignored)) << "a read creates no key";
}

TEST(SettingsCli, DeleteAndListings)
{
    // Listings follow creation order: a key of its own for every run in this process.
    static int run = 0;
    // A static counter gives every run in this process a fresh key; a reused key would keep the
    // creation order of an earlier run.
    const QString key = "SOFTWARE\\Test\\CliList" + QString::number(++run);
    for (const char* track : {"Zeta", "alpha", "Mid"})
        SetRegistryValue(key + "\\Tracks", track, "0");
    SetRegistryValue(key + "\\Defaults\\Super Gas", "PF", "1");
    SetRegistryValue(key + "\\Defaults\\Bracket", "PF", "1");

    Result values = runTool({"values", key + "\\Tracks"});
    EXPECT_EQ(values.status, 0);
    // Creation order, not sorted order: "Zeta" comes before "alpha".
    EXPECT_EQ(values.out, "Zeta\nalpha\nMid\n");
    Result keys = runTool({"keys", key});
    EXPECT_EQ(keys.status, 0);
    // Defaults is listed second because it was created after Tracks.
    EXPECT_EQ(keys.out, "Tracks\nDefaults\n");
    // An existing key without sub-keys exits 0 with empty output. A missing key (below) exits 1,
    // prints nothing on stdout and reports on stderr instead of printing the marker.
    Result none = runTool({"keys", key + "\\Tracks"});
    EXPECT_EQ(none.status, 0) << "an existing key without sub-keys";
    EXPECT_EQ(none.out, "");
    Result missing = runTool({"values", key + "\\Missing"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_FALSE(missing.err.isEmpty());

    // Delete matches the key and value names without regard to case.
    Result del = runTool({"delete", key + "\\TRACKS", "ALPHA"});
    EXPECT_EQ(del.status, 0);
    EXPECT_EQ(GetRegistryValue(key + "\\Tracks", "alpha"), kNoKeyValue);
    EXPECT_EQ(runTool({"values", key + "\\Tracks"}).out, "Zeta\nMid\n");
}

TEST(SettingsCli, WrongArgumentsGiveUsageAndExitTwo)
{
    // Wrong argument counts, an unknown command and an upper-case command name all count as
    // misuse: usage on stderr, exit 2, nothing on stdout. Only --help prints usage on stdout and
    // exits 0.
    const QList<QStringList> wrong = {
        {},
        {"get"},
        {"get", "SOFTWARE\\Borvenn"},
        {"get", "SOFTWARE\\Borvenn", "WeatherLog", "extra"},
        {"set", "SOFTWARE\\Borvenn", "WeatherLog"},
        {"keys"},
        {"values", "a", "b"},
        {"frobnicate", "SOFTWARE\\Borvenn"},
        {"GET", "SOFTWARE\\Borvenn", "WeatherLog"},
    };
    for (const QStringList& args : wrong) {
        Result r = runTool(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("usage: cirrodyn-settings")) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
    }
    Result help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("usage: cirrodyn-settings"));
}

TEST(SettingsCli, UnreadableStoreIsPutAsideAndReported)
{
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/Borvenn");
    const QString path = home.path() + "/Borvenn/settings.sqlite";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1050 bytes of text in the store's place, which is not a database the tool can read.
        f.write(QByteArray("not a settings store\n").repeated(50));
    }
    Result get = runTool({"get", "SOFTWARE\\Borvenn", "WeatherLog"}, home.path());
    EXPECT_EQ(get.status, 1);
    EXPECT_EQ(get.out, "No Key Value\n");
    EXPECT_TRUE(get.err.contains("could not be read")) << get.err.toStdString();
    // The unreadable file is renamed aside to exactly one file matching settings.sqlite.broken-*,
    // and the read behaves as on a missing value.
    EXPECT_EQ(QDir(home.path() + "/Borvenn").entryList({"settings.sqlite.broken-*"}).size(), 1);

    Result set = runTool({"set", "SOFTWARE\\Borvenn", "WeatherLog", "/tmp/w"}, home.path());
    EXPECT_EQ(set.status, 0);
    // The next run starts from a new store without repeating the message.
    EXPECT_EQ(set.err, "") << "told once, when it happened";
    EXPECT_EQ(runTool({"get", "SOFTWARE\\Borvenn", "WeatherLog"}, home.path()).out, "/tmp/w\n");
}

TEST(SettingsCli, StoreThatCannotBeOpenedIsSaidAndLeftAlone)
{
    QTemporaryDir home;
    const QString path = home.path() + "/Borvenn/settings.sqlite";
    // A directory stands where the store file should be, so the store cannot be opened. The
    // "inside" entry is checked after each run to show that nothing was removed or renamed.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    const struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"get", "SOFTWARE\\Borvenn\\SerialPort", "7"}, "No Key Value\n"},
        {{"set", "SOFTWARE\\Borvenn\\SerialPort", "7", "6000"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        const Result r = runTool(c.args, home.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.contains("The settings file " + path + " could not be opened"))
            << r.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path + "/inside"));
    }
}

TEST(SettingsCli, AWriteWaitsForABusyStoreAndSaysWhenItWasTooBusy)
{
    QTemporaryDir home;
    // Creates the store first, so the holder below opens an existing file instead of creating a
    // new one.
    ASSERT_EQ(runTool({"set", "SOFTWARE\\Borvenn", "Seed", "1"}, home.path()).status, 0);
    // Another program holds the store locked for writing.
    auto holder = QSqlDatabase::addDatabase("QSQLITE", "busy-holder");
    holder.setDatabaseName(home.path() + "/Borvenn/settings.sqlite");
    ASSERT_TRUE(holder.open());
    {
        QSqlQuery hold(holder);
        // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until COMMIT; writers
        // from the tool meet a busy database meanwhile.
        ASSERT_TRUE(hold.exec("BEGIN IMMEDIATE"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        // env is captured by reference, so each call replaces CIRRODYN_SETTINGS_WAIT for the
        // process it starts.
        const auto start = [&](const QString& wait, const QString& value) {
            auto tool = std::make_unique<QProcess>();
            env.insert("CIRRODYN_SETTINGS_WAIT", wait);
            tool->setProcessEnvironment(env);
            tool->start(testenv::buildPath("cirrodyn-settings"),
                        {"set", "SOFTWARE\\Borvenn", "Value", value});
            return tool;
        };
        // No wait allowed beyond the busy timeout: it gives up and says the store was busy.
        auto impatient = start("0", "early");
        ASSERT_TRUE(impatient->waitForFinished(60000));
        EXPECT_EQ(impatient->exitCode(), 1);
        const QString said = QString::fromUtf8(impatient->readAllStandardError());
        EXPECT_TRUE(said.contains(" was busy")) << said.toStdString();

        // Held past the busy timeout: the writer waits its turn and lands once the lock goes.
        auto patient = start("60", "late");
        // Six seconds with the lock still held: the patient writer must still be running, not
        // failed, before COMMIT releases it.
        QTest::qWait(6000);
        EXPECT_EQ(patient->state(), QProcess::Running);
        ASSERT_TRUE(hold.exec("COMMIT"));
        ASSERT_TRUE(patient->waitForFinished(60000));
        EXPECT_EQ(patient->exitCode(), 0) << patient->readAllStandardError().toStdString();
    }
    // The connection is closed and the last handle dropped before removeDatabase, since Qt expects
    // no copy of the connection to remain when it is removed.
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("busy-holder");
    // Only "late" landed; "early" was never written.
    EXPECT_EQ(runTool({"get", "SOFTWARE\\Borvenn", "Value"}, home.path()).out, "late\n");
}

TEST(SettingsCli, ProcessesWritingAtTheSameTimeLoseNothing)
{
    // Each process creates keys and writes at once with the others; a write that met a busy
    // store must wait for it rather than be lost.
    const int count = 12;
    QList<QProcess*> tools;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", testenv::configDir());
    // All 12 writers are started before any is awaited, so they open the store and create keys at
    // the same time.
    for (int i = 0; i < count; ++i) {
        auto* tool = new QProcess;
        tool->setProcessEnvironment(env);
        tool->start(
            testenv::buildPath("cirrodyn-settings"),
            {"set", QString("SOFTWARE\\Test\\Busy\\Writer%1").arg(i), "Value", QString::number(i)});
        tools << tool;
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(tools[i]->waitForFinished(30000)) << "writer " << i;
        EXPECT_EQ(tools[i]->exitCode(), 0) << "writer " << i;
        // This process writes to the same parent key while the remaining writers may still be
        // running.
        SetRegistryValue("SOFTWARE\\Test\\Busy", QString("Ours%1").arg(i), "x");
    }
    qDeleteAll(tools);
    QStringList names;
    EXPECT_TRUE(GetRegistrySubKeys("SOFTWARE\\Test\\Busy", names));
    // Exactly the 12 Writer sub-keys; the "Ours" entries are values, not sub-keys.
    EXPECT_EQ(names.size(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(GetRegistryValue(QString("SOFTWARE\\Test\\Busy\\Writer%1").arg(i), "value"),
                  QString::number(i));
}

TEST(SettingsCli, FourHundredWritersAtOnceAllLand)
{
    // As many writers as a script in a loop may start, on a store that none of them finds
    // made yet: each waits its turn.
    const int count = 400;
    // An empty config home, so no store exists yet and the first writers race to create it.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path());
    std::vector<std::unique_ptr<QProcess>> tools;
    for (int i = 0; i < count; ++i) {
        tools.push_back(std::make_unique<QProcess>());
        tools.back()->setProcessEnvironment(env);
        tools.back()->start(
            testenv::buildPath("cirrodyn-settings"),
            {"set", "SOFTWARE\\Test\\Crowd", QString("Writer%1").arg(i), QString::number(i)});
    }
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        QProcess& tool = *tools[i];
        ASSERT_TRUE(tool.waitForFinished(120000)) << "writer " << i;
        // Every failure is counted, but only the first three print their stderr, to keep the
        // output readable.
        if (tool.exitCode() != 0 && ++failed <= 3)
            ADD_FAILURE() << "writer " << i << ": " << tool.readAllStandardError().toStdString();
    }
    EXPECT_EQ(failed, 0);
    const QByteArray ours = qgetenv("XDG_CONFIG_HOME");
    // In-process reads follow XDG_CONFIG_HOME, so it points at the crowd's home for the checks and
    // is put back afterwards.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QStringList names;
    int valueType = REG_SZ;
    EXPECT_TRUE(GetRegistryValueNames("SOFTWARE\\Test\\Crowd", names, valueType));
    EXPECT_EQ(names.size(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Crowd", QString("Writer%1").arg(i)),
                  QString::number(i));
    qputenv("XDG_CONFIG_HOME", ours);
}
