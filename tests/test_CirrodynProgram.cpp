// Cirrodyn as started from the build: what an outside observer sees of it.
#include "live/Serial.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "racelog/Database.h"
#include "racelog/LeftSaves.h"
#include "racelog/UnsavedRaceLogs.h"
#include "racelog/frmLog.h"
#include "shared/WeatherLog.h"
#include "support/FileReplacement.h"
#include "support/HeldLock.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/OtherBuilds.h"
#include "support/SampleRaceLog.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace linktest;

TEST(CirrodynProgram, StoppedByTheSystemItStillWritesItsSettingsAtClose)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    storeLink(1);

    // A logged reading shows that the window has loaded and the port is open (each test has a
    // data folder of its own).
    QProcess cirrodyn;
    cirrodyn.setProcessChannelMode(QProcess::ForwardedChannels);
    cirrodyn.start(testenv::buildPath("cirrodyn"), {});
    ASSERT_TRUE(cirrodyn.waitForStarted());

    ASSERT_TRUE(waitFor([&] {
        pty.write(kRecord);
        return testenv::dayLogWritten();
    }));

    // Changed behind its back; the close writes the link settings it holds back.
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "1", "9");
    ::kill(pid_t(cirrodyn.processId()), SIGTERM);
    ASSERT_TRUE(cirrodyn.waitForFinished(testenv::kPatienceMs));
    EXPECT_EQ(cirrodyn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cirrodyn.exitCode(), 0);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "1"), "5");
}

TEST(CirrodynProgram, StoppedWhileTheFirstStartAsksForAPortItEndsAndWritesItsSettings)
{
    // No link settings: the load writes their defaults and then asks for a port in a box.
    for (const char* name : {"0", "1", "2", "3", "4", "5", "6", "7"})
        DeleteRegistryValue("SOFTWARE\\Borvenn\\SerialPort", name);
    QProcess cirrodyn;
    cirrodyn.setProcessChannelMode(QProcess::ForwardedChannels);
    cirrodyn.start(testenv::buildPath("cirrodyn"), {});
    ASSERT_TRUE(cirrodyn.waitForStarted());
    ASSERT_TRUE(
        waitFor([] { return GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7") == "5555"; }));
    waitFor([] { return false; }, 300);

    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "1", "9");
    ::kill(pid_t(cirrodyn.processId()), SIGTERM);
    ASSERT_TRUE(cirrodyn.waitForFinished(testenv::kPatienceMs))
        << "the box kept the program from ending";
    EXPECT_EQ(cirrodyn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cirrodyn.exitCode(), 0);
    // The 9600 bit/s of the station's line that the load took, not the value set behind its back.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "1"), "5");
}

TEST(CirrodynProgram, StoppedWhileItsRelayErrorBoxIsUpItEndsAndWritesItsSettings)
{
    // The box that hung the program stands alone when no window of it was active, which is
    // what an X display without a window manager gives; offscreen parents it to the window.
    const bool onX = qEnvironmentVariableIsSet("CIRRODYN_TEST_DISPLAY");
    QTcpServer nubilo;
    ASSERT_TRUE(nubilo.listen(QHostAddress::LocalHost, 0));
    storeLink(kTcpIpPort, "127.0.0.1", QString::number(nubilo.serverPort()));

    QProcess cirrodyn;
    cirrodyn.setProcessChannelMode(QProcess::ForwardedChannels);
    if (onX) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", qEnvironmentVariable("CIRRODYN_TEST_DISPLAY"));
        cirrodyn.setProcessEnvironment(env);
    }
    cirrodyn.start(testenv::buildPath("cirrodyn"), {});
    ASSERT_TRUE(cirrodyn.waitForStarted());
    // The link connects at start; dropping it brings up the "Network Connection" box.
    ASSERT_TRUE(waitFor([&] { return nubilo.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> client(nubilo.nextPendingConnection());
    client->abort();
    waitFor([] { return false; }, 500);

    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "1", "9");
    ::kill(pid_t(cirrodyn.processId()), SIGTERM);
    ASSERT_TRUE(cirrodyn.waitForFinished(testenv::kPatienceMs))
        << "the box kept the program from ending";
    EXPECT_EQ(cirrodyn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cirrodyn.exitCode(), 0);
    EXPECT_NE(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "1"), "9");
}

namespace {
// The children of a process that run the given program.
QList<qint64> childrenRunning(qint64 parent, const QString& program)
{
    QList<qint64> found;
    QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile stat(dir + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        const QByteArray name = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
        if (fields.size() > 1 && fields[1].toLongLong() == parent && name == program.toUtf8())
            found << QFileInfo(dir).fileName().toLongLong();
    }
    return found;
}

bool runningNotZombie(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}
} // namespace

TEST(CirrodynProgram, TheTryScriptReadsTheSimulatorEveryRunAndLeavesTheUsersSettingsAlone)
{
    // The racer's own store names a real station; the try runs must neither use nor change it.
    const QString key = "SOFTWARE\\Borvenn\\SerialPort";
    SetRegistryValue(key, "0", "3");
    SetRegistryValue(key + "\\Devices", "1", "/dev/ttyUSB0");
    const QString script =
        QDir(testenv::dataPath("../../tools")).absoluteFilePath("try-cirrodyn.sh");
    ASSERT_TRUE(QFile::exists(script));
    const QString tryDir = testenv::rootDir() + "/try";
    const QString tryData = tryDir + "/data";

    // The second run is the one that used to find Com1 already set and skip the simulator.
    for (int round = 1; round <= 2; ++round) {
        QDir(tryData + "/Cirrodyn").removeRecursively();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BUILD_DIR", testenv::buildPath(""));
        env.insert("TRY_DIR", tryDir);
        env.insert("SIM_RATE", "20");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start("bash", {script});
        ASSERT_TRUE(run.waitForStarted());
        QList<qint64> cirrodyn;
        ASSERT_TRUE(waitFor(
            [&] {
                cirrodyn = childrenRunning(run.processId(), "cirrodyn");
                return !cirrodyn.isEmpty();
            },
            testenv::kPatienceMs))
            << run.readAll().constData();
        ASSERT_EQ(cirrodyn.size(), 1);
        // Readings logged in the try folders: the simulator feeds Cirrodyn.
        ASSERT_TRUE(waitFor([&] { return testenv::dayLogWritten(tryData); }))
            << "round " << round << ": " << run.readAll().constData();

        ::kill(pid_t(run.processId()), SIGTERM);
        ASSERT_TRUE(run.waitForFinished(testenv::kPatienceMs));
        EXPECT_FALSE(runningNotZombie(cirrodyn[0])) << "Cirrodyn was left running";
        if (runningNotZombie(cirrodyn[0]))
            ::kill(pid_t(cirrodyn[0]), SIGKILL);
    }
    struct stat runtime {};
    ASSERT_EQ(::stat(QFile::encodeName(tryDir + "/runtime").constData(), &runtime), 0);
    EXPECT_EQ(runtime.st_mode & 0777, 0700u);
    EXPECT_EQ(GetRegistryValue(key, "0"), "3");
    EXPECT_EQ(GetRegistryValue(key + "\\Devices", "1"), "/dev/ttyUSB0");
    EXPECT_FALSE(QFile::exists(testenv::dataDir() + "/Cirrodyn"));
}

namespace {
// Cirrodyn started from folder, each box written to its error output and answered as answer
// says (a number, or "stdin": when the test writes the answer's line); stopped at the end of
// the test however it ends.
struct Start {
    Start(const QStringList& arguments, const QString& folder, const QString& answer = "1",
          int handoffWaitMs = -1)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CIRRODYN_ANSWER_BOXES", answer);
        if (handoffWaitMs >= 0)
            env.insert("CIRRODYN_HANDOFF_WAIT_MS", QString::number(handoffWaitMs));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(testenv::buildPath("cirrodyn"), arguments);
        process.waitForStarted();
    }
    ~Start()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(testenv::kPatienceMs))
            process.kill();
    }
    // All it has said so far.
    const QByteArray& said()
    {
        m_said += process.readAllStandardError();
        return m_said;
    }
    // Waits until it has said text.
    bool says(const QByteArray& text, int ms = testenv::kPatienceMs)
    {
        return waitFor([&] { return said().contains(text); }, ms);
    }
    QProcess process;

private:
    QByteArray m_said;
};

// Processes of Cirrodyn started from this test (they share its runtime folder).
int cirrodynsRunning()
{
    int found = 0;
    const QByteArray marker = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile comm(dir + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "cirrodyn"
            || !runningNotZombie(QFileInfo(dir).fileName().toLongLong()))
            continue;
        QFile environ(dir + "/environ");
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            ++found;
    }
    return found;
}

bool listening()
{
    QLocalSocket probe;
    probe.connectToServer(instanceSocketPath());
    return probe.waitForConnected(200);
}

// A file named as a race log that is none: the window that opens it says so, with its path.
QString notARaceLog(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("not a race log\n");
    return path;
}

// The runs in a race log file; -1 when it does not load.
int runsIn(const QString& file)
{
    RaceLogModel log = testenv::loadedLog();
    return loadLog(file, log) ? log.Rows() - 1 : -1;
}

// The box of a race log opened and not read whole: not at all (a file that is no race log) or in
// part.
QByteArray openedSaying(const QString& path)
{
    return ":\r /   " + path.toUtf8() + "\r / ";
}

// Waits until first, started with a race log from folder, listens and has opened a file handed
// to it after: its race log window is up by then.
::testing::AssertionResult upWithItsRaceLog(Start& first, const QString& folder)
{
    if (!waitFor([] { return listening(); }))
        return ::testing::AssertionFailure() << first.said().constData();
    const QString marker = notARaceLog(folder, "marker.qrl");
    Start handed({marker}, folder);
    if (!first.says(openedSaying(marker)))
        return ::testing::AssertionFailure() << first.said().constData();
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(CirrodynProgram, AStartWithAPathWhileTheFirstSitsAtItsStartBoxEndsAndTheFirstOpensItLater)
{
    // No link settings: the first start asks for a port, and waits for the racer's answer.
    clearStoredLink();
    QTemporaryDir folder;
    Start first({}, folder.path(), "stdin");
    ASSERT_TRUE(first.says("Cirrodyn box [Cirrodyn - Communications]: Please go to "))
        << first.said().constData();

    const QString path = notARaceLog(folder.path(), "Mulberry 06-01.qrl");
    Start second({path}, folder.path());
    ASSERT_TRUE(second.process.waitForFinished(testenv::kPatienceMs))
        << "the second start did not end";
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(second.said(), "");
    EXPECT_FALSE(first.said().contains(path.toUtf8())) << "opened with the box still up";

    first.process.write("1\n"); // OK
    EXPECT_TRUE(first.says(openedSaying(path))) << first.said().constData();
    EXPECT_EQ(first.said().count(path.toUtf8()), 1) << first.said().constData();
    EXPECT_EQ(cirrodynsRunning(), 1);
    EXPECT_TRUE(listening());
}

TEST(CirrodynProgram, APathTakenWhileTheFirstSitsAtItsStartBoxIsOpenedWhenItIsStoppedThere)
{
    clearStoredLink();
    QTemporaryDir folder;
    Start first({}, folder.path(), "stdin");
    ASSERT_TRUE(first.says("Cirrodyn box [Cirrodyn - Communications]: Please go to "))
        << first.said().constData();
    const QString path = notARaceLog(folder.path(), "Mulberry 06-01.qrl");
    Start second({path}, folder.path());
    ASSERT_TRUE(second.process.waitForFinished(testenv::kPatienceMs))
        << "the second start did not end";
    EXPECT_EQ(second.process.exitCode(), 0);

    // Stopped with its box still up: the path its start was told is taken opens before the close.
    ::kill(pid_t(first.process.processId()), SIGTERM);
    ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs)) << first.said().constData();
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_EQ(first.said().count(path.toUtf8()), 1) << first.said().constData();
}

TEST(CirrodynProgram, TenStartsWithAPathAtOnceLeaveOneInstanceWithTenRaceLogs)
{
    // On TCP/IP with a relay: two normal instances would each connect.
    QTcpServer nubilo;
    ASSERT_TRUE(nubilo.listen(QHostAddress::LocalHost, 0));
    storeLink(kTcpIpPort, "127.0.0.1", QString::number(nubilo.serverPort()));
    QTemporaryDir folder;
    std::vector<std::unique_ptr<Start>> starts;
    QStringList paths;
    for (int i = 1; i <= 10; ++i)
        paths << notARaceLog(folder.path(), QString("run %1.qrl").arg(i));
    for (const QString& path : paths)
        starts.push_back(std::make_unique<Start>(QStringList{path}, folder.path()));

    // Nine hand their paths over and end; one stays.
    auto ended = [&] {
        return std::count_if(starts.begin(), starts.end(), [](const auto& start) {
            return start->process.state() == QProcess::NotRunning;
        });
    };
    ASSERT_TRUE(waitFor([&] { return ended() == 9; })) << ended() << " ended";
    Start* normal = nullptr;
    for (const auto& start : starts) {
        if (start->process.state() != QProcess::NotRunning) {
            normal = start.get();
            continue;
        }
        EXPECT_EQ(start->process.exitCode(), 0) << start->said().constData();
        EXPECT_EQ(start->said(), "");
    }
    ASSERT_NE(normal, nullptr);
    for (const QString& path : paths) {
        EXPECT_TRUE(normal->says(openedSaying(path))) << path.toStdString();
        EXPECT_EQ(normal->said().count(openedSaying(path)), 1) << path.toStdString();
    }
    EXPECT_EQ(cirrodynsRunning(), 1);
    // One connection to the relay.
    EXPECT_TRUE(waitFor([&] { return nubilo.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> link(nubilo.nextPendingConnection());
    EXPECT_FALSE(nubilo.hasPendingConnections());
}

TEST(CirrodynProgram, ARelativePathOpensTheFileInTheFolderWhereItsStartWasMade)
{
    storeLink(kTcpIpPort);
    // The same name in three folders; the first instance works in the first.
    QTemporaryDir first, second, third;
    QStringList named;
    for (const QTemporaryDir* folder : {&first, &second, &third})
        named << notARaceLog(folder->path(), "run.qrl");

    Start normal({"run.qrl"}, first.path());
    EXPECT_TRUE(normal.says(openedSaying(named[0]))) << normal.said().constData();
    ASSERT_TRUE(waitFor([] { return listening(); }));
    const struct {
        const QTemporaryDir* folder;
        QString argument;
        QString opens;
    } cases[] = {
        {&second, "run.qrl", named[1]},
        {&third, "./run.qrl", named[2]},
    };
    for (const auto& c : cases) {
        Start later({c.argument}, c.folder->path());
        ASSERT_TRUE(later.process.waitForFinished(testenv::kPatienceMs))
            << c.argument.toStdString();
        EXPECT_EQ(later.process.exitCode(), 0);
        EXPECT_TRUE(normal.says(openedSaying(c.opens))) << c.argument.toStdString() << "\n"
                                                        << normal.said().constData();
    }
    EXPECT_FALSE(normal.said().contains("Not able to load Race Log")) << normal.said().constData();
}

TEST(CirrodynProgram, ARelativePathFromAFolderThatNoLongerExistsOpensNoOtherFile)
{
    storeLink(kTcpIpPort);
    // The normal instance works in a folder with a race log of the same name.
    QTemporaryDir own, parent;
    notARaceLog(own.path(), "run.qrl");
    Start normal({}, own.path());
    ASSERT_TRUE(waitFor([] { return listening(); })) << normal.said().constData();

    const struct {
        const char* what;
        const char* shell; // run in the start's folder, which is $1; the program is $2
    } cases[] = {
        {"removed", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" run.qrl"},
        // Another folder at the same place, where the shell's $PWD still points.
        {"removed and made again",
         "cd \"$1\" && rmdir \"$1\" && mkdir \"$1\" && echo x > \"$1/run.qrl\" && "
         "exec \"$2\" run.qrl"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = parent.filePath(QString("gone %1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess start;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CIRRODYN_ANSWER_BOXES", "1");
        start.setProcessEnvironment(env);
        start.setWorkingDirectory(folder);
        start.start("/bin/sh", {"-c", c.shell, "sh", folder, testenv::buildPath("cirrodyn")});
        ASSERT_TRUE(start.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(start.exitCode(), 1);
        EXPECT_EQ(start.readAllStandardError(),
                  "Cirrodyn box [Cirrodyn - Startup]: The folder Cirrodyn was started in no "
                  "longer exists. / The race log was not opened: / run.qrl\n");
    }
    // A path handed over after them is opened; the normal instance's own run.qrl never was.
    const QString later = notARaceLog(parent.path(), "later.qrl");
    Start marker({later}, parent.path());
    EXPECT_TRUE(normal.says(openedSaying(later))) << normal.said().constData();
    EXPECT_FALSE(normal.said().contains("run.qrl")) << normal.said().constData();
}

// One race log reached four ways is one window: the edit in it (the adjusted altitude of a
// reading) is what the system's stop saves, not the file as a later, stale window read it.
TEST(CirrodynProgram, ARaceLogFileGivenAgainByAnyNameStaysInOneWindowAndKeepsItsEditAtTheStop)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    storeLink(1);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("X.qrl");
    {
        MsgBoxRecorder boxes(vbOK);
        ASSERT_TRUE(writeLogFile(path, testenv::sampleLog())); // its adjusted altitude 2150
    }
    ASSERT_TRUE(QFile::link(path, QDir(folder.path()).filePath("symbolic.qrl")));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(QDir(folder.path()).filePath("hard.qrl")).constData()),
              0);
    DeleteRegistryKey("SOFTWARE\\Borvenn\\RaceLog", "ScreenSettings");

    Start first({path}, folder.path());
    // The race log window has loaded once it has written its placement; the port is open then.
    ASSERT_TRUE(waitFor([] { return GetRegistryValue(kRaceLogScreenKey, "Width") != kNoKeyValue; }))
        << first.said().constData();
    // One reading, logged after it has reached the window: its adjusted altitude is the edit.
    pty.write(kRecord);
    ASSERT_TRUE(waitFor([] { return testenv::dayLogWritten(); })) << first.said().constData();

    for (const QString& again :
         {path, QString("./X.qrl"), QString("symbolic.qrl"), QString("hard.qrl")}) {
        Start later({again}, folder.path());
        ASSERT_TRUE(later.process.waitForFinished(testenv::kPatienceMs)) << again.toStdString();
        EXPECT_EQ(later.process.exitCode(), 0) << again.toStdString();
    }
    // Paths handed over open in the order they came: once this one has, the others have too.
    const QString marker = notARaceLog(folder.path(), "marker.qrl");
    Start last({marker}, folder.path());
    ASSERT_TRUE(first.says(openedSaying(marker))) << first.said().constData();

    ::kill(pid_t(first.process.processId()), SIGTERM);
    ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs));
    EXPECT_EQ(first.said().count("Save Race Log?: Do you want to save the information for:"), 1)
        << first.said().constData();
    RaceLogModel saved = testenv::loadedLog();
    ASSERT_TRUE(loadLog(path, saved));
    EXPECT_EQ(saved.txtAA, "1234");
    EXPECT_EQ(saved.cellText(1, LogCol::RT), ".5123");
}

TEST(CirrodynProgram, APathStartToldTheRaceLogWasNotOpenedLeavesItUnopened)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    Start normal({}, folder.path());
    ASSERT_TRUE(waitFor([] { return listening(); })) << normal.said().constData();

    // The normal instance stopped (in a debugger, on a swapping machine) past the start's wait.
    const auto pid = pid_t(normal.process.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};
    const QString path = notARaceLog(folder.path(), "Mulberry 06-01.qrl");
    Start given({path}, folder.path(), "1", 1500);
    ASSERT_TRUE(given.process.waitForFinished(testenv::kPatienceMs));
    EXPECT_EQ(given.process.exitCode(), 1);
    EXPECT_EQ(given.said(), "Cirrodyn box [Cirrodyn - Startup]: Cirrodyn runs already but did not "
                            "answer in time. / The race log was not opened: / "
                                + path.toUtf8() + "\n");

    // It runs again: a path handed over after that opens; the given-up one never does. The
    // given-up start's connection waits ahead of the later one's, and a path is opened only on
    // its sender's go, which a start that has ended never gives: once the later path has opened,
    // the given-up one has been seen and dropped.
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    const QString later = notARaceLog(folder.path(), "later.qrl");
    Start next({later}, folder.path());
    EXPECT_TRUE(normal.says(openedSaying(later))) << normal.said().constData();
    EXPECT_FALSE(normal.said().contains(path.toUtf8())) << normal.said().constData();
}

// The stop comes after the instance said it is ready for a path and before it read the start's
// go: the path is opened, by it or by the start that takes its place, or the start says it was
// not; never a start that ends in silence with the path opened nowhere.
TEST(CirrodynProgram, APathStartRacingTheStopOfTheInstanceIsOpenedOrSaidNotOpened)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    const QString own = notARaceLog(folder.path(), "own.qrl");
    qputenv("CIRRODYN_TEST_STOP_WHEN_READY", "1");
    Start normal({own}, folder.path());
    qunsetenv("CIRRODYN_TEST_STOP_WHEN_READY");
    // Its own path open: the window is up, and a stop closes it.
    ASSERT_TRUE(normal.says(openedSaying(own))) << normal.said().constData();
    ASSERT_TRUE(waitFor([] { return listening(); })) << normal.said().constData();

    const QString path = notARaceLog(folder.path(), "Mulberry 06-01.qrl");
    Start given({path}, folder.path());
    ASSERT_TRUE(normal.process.waitForFinished(testenv::kPatienceMs)) << normal.said().constData();
    EXPECT_EQ(normal.process.exitCode(), 0);
    // Ended, or the normal instance in the stopped one's place.
    ASSERT_TRUE(waitFor(
        [&] {
            return given.process.state() == QProcess::NotRunning
                   || given.said().contains(openedSaying(path));
        },
        30000))
        << given.said().constData();
    // The stopped instance names the path only when it opens it; its stop answers the box of
    // the open by itself, written otherwise than a box answered while it runs.
    const qsizetype opened =
        normal.said().count(path.toUtf8()) + given.said().count(openedSaying(path));
    if (given.process.state() == QProcess::NotRunning && given.process.exitCode() != 0) {
        EXPECT_EQ(given.process.exitCode(), 1);
        EXPECT_TRUE(given.said().contains("The race log was not opened: / " + path.toUtf8()))
            << given.said().constData();
        EXPECT_EQ(opened, 0) << normal.said().constData();
    } else {
        EXPECT_EQ(opened, 1) << "exit " << given.process.exitCode() << "\nstopped:\n"
                             << normal.said().constData() << "\ngiven:\n"
                             << given.said().constData();
    }
}

TEST(CirrodynProgram, ASettingsStoreThatTurnsUnreadableWhileItRunsIsSaidWhenItIsPutAside)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    storeLink(1);
    QTemporaryDir folder;
    // A logged reading shows that the window has loaded and the port is open.
    Start cirrodyn({}, folder.path());
    ASSERT_TRUE(waitFor([&] {
        pty.write(kRecord);
        return testenv::dayLogWritten();
    })) << cirrodyn.said().constData();
    // A path handed over opens once the start is over, and with it the start's own notice.
    const QString handed = notARaceLog(folder.path(), "handed.qrl");
    Start later({handed}, folder.path());
    ASSERT_TRUE(cirrodyn.says(openedSaying(handed))) << cirrodyn.said().constData();
    ASSERT_FALSE(cirrodyn.said().contains("Cirrodyn - Settings")) << cirrodyn.said().constData();

    // Replaced by garbage while records arrive, with no journal of the old file beside it.
    const QString store = settingsStorePath();
    for (const char* side : {"-wal", "-shm"})
        QFile::remove(store + side);
    QFile garbage(store + ".garbage");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("not a settings store\n").repeated(64));
    garbage.close();
    ASSERT_EQ(::rename(QFile::encodeName(garbage.fileName()).constData(),
                       QFile::encodeName(store).constData()),
              0);
    const QByteArray said = "Cirrodyn box [Cirrodyn - Settings]: The settings file "
                            + store.toUtf8() + " could not be read. It was kept as "
                            + store.toUtf8() + ".broken-";
    EXPECT_TRUE(waitFor([&] {
        pty.write(kRecord);
        return cirrodyn.said().contains(said);
    })) << cirrodyn.said().constData();
    EXPECT_EQ(QFileInfo(store).dir().entryList({"settings.sqlite.broken-*"}, QDir::Files).size(),
              1);
    EXPECT_EQ(cirrodyn.process.state(), QProcess::Running);
}

// Another program (here, this test) holds the day's weather log locked while readings arrive on
// the serial line: the window goes on meanwhile, and a path handed over opens; once the lock is
// let go the file holds every reading, once each and in order, no line cut.
TEST(CirrodynProgram, ADayLogLockedByAnotherProgramHoldsUpNeitherTheWindowNorAReading)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    storeLink(1);
    QTemporaryDir folder;
    Start cirrodyn({}, folder.path());
    // The day is the program's: its clock names the file, and may pass midnight meanwhile. The
    // file it wrote first is the one held; what comes after midnight goes to the next day's.
    const QDir logs(testenv::dataDir() + "/Cirrodyn");
    const auto days = [&logs] { return logs.entryList({"*.csv"}, QDir::Files, QDir::Name); };
    QString log;
    ASSERT_TRUE(waitFor([&] {
        pty.write(kRecord);
        if (!days().isEmpty())
            log = logs.filePath(days().first());
        return !log.isEmpty();
    })) << cirrodyn.said().constData();
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The held day's file and every later day's, in the order of the days.
    const auto content = [&] {
        QByteArray all;
        for (const QString& day : days())
            if (logs.filePath(day) >= log)
                all += read(logs.filePath(day));
        return all;
    };

    // Held long past the handoff's wait, unless the test lets go first.
    HeldLock lock(log, LOCK_EX, std::chrono::seconds(120));
    ASSERT_TRUE(lock.held());
    const QByteArray before = read(log);
    // Each reading told apart by its ambient light, the record's last value.
    constexpr int kReadings = 30;
    for (int light = 1; light <= kReadings; ++light)
        ASSERT_TRUE(
            pty.write(QByteArray(kRecord).replace("1023\r", QByteArray::number(light) + '\r')));

    const QString path = notARaceLog(folder.path(), "handed.qrl");
    Start later({path}, folder.path());
    ASSERT_TRUE(later.process.waitForFinished(testenv::kPatienceMs));
    EXPECT_EQ(later.process.exitCode(), 0) << later.said().constData();
    EXPECT_TRUE(cirrodyn.says(openedSaying(path))) << cirrodyn.said().constData();
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(read(log), before);

    lock.release();
    const QByteArray last = ",8," + QByteArray::number(kReadings) + "\r\n";
    ASSERT_TRUE(waitFor([&] { return content().endsWith(last); }))
        << content().mid(before.size()).constData();
    // The sample records sent before the lock may have been read after it: they come first.
    QList<qint32> lights;
    for (const QByteArray& line : content().mid(before.size()).split('\n')) {
        if (line.isEmpty())
            continue;
        QTime time;
        WeatherData values;
        ASSERT_TRUE(line.endsWith('\r') && readWeatherLogLine(line.chopped(1), time, values))
            << line.constData();
        if (values.AL != 1023 || !lights.isEmpty())
            lights << values.AL;
    }
    QList<qint32> expected;
    for (int light = 1; light <= kReadings; ++light)
        expected << light;
    EXPECT_EQ(lights, expected);
}

// ---- a race log file replaced by another program -------------------------------------------

// X.qrl is open when another program puts another race log at its path (as a folder kept in sync
// between two computers does). Given again, X.qrl opens as it now is; at the system's stop the
// new runs stay in X.qrl, and the old window's runs are kept in a file of their own.
TEST(CirrodynProgram, ARaceLogReplacedByAnotherProgramKeepsItsNewRunsAndTheOldOnesApartAtTheStop)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder, elsewhere;
    const QString path = QDir(folder.path()).filePath("X.qrl");
    const QString synced = QDir(elsewhere.path()).filePath("X.qrl");
    {
        MsgBoxRecorder boxes(vbOK);
        ASSERT_TRUE(writeLogFile(synced, testenv::sampleSeason(20)));
    }
    SetRegistryValue(kRaceLogPathKey, "0", folder.path() + "/");
    for (const auto& way : testenv::kReplacements) {
        SCOPED_TRACE(way.what);
        QFile::remove(path);
        {
            MsgBoxRecorder boxes(vbOK);
            ASSERT_TRUE(writeLogFile(path, testenv::sampleLog()));
        }
        ASSERT_TRUE(testenv::agedFile(path).isValid());
        const int oldRuns = runsIn(path);
        const int newRuns = runsIn(synced);
        ASSERT_NE(oldRuns, newRuns);
        takeUnsavedRaceLogs();

        Start first({path}, folder.path());
        ASSERT_TRUE(waitFor([] { return listening(); })) << first.said().constData();
        // Paths open in the order they came, the start's own first: once a marker handed over
        // after them has opened, they have too.
        int markers = 0;
        const auto opened = [&] {
            const QString marker =
                notARaceLog(folder.path(), QString("marker %1.qrl").arg(++markers));
            Start handed({marker}, folder.path());
            return first.says(openedSaying(marker));
        };
        ASSERT_TRUE(opened()) << first.said().constData();
        ASSERT_TRUE(testenv::replaceFile(path, synced, way.how));
        Start again({path}, folder.path());
        ASSERT_TRUE(again.process.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(again.process.exitCode(), 0);
        EXPECT_EQ(again.said(), "");
        ASSERT_TRUE(opened()) << first.said().constData();

        ::kill(pid_t(first.process.processId()), SIGTERM);
        ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(first.process.exitCode(), 0);
        EXPECT_EQ(runsIn(path), newRuns) << first.said().constData();
        const QStringList kept = takeUnsavedRaceLogs();
        ASSERT_EQ(kept.size(), 1) << first.said().constData();
        EXPECT_EQ(QFileInfo(kept[0]).path(), folder.path());
        EXPECT_TRUE(QFileInfo(kept[0]).fileName().startsWith("Unsaved race log "));
        EXPECT_EQ(runsIn(kept[0]), oldRuns);
        EXPECT_TRUE(first.said().contains(" was saved to " + kept[0].toUtf8()))
            << first.said().constData();
        QFile::remove(kept[0]);
    }
}

// A sync client puts its version of X.qrl in place at some moment between `cirrodyn X.qrl` and
// the window's open: at the system's stop, the sync's version is still at X.qrl whichever version
// the window read; nothing the window did not read is written over.
TEST(CirrodynProgram, AVersionASyncPutsAtTheStartsRaceLogIsNeverWrittenOverAtTheStop)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("X.qrl");
    const QString theirs = QDir(folder.path()).filePath("theirs.qrl");
    {
        MsgBoxRecorder boxes(vbOK);
        ASSERT_TRUE(writeLogFile(theirs, testenv::sampleSeason(21)));
    }
    QFile read(theirs);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray version = read.readAll();
    SetRegistryValue(kRaceLogPathKey, "0", folder.path() + "/");
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(path);
        {
            MsgBoxRecorder boxes(vbOK);
            ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(20)));
        }
        takeUnsavedRaceLogs();
        Start first({path}, folder.path());
        {
            testenv::SyncRenames sync(path, {version},
                                      std::chrono::milliseconds(300) * round / (kRounds - 1), 1);
            ASSERT_TRUE(waitFor([] { return listening(); })) << first.said().constData();
        }
        const QString marker = notARaceLog(folder.path(), "marker.qrl");
        Start handed({marker}, folder.path());
        ASSERT_TRUE(first.says(openedSaying(marker))) << first.said().constData();
        ::kill(pid_t(first.process.processId()), SIGTERM);
        ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(first.process.exitCode(), 0);
        EXPECT_EQ(runsIn(path), 21) << first.said().constData();
        for (const QString& kept : takeUnsavedRaceLogs()) {
            EXPECT_EQ(runsIn(kept), 20);
            QFile::remove(kept);
        }
    }
}

// Saves killed at the stop, wherever their race log was: what they left beside it is gone once
// the next start is up, and the race log still loads whole.
TEST(CirrodynProgram, WhatSavesKilledAtTheStopLeftGoesAtTheNextStart)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    QTemporaryDir raceLogFolder; // the folder Open and Save would offer: another one
    const QString path = QDir(folder.path()).filePath("X.qrl");
    {
        MsgBoxRecorder boxes(vbOK);
        ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3000)));
    }
    SetRegistryValue(kRaceLogPathKey, "0", raceLogFolder.path() + "/");
    const auto left = [&] {
        return QDir(folder.path()).entryList({".racelog-*"}, QDir::Files | QDir::Hidden);
    };
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        takeUnsavedRaceLogs();
        Start first({path}, folder.path());
        ASSERT_TRUE(upWithItsRaceLog(first, folder.path()));
        ::kill(pid_t(first.process.processId()), SIGTERM);
        ::usleep(useconds_t(round * 20000));
        first.process.kill();
        ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(runsIn(path), 3000);
    }
    // One more, as a save killed while it built leaves it, whatever the kills above hit.
    QFile killed(QDir(folder.path()).filePath(".racelog-killed.saving"));
    ASSERT_TRUE(killed.open(QIODevice::WriteOnly));
    killed.close();
    takeUnsavedRaceLogs();
    Start next({}, folder.path());
    ASSERT_TRUE(waitFor([] { return listening(); })) << next.said().constData();
    EXPECT_TRUE(waitFor([&] { return left().isEmpty(); })) << left().join(' ').toStdString();
    EXPECT_EQ(runsIn(path), 3000);
}

// A folder a save once built in that never answers (a share away from its network): the start
// still shows its window, takes a path handed to it, and ends when the system stops it.
TEST(CirrodynProgram, AStartWhoseNotedFolderNeverAnswersStillAnswersAndEnds)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    const QString share = QDir(folder.path()).filePath("share");
    ASSERT_TRUE(QDir().mkpath(share));
    noteSaveFolder(share);
    takeUnsavedRaceLogs();
    qputenv("CIRRODYN_TEST_FOLDER_NEVER_ANSWERS", QFile::encodeName(share));
    Start first({}, folder.path());
    qunsetenv("CIRRODYN_TEST_FOLDER_NEVER_ANSWERS");
    ASSERT_TRUE(upWithItsRaceLog(first, folder.path()));
    ::kill(pid_t(first.process.processId()), SIGTERM);
    ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs)) << first.said().constData();
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0) << first.said().constData();
}

// Another program's SQLite writer committing all through the stop's save is held off or kept:
// each commit it was told succeeded is in the race log at the path afterwards.
TEST(CirrodynProgram, AWriterCommittingThroughTheStopsSaveIsHeldOffOrKept)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("X.qrl");
    SetRegistryValue(kRaceLogPathKey, "0", folder.path() + "/");
    // Commit n appends "n," to the notes, one statement a line: -bail ends at the first refused.
    constexpr int kCommits = 3000;
    QString sql;
    for (int n = 1; n <= kCommits; ++n)
        sql += QString("UPDATE Properties SET Notes=Notes||'%1,';\n").arg(n);
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        {
            MsgBoxRecorder boxes(vbOK);
            QFile::remove(path);
            ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(2000)));
        }
        takeUnsavedRaceLogs();
        Start first({path}, folder.path());
        ASSERT_TRUE(upWithItsRaceLog(first, folder.path()));
        QProcess writer;
        writer.start("sqlite3", {"-bail", "-cmd", ".timeout 5000", path});
        ASSERT_TRUE(writer.waitForStarted());
        writer.write(sql.toUtf8());
        writer.closeWriteChannel();
        ::usleep(useconds_t(round * 30000));
        ::kill(pid_t(first.process.processId()), SIGTERM);
        ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs));
        ASSERT_TRUE(writer.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(first.process.exitCode(), 0);
        // The commits it was told succeeded: all before the line it stopped at.
        const QByteArray refused = writer.readAllStandardError();
        int done = kCommits;
        const int line = refused.indexOf("near line ");
        if (line >= 0)
            done = refused.mid(line + 10).split(':').first().toInt() - 1;
        QString notes;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "notes");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec("SELECT Notes FROM Properties") && query.next());
            notes = query.value(0).toString();
        }
        QSqlDatabase::removeDatabase("notes");
        const QStringList marks = notes.split(',', Qt::SkipEmptyParts);
        for (int n = 1; n <= done; ++n)
            ASSERT_TRUE(marks.contains(QString::number(n)))
                << "commit " << n << " of " << done << " is not in the race log; "
                << refused.constData();
        for (const QString& kept : takeUnsavedRaceLogs()) {
            EXPECT_EQ(runsIn(kept), 2000);
            QFile::remove(kept);
        }
    }
}

// A pipe put at the path of an open race log: the system's stop ends at once, keeps the runs in a
// file of their own, and never opens the pipe.
TEST(CirrodynProgram, APipeAtAnOpenRaceLogsPathIsNeverOpenedAtTheStop)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("X.qrl");
    {
        MsgBoxRecorder boxes(vbOK);
        ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(20)));
    }
    SetRegistryValue(kRaceLogPathKey, "0", folder.path() + "/");
    takeUnsavedRaceLogs();
    Start first({path}, folder.path());
    ASSERT_TRUE(waitFor([] { return listening(); })) << first.said().constData();
    const QString marker = notARaceLog(folder.path(), "marker.qrl");
    Start handed({marker}, folder.path());
    ASSERT_TRUE(first.says(openedSaying(marker))) << first.said().constData();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    testenv::PipeWatch watch(path);
    ::kill(pid_t(first.process.processId()), SIGTERM);
    ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs));
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_FALSE(watch.opened());
    const QStringList kept = takeUnsavedRaceLogs();
    ASSERT_EQ(kept.size(), 1) << first.said().constData();
    EXPECT_EQ(runsIn(kept[0]), 20);
    EXPECT_TRUE(first.said().contains((path + " is a pipe, not a race log file.").toUtf8()))
        << first.said().constData();
    QFile::remove(kept[0]);
}

// Stopped by the system with Season.qrl open while another program changed it, and with a race
// log that has no file (its file was not read completely): each is kept in a file of its own, and
// the next start's box names, beside each, the file its runs came from, or that it had none, and
// why they were kept apart. Season.qrl keeps the other program's version.
TEST(CirrodynProgram, TheStartAfterTheSystemsStopSaysWhereEachKeptRaceLogCameFromAndWhy)
{
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    const QString season = QDir(folder.path()).filePath("Season.qrl");
    const QString partial = QDir(folder.path()).filePath("no properties.qrl");
    {
        MsgBoxRecorder boxes(vbOK);
        ASSERT_TRUE(writeLogFile(season, testenv::sampleSeason(20)));
        ASSERT_TRUE(createLogDatabase(partial));
        ASSERT_TRUE(saveLogTable(partial, testenv::sampleSeason(3)));
    }
    SetRegistryValue(kRaceLogPathKey, "0", folder.path() + "/");
    takeUnsavedRaceLogs();
    {
        Start first({season}, folder.path());
        ASSERT_TRUE(waitFor([] { return listening(); })) << first.said().constData();
        Start handed({partial}, folder.path());
        ASSERT_TRUE(first.says(openedSaying(partial))) << first.said().constData();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "another program");
            db.setDatabaseName(season);
            ASSERT_TRUE(db.open());
            EXPECT_TRUE(QSqlQuery(db).exec("UPDATE Log SET ft60=9.876"));
            db.close();
        }
        QSqlDatabase::removeDatabase("another program");
        ::kill(pid_t(first.process.processId()), SIGTERM);
        ASSERT_TRUE(first.process.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(first.process.exitCode(), 0);
    }
    RaceLogModel theirs = testenv::loadedLog();
    ASSERT_TRUE(loadLog(season, theirs));
    EXPECT_EQ(theirs.cellText(1, LogCol::ft60), "9.8760");
    QString fromSeason, fromPartial;
    for (const QString& name :
         QDir(folder.path()).entryList({"Unsaved race log *.qrl"}, QDir::Files)) {
        const QString kept = QDir(folder.path()).filePath(name);
        (runsIn(kept) == 20 ? fromSeason : fromPartial) = kept;
    }
    ASSERT_FALSE(fromSeason.isEmpty());
    ASSERT_EQ(runsIn(fromPartial), 3);

    Start next({}, folder.path());
    const QByteArray title = "Cirrodyn box [Cirrodyn - Unsaved Race Logs]: ";
    ASSERT_TRUE(next.says(title)) << next.said().constData();
    ASSERT_TRUE(next.says("File -> Open Race Log... opens them.\n")) << next.said().constData();
    const QString said = QString::fromUtf8(next.said());
    const QString box = said.mid(said.indexOf(title) + title.size()).section('\n', 0, 0);
    // The box's lines, as the scripted answer writes them.
    const QString line = "\r / ";
    EXPECT_TRUE(box.startsWith("The system stopped Cirrodyn before these race logs were saved; "
                               "their runs were kept in:"
                               + line + line))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith(line + line + "File -> Open Race Log... opens them."))
        << box.toStdString();
    EXPECT_TRUE(box.contains(line + "  " + fromSeason + line + "    from " + season
                             + ": another program changed that file since it was opened here; "
                               "the file keeps that program's version."
                             + line + line))
        << box.toStdString();
    EXPECT_TRUE(box.contains(line + "  " + fromPartial + line
                             + "    from a race log with no file: no file was named for it." + line
                             + line))
        << box.toStdString();
    EXPECT_EQ(box.count("Unsaved race log "), 2) << box.toStdString();
    EXPECT_EQ(said.count(title), 1) << said.toStdString();
    EXPECT_TRUE(takeUnsavedRaceLogs().isEmpty());
}

// ---- a start and an instance of different builds -----------------------------------------

// Cirrodyn updated while it runs: a start of the new build meets the instance of the old one, or
// the reverse. Neither opens the other's path, and the start's status and words say so.
TEST(CirrodynProgram, AStartMeetingTheInstanceOfAnEarlierBuildSaysSoAndThePathOpensNowhere)
{
    using otherbuild::Exchange;
    QTemporaryDir folder;
    const QString path = notARaceLog(folder.path(), "Mulberry 06-01.qrl");
    for (const Exchange exchange :
         {Exchange::Answered, Exchange::GoUnanswered, Exchange::GoAnswered, Exchange::Later}) {
        SCOPED_TRACE(otherbuild::nameOf(exchange));
        const otherbuild::Instance running(exchange);
        ASSERT_TRUE(running.listening());
        // The start's own wait (20 s) is left as it is: the word must come before it runs out.
        Start given({path}, folder.path());
        ASSERT_TRUE(given.process.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(given.process.exitCode(), 1);
        EXPECT_EQ(given.said(), "Cirrodyn box [Cirrodyn - Startup]: Another version of Cirrodyn "
                                "runs already. / The race log was not opened: / "
                                    + path.toUtf8()
                                    + " / Close the running Cirrodyn and open the race log "
                                      "again.\n");
        EXPECT_TRUE(running.opened().isEmpty()) << "opened " << running.opened().size() << " times";
    }
}

TEST(CirrodynProgram, AStartOfAnEarlierBuildMeetingThisInstanceOpensNothing)
{
    using otherbuild::Exchange;
    storeLink(kTcpIpPort);
    QTemporaryDir folder;
    Start normal({}, folder.path());
    ASSERT_TRUE(waitFor([] { return listening(); })) << normal.said().constData();
    const QString path = notARaceLog(folder.path(), "Mulberry 06-01.qrl");
    for (const Exchange exchange :
         {Exchange::Answered, Exchange::GoUnanswered, Exchange::GoAnswered}) {
        // It tries again and again for its wait, and then says the race log was not opened.
        EXPECT_FALSE(otherbuild::startCountsTaken(exchange, path, 1500))
            << otherbuild::nameOf(exchange);
    }
    // Paths handed over open in the order they came: once this one has, the others would have.
    const QString marker = notARaceLog(folder.path(), "marker.qrl");
    Start last({marker}, folder.path());
    EXPECT_TRUE(normal.says(openedSaying(marker))) << normal.said().constData();
    EXPECT_FALSE(normal.said().contains(path.toUtf8())) << normal.said().constData();
    ASSERT_TRUE(waitFor([&] { return last.process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(last.process.exitCode(), 0);
    EXPECT_EQ(cirrodynsRunning(), 1);
}
