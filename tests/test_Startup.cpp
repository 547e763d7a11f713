// Cirrodyn's start as the racer meets it: real programs from the build, a second start handing
// its path to the first, the display-only instance starting Nubilo and showing its weather.
#include "app/Startup.h"
#include "app/frmMain.h"
#include "live/Globals.h"
#include "live/Serial.h"
#include "live/frmWeather.h"
#include "platform/ComPorts.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxWidgets.h"
#include "platform/Monitors.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "racelog/UnsavedRaceLogs.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/OtherBuilds.h"
#include "support/SampleRaceLog.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace linktest;

namespace {

// Declared ahead because the destructor of Started calls it before its definition.
void stop(QProcess& process);

// A program started by a test, stopped when the test ends however it ends.
struct Started : std::unique_ptr<QProcess> {
    using std::unique_ptr<QProcess>::unique_ptr;
    // Lets startCirrodyn wrap the process it built in a Started and return it.
    Started(std::unique_ptr<QProcess> p) : std::unique_ptr<QProcess>(std::move(p)) {}
    // An ASSERT that leaves a test early still stops a program that is still running; the
    // unique_ptr then deletes the QProcess.
    ~Started()
    {
        if (get())
            stop(*get());
    }
};

// Boxes are answered OK and written to the error output, where the test reads them. With a
// display, the program runs on it.
Started startCirrodyn(const QStringList& arguments, const QString& program = {},
                      const QString& display = {}, int answer = vbOK)
{
    // The process inherits the test's environment, with two changes: a variable carrying the box
    // answer as a number, and, when a display is given, the display settings.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CIRRODYN_ANSWER_BOXES", QString::number(answer));
    if (!display.isEmpty()) {
        // Without a display the platform and DISPLAY values come from the inherited environment.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
    }
    process->setProcessEnvironment(env);
    process->start(program.isEmpty() ? testenv::buildPath("cirrodyn") : program, arguments);
    // Waiting for the start makes processId() valid before the tests read it.
    process->waitForStarted();
    return Started(std::move(process));
}

void stop(QProcess& process)
{
    // processId() is 0 for a process that is not running, and kill with pid 0 would signal the
    // whole process group, the test included.
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    // SIGTERM first lets the program end on its own, so tests can check its exit code; it is
    // killed only if it outlives the patience.
    if (!process.waitForFinished(testenv::kPatienceMs))
        process.kill();
}

// Something accepts on the instance socket within 200 ms, where the normal instance listens for
// handed paths.
bool listening()
{
    QLocalSocket probe;
    probe.connectToServer(instanceSocketPath());
    return probe.waitForConnected(200);
}

// Port 0 lets the system choose a free port. The server closes when it goes out of scope, which
// leaves the number for the program under test.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Processes of the program started from this test (they share its runtime folder).
QList<qint64> ourProcesses(const QString& program)
{
    QList<qint64> found;
    // Entries in /proc/<pid>/environ are separated by NUL bytes, so a whole entry must match and a
    // longer runtime folder with the same start does not count.
    const QByteArray marker = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile comm(dir + "/comm");
        // The comm file holds only the executable name, with a trailing newline that trimmed()
        // removes.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != program.toUtf8())
            continue;
        QFile environ(dir + "/environ");
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            found << QFileInfo(dir).fileName().toLongLong();
    }
    return found;
}

// The process holds an established TCP connection to port on this machine.
bool connectedTo(qint64 pid, quint16 port)
{
    // Each open socket appears as an fd link such as "socket:[4711]". The part after '[' without
    // its closing ']' gives the inode "4711", which the TCP tables list for each connection.
    QSet<QByteArray> inodes;
    QDirIterator fds(QString("/proc/%1/fd").arg(pid),
                     QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (fds.hasNext()) {
        const QString target = QFile::symLinkTarget(fds.next());
        if (target.contains("socket:["))
            inodes << QFileInfo(target).fileName().section('[', 1).chopped(1).toUtf8();
    }
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // After simplified() the fields are: slot, local address, remote address, state, and
            // so on, with the inode as field 9. State "01" is an established connection. The
            // header line has "st" in field 3 and is skipped.
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 10 || f[3] != "01")
                continue;
            // The remote address ends in the port in hex, so "0100007F:1F90" is port 8080.
            const bool toPort = f[2].mid(f[2].lastIndexOf(':') + 1).toUInt(nullptr, 16) == port;
            if (toPort && inodes.contains(f[9]))
                return true;
        }
    }
    return false;
}

// Nubilo started detached outlives the test unless it is ended here.
struct NubiloReaper {
    ~NubiloReaper()
    {
        for (qint64 pid : ourProcesses("nubilo"))
            ::kill(pid_t(pid), SIGTERM);
    }
};

} // namespace

TEST(Startup, ASecondStartHandsItsPathToTheFirstAndEnds)
{
    // The first start must be listening before the second runs, or the second would not find it.
    storeLink(kTcpIpPort);
    auto first = startCirrodyn({});
    ASSERT_TRUE(waitFor([] { return listening(); }, testenv::kPatienceMs))
        << first->readAllStandardError().constData();

    // The path holds a space, to show that it arrives as one path and not two.
    const QString path = "/home/racer/race logs/Mulberry 06-01.qrl";
    auto second = startCirrodyn({path});
    ASSERT_TRUE(second->waitForFinished(testenv::kPatienceMs)) << "the second start did not end";
    EXPECT_EQ(second->exitCode(), 0);
    // An empty error output means the second start showed no box.
    EXPECT_EQ(second->readAllStandardError(), "");
    // Until the race log window is there, the first says it cannot load the path it received.
    QByteArray said;
    EXPECT_TRUE(waitFor(
        [&] {
            // Each read drains the buffer, so the output is gathered across polls and matched as a
            // whole.
            said += first->readAllStandardError();
            return said.contains("Not able to load Race Log... / " + path.toUtf8());
        },
        testenv::kPatienceMs))
        << said.constData();
    EXPECT_TRUE(said.contains("Cirrodyn box [Cirrodyn - Load Race Log]"));
    // The first instance survives the box and keeps running after it.
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

TEST(Startup, APathWithOnlyADisplayOnlyInstanceRunningOpensInThisStart)
{
    storeLink(kTcpIpPort);
    // An instance runs, but none listens: a display-only one.
    const InstanceLock displayOnly;
    const QString path = "/home/racer/only-here.qrl";
    auto start = startCirrodyn({path});
    QByteArray said;
    EXPECT_TRUE(waitFor(
        [&] {
            said += start->readAllStandardError();
            return said.contains("Not able to load Race Log... / " + path.toUtf8());
        },
        testenv::kPatienceMs))
        << said.constData();
    // It has become the normal instance: later paths come to it.
    EXPECT_TRUE(waitFor([] { return listening(); }, testenv::kPatienceMs));
    EXPECT_EQ(start->state(), QProcess::Running);
    stop(*start);
}

// A private X display for the test, where a window manager's view of the windows can be read;
// empty where Xvfb or xdotool is not installed.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        // The display is left unnamed when either tool is missing, and tests then skip the window
        // checks.
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()
            || QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // -displayfd 1 makes Xvfb choose a free display and write its number to standard output,
        // which is read below. -nolisten tcp keeps the display to this machine.
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted() || !m_server.waitForReadyRead(testenv::kPatienceMs))
            return;
        // The number Xvfb printed becomes a display name, such as ":1" from "1".
        m_display = ":" + QString::fromLatin1(m_server.readAllStandardOutput().trimmed());
    }
    ~PrivateDisplay()
    {
        // The server is ended only when it was started, and the wait gives it the patience to go.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(testenv::kPatienceMs);
        }
    }
    QString name() const { return m_display; }
    // The windows whose title is exactly title.
    QStringList windowsTitled(const QString& title) const
    {
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        search.setProcessEnvironment(env);
        // xdotool matches --name as a regular expression, so it is anchored at both ends to make
        // the title exact. The output is one window id per line.
        search.start("xdotool", {"search", "--name", "^" + title + "$"});
        search.waitForFinished(testenv::kPatienceMs);
        return QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QProcess m_server;
    QString m_display;
};

TEST(Startup, ASecondStartWithoutPathAnsweredOkBecomesLumenfoldWithNubilo)
{
    NubiloReaper reaper;
    const PrivateDisplay display;
    const quint16 port = freePort();
    storeLink(kTcpIpPort, "127.0.0.1", QString::number(port));
    auto first = startCirrodyn({}, {}, display.name());
    // The first instance must be listening before the second starts, so the second finds a running
    // instance.
    ASSERT_TRUE(waitFor([] { return listening(); }, testenv::kPatienceMs));

    // No answer is given, so the default vbOK accepts the display-only offer.
    auto second = startCirrodyn({}, {}, display.name());
    QByteArray said;
    ASSERT_TRUE(waitFor(
        [&] {
            said += second->readAllStandardError();
            return said.contains(
                "Cirrodyn box [Cirrodyn]: A previous instance of Cirrodyn has been detected. / "
                "Cirrodyn is being configured with display options!");
        },
        testenv::kPatienceMs))
        << said.constData();
    // A real Nubilo from the build folder, listening on the stored port.
    ASSERT_TRUE(waitFor([] { return !ourProcesses("nubilo").isEmpty(); }, testenv::kPatienceMs));
    QTcpSocket feeder;
    ASSERT_TRUE(waitFor(
        [&] {
            // A failed attempt leaves the socket in an unusable state, so it is aborted before
            // each retry, until the relay listens.
            if (feeder.state() != QAbstractSocket::ConnectedState) {
                feeder.abort();
                feeder.connectToHost(QHostAddress::LocalHost, port);
                feeder.waitForConnected(200);
            }
            return feeder.state() == QAbstractSocket::ConnectedState;
        },
        testenv::kPatienceMs));
    // Lumenfold is connected to it.
    EXPECT_TRUE(
        waitFor([&] { return connectedTo(second->processId(), port); }, testenv::kPatienceMs));
    said += second->readAllStandardError();
    // A "Network Connection" message would mean that the display-only instance failed to reach the
    // relay.
    EXPECT_FALSE(said.contains("Network Connection")) << said.constData();
    EXPECT_EQ(second->state(), QProcess::Running);
    // It does not listen for paths: the first still takes them.
    EXPECT_TRUE(listening());
    if (!display.name().isEmpty()) {
        // Its window is captioned Lumenfold, beside the first's Cirrodyn.
        EXPECT_TRUE(waitFor([&] { return !display.windowsTitled("Lumenfold").isEmpty(); },
                            testenv::kPatienceMs));
        EXPECT_FALSE(display.windowsTitled("Cirrodyn").isEmpty());
    }
    // The display-only instance is stopped before the first. Its exit code is checked after the
    // SIGTERM, to show it ended normally.
    stop(*second);
    stop(*first);
    EXPECT_EQ(second->exitCode(), 0);
}

TEST(Startup, ASecondStartWithoutPathAnsweredCancelEnds)
{
    NubiloReaper reaper;
    storeLink(kTcpIpPort);
    const InstanceLock running;
    // Cancel refuses the display-only offer. The start must then end with code 0, start no relay
    // and not take over listening.
    auto start = startCirrodyn({}, {}, {}, vbCancel);
    ASSERT_TRUE(start->waitForFinished(testenv::kPatienceMs));
    EXPECT_EQ(start->exitCode(), 0);
    EXPECT_TRUE(start->readAllStandardError().contains(
        "A previous instance of Cirrodyn has been detected."));
    EXPECT_TRUE(ourProcesses("nubilo").isEmpty());
    EXPECT_FALSE(listening());
}

TEST(Startup, ADisplayOnlyStartWithoutNubiloSaysSoAndEnds)
{
    // A copy of the program in a folder without Nubilo.
    QTemporaryDir folder;
    // A copy in an empty temporary folder has no relay beside it, and the message names the relay
    // path in that folder.
    const QString copy = folder.filePath("cirrodyn");
    ASSERT_TRUE(QFile::copy(testenv::buildPath("cirrodyn"), copy));
    storeLink(kTcpIpPort);
    const InstanceLock running;
    auto start = startCirrodyn({}, copy);
    ASSERT_TRUE(start->waitForFinished(testenv::kPatienceMs));
    const QByteArray said = start->readAllStandardError();
    EXPECT_TRUE(said.contains(
        "Cirrodyn box [Cirrodyn - Startup]: Nubilo, the weather relay, was not found: / "
        + folder.filePath("nubilo").toUtf8()))
        << said.constData();
    // Unlike a Cancel, a missing relay is a failure, so the exit code is not 0.
    EXPECT_NE(start->exitCode(), 0);
}

TEST(Startup, LumenfoldShowsTheRelayedWeatherInItsPanel)
{
    NubiloReaper reaper;
    // The recorder answers every box OK and keeps it, so any box at all can be checked below.
    MsgBoxRecorder boxes(vbOK);
    const quint16 port = freePort();
    storeLink(kTcpIpPort, "None", "None");
    // The relay's port is written to the setting it reads. The stored link itself carries "None"
    // for both host and port.
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", QString::number(port));
    CirrodynState state;
    // Display mode is what gives the window its display-only title.
    state.switches.bDisplayMode = true;
    {
        // The inner scope closes the window before the reaper ends the relay.
        frmMain window(state);
        ASSERT_TRUE(window.load());
        window.show();
        EXPECT_EQ(window.windowTitle(), "Lumenfold");
        // The empty host is taken as this machine; the port as Nubilo reads it.
        state.link.sServerPort = QString::number(port);
        ASSERT_TRUE(startDisplayOnly(window));
        ASSERT_TRUE(waitFor([&] { return window.link().relayConnected(); }, testenv::kPatienceMs));
        // Clicking the weather tool opens the panel that weatherPanel then finds.
        window.toolClick("miWeather");
        ASSERT_NE(weatherPanel(state), nullptr);

        QTcpSocket feeder;
        feeder.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(feeder.waitForConnected(testenv::kPatienceMs));
        ASSERT_TRUE(waitFor(
            [&] {
                // The record is written again on each poll, because writes sent before the relay
                // forwards them may not reach the panel.
                feeder.write(kRecord);
                feeder.flush();
                return weatherPanel(state)->box("txtABP")->text() == "29.92";
            },
            testenv::kPatienceMs));
        EXPECT_EQ(weatherPanel(state)->box("txtAL")->text(), "1023");
        // Google Test evaluates the streamed message only when the check fails, so front() runs
        // only when there is a call to show.
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().prompt.toStdString();
        window.close();
    }
}

TEST(Startup, TheSecondScreenIsOneTheNormalInstanceDoesNotStandOn)
{
    // Right and Bottom are the left or top plus the size, one past the last pixel.
    auto monitor = [](int left, int top, int width, int height) {
        clsMonitor m;
        m.Left = left;
        m.Top = top;
        m.Width = width;
        m.Height = height;
        m.Right = left + width;
        m.Bottom = top + height;
        return m;
    };
    const struct {
        const char* layout;
        QList<clsMonitor> monitors;
        QPoint normalAt;
        int expectedLeft; // -1: none
    } cases[] = {
        {"one screen", {monitor(0, 0, 1920, 1080)}, {960, 540}, -1},
        {"second to the right",
         {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024)},
         {960, 540},
         1920},
        {"second to the left",
         {monitor(-1280, 0, 1280, 1024), monitor(0, 0, 1920, 1080)},
         {960, 540},
         -1280},
        {"normal moved right",
         {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024)},
         {2500, 500},
         0},
        {"three screens",
         {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080), monitor(3840, 0, 800, 600)},
         {2000, 10},
         0},
    };
    clsMonitors monitors;
    for (const auto& c : cases) {
        // One clsMonitors is reused, and its list is replaced for each case.
        monitors.Monitors = c.monitors;
        const clsMonitor* chosen = secondMonitor(monitors, c.normalAt);
        EXPECT_EQ(chosen ? chosen->Left : -1, c.expectedLeft) << c.layout;
    }
}

TEST(Startup, TheCommandLineIsOnePathAsGiven)
{
    const struct {
        QStringList arguments;
        QString line;
    } cases[] = {
        {{"cirrodyn"}, ""},
        {{"cirrodyn", "/home/racer/a.qrl"}, "/home/racer/a.qrl"},
        {{"cirrodyn", "/home/racer/race logs/a.qrl"}, "/home/racer/race logs/a.qrl"},
        {{"cirrodyn", "/home/racer/race", "logs/a.qrl"}, "/home/racer/race logs/a.qrl"},
        {{"cirrodyn", "\"quoted.qrl\""}, "\"quoted.qrl\""},
    };
    // The first argument is the program and is dropped. The rest are joined with single spaces,
    // quotes kept, so "/home/racer/race" and "logs/a.qrl" give "/home/racer/race logs/a.qrl".
    for (const auto& c : cases)
        EXPECT_EQ(commandLineOf(c.arguments), c.line) << c.arguments.join('|').toStdString();
}

TEST(Startup, ARelativePathNamesTheFileInTheFolderOfTheStart)
{
    const struct {
        QString commandLine;
        QString whole;
    } cases[] = {
        {"", ""},
        {"run.qrl", "/home/racer/logs/run.qrl"},
        {"./run.qrl", "/home/racer/logs/run.qrl"},
        {"june/./run 2.qrl", "/home/racer/logs/june/run 2.qrl"},
        {"june//run.qrl", "/home/racer/logs/june/run.qrl"},
        // A step up is left to the system, which follows it past links.
        {"../run.qrl", "/home/racer/logs/../run.qrl"},
        {"race logs/a b .qrl", "/home/racer/logs/race logs/a b .qrl"},
        {"\"quoted.qrl\"", "/home/racer/logs/\"quoted.qrl\""},
        // Whole already: unchanged.
        {"/srv/races/run.qrl", "/srv/races/run.qrl"},
        {"/srv/races/../run.qrl", "/srv/races/../run.qrl"},
    };
    // A relative path is joined to the folder, with "." steps and doubled slashes removed but ".."
    // kept. A whole path is returned unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(wholePathOf(c.commandLine, "/home/racer/logs"), c.whole)
            << c.commandLine.toStdString();
    // The start's folder could not be read: a relative path names no file; a whole one stays.
    for (const QString& folder : {QString(), QString("logs")}) {
        // A folder that is empty or itself relative cannot anchor a relative path, so nothing is
        // returned.
        EXPECT_EQ(wholePathOf("run.qrl", folder), QString()) << folder.toStdString();
        EXPECT_EQ(wholePathOf("./june/run.qrl", folder), QString()) << folder.toStdString();
        EXPECT_EQ(wholePathOf("/srv/races/run.qrl", folder), "/srv/races/run.qrl");
    }
}

namespace {
QApplication& application()
{
    // The test's main must have created a QApplication, or this cast and dereference are invalid.
    return *static_cast<QApplication*>(QCoreApplication::instance());
}
} // namespace

TEST(Startup, AStartWithAPathThatTheNormalInstanceNeverTakesSaysSoAndEnds)
{
    storeLink(kTcpIpPort);
    // An instance holds the claim of the normal instance but never answers.
    const InstanceLock running;
    // The test takes the normal instance's claim and never answers on the socket, so the handed
    // path has nowhere to go.
    NormalInstanceClaim normal;
    ASSERT_TRUE(normal.tryTake());
    MsgBoxRecorder boxes(vbOK);
    StartOptions options;
    options.splashPauseMs = 0;
    // A short hand-off wait keeps the test quick while it still reaches the give-up case.
    options.handoffWaitMs = 500;
    bool shown = false;
    // The callback runs only if the start goes on to show a main window, so shown stays false when
    // the start gives up.
    options.shown = [&shown] { shown = true; }; // a second normal instance ends here
    EXPECT_NE(Main(application(), "/home/racer/run.qrl", options), 0);
    EXPECT_FALSE(shown) << "it went on as a second normal instance";
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Startup");
    EXPECT_EQ(boxes.calls()[0].prompt, "Cirrodyn runs already but did not answer in time.\n"
                                       "The race log was not opened:\n/home/racer/run.qrl");
    // The start that gave up did not take over listening for paths.
    EXPECT_FALSE(listening());
}

// Cirrodyn updated while the old one runs: the new start's path is not handed to an instance
// that speaks another exchange; the start says why, at once, and ends.
TEST(Startup, AStartMeetingAnotherVersionOfCirrodynSaysSoAndEnds)
{
    storeLink(kTcpIpPort);
    const otherbuild::Instance running(otherbuild::Exchange::GoAnswered);
    ASSERT_TRUE(running.listening());
    MsgBoxRecorder boxes(vbOK);
    StartOptions options;
    options.splashPauseMs = 0;
    options.handoffWaitMs = testenv::kPatienceMs;
    bool shown = false;
    options.shown = [&shown] { shown = true; };
    // Exit code 1 marks this refusal. The other instance must have opened nothing.
    EXPECT_EQ(Main(application(), "/home/racer/run.qrl", options), 1);
    EXPECT_FALSE(shown) << "it went on as a second normal instance";
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Startup");
    EXPECT_EQ(boxes.calls()[0].prompt,
              "Another version of Cirrodyn runs already.\nThe race log was not opened:\n"
              "/home/racer/run.qrl\nClose the running Cirrodyn and open the race log again.");
    EXPECT_TRUE(running.opened().isEmpty()) << "opened " << running.opened().size() << " times";
}

TEST(Startup, AStartWithoutPathWhileAnotherBecomesTheNormalInstanceIsOfferedLumenfold)
{
    storeLink(kTcpIpPort);
    // The other start has its claim, but not yet the shared lock every instance holds.
    NormalInstanceClaim normal;
    // Here the claim is held but no InstanceLock, which is the state of a start still becoming the
    // normal instance.
    ASSERT_TRUE(normal.tryTake());
    MsgBoxRecorder boxes(vbCancel);
    StartOptions options;
    options.splashPauseMs = 0;
    bool shown = false;
    options.shown = [&shown] { shown = true; };
    // Without a path the start offers display-only mode, and Cancel ends it with code 0 after
    // exactly one box.
    EXPECT_EQ(Main(application(), QString(), options), 0);
    EXPECT_FALSE(shown) << "it went on as a second normal instance";
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "A previous instance of Cirrodyn has been detected.\n"
                                       "Cirrodyn is being configured with display options!");
    EXPECT_FALSE(listening());
}

TEST(Startup, LumenfoldLeavesTheNormalInstancesLinkSettingsAsItFoundThem)
{
    NubiloReaper reaper;
    const quint16 port = freePort();
    // As a normal instance on a station at Com1 left them; its relay port for Nubilo.
    storeLink(1, "None", QString::number(port));
    SetRegistryValue(kDevicesKey, "1", "/dev/ttyUSB-pluvex");
    // The stored link and the device are read as one string, so any change to either shows in a
    // single comparison.
    const auto linkAndDevice = [] {
        return (storedLink() << GetRegistryValue(kDevicesKey, "1")).join(" | ").toStdString();
    };
    const std::string before = linkAndDevice();
    const InstanceLock normalInstance;

    // The test holds the instance lock and the default answer is OK, so this start runs
    // display-only and connects to the relay on port.
    auto lumenfold = startCirrodyn({});
    ASSERT_TRUE(
        waitFor([&] { return connectedTo(lumenfold->processId(), port); }, testenv::kPatienceMs))
        << lumenfold->readAllStandardError().constData();
    stop(*lumenfold);
    EXPECT_EQ(lumenfold->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumenfold->exitCode(), 0);
    // The display-only instance changed neither the stored link nor the device, and it wrote no
    // DeltaVP default.
    EXPECT_EQ(linkAndDevice(), before);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\", "DeltaVP").toStdString(),
              kNoKeyValue.toStdString());
}

// The next start's box of twenty race logs kept at a system stop stands whole on the screen:
// the list scrolls, and its last line and the OK button stay in view.
TEST(Startup, TheNextStartsBoxOfTwentyKeptRaceLogsFitsTheScreen)
{
    // The handler in place is kept so it can be put back after the widget boxes.
    const MsgBoxHandler previous = msgBoxHandler();
    QTemporaryDir dir;
    const QString folder = dir.filePath("Race Logs of the season at Mulberry Dragway");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Any race logs left by earlier tests are taken first, so the box lists only these twenty.
    takeUnsavedRaceLogs();
    {
        MsgBoxRecorder boxes(vbOK);
        for (int n = 0; n < 20; ++n) {
            // The reason alternates between Changed and NotWritten, so both kinds appear in the
            // list.
            const KeptApart why{n % 2 ? KeptApart::Why::Changed : KeptApart::Why::NotWritten,
                                folder + QString("/Mulberry %1.qrl").arg(n + 1),
                                "Cirrodyn is not allowed to write it."};
            ASSERT_FALSE(
                saveUnsavedRaceLog(testenv::sampleSeason(3), {folder}, nullptr, why).isEmpty());
        }
    }
    // The recorder is already gone, so the box below is a real QMessageBox that can be measured.
    installWidgetMessageBoxes();
    bool seen = false;
    // Looks at the box as it stands, then closes it, whatever it found.
    const auto look = [&](QMessageBox& box) {
        const QRect screen = box.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box.frameGeometry()));
        ASSERT_EQ(box.buttons().size(), 1);
        const QAbstractButton* ok = box.buttons().front();
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        auto* area = box.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        // Scrolled to its end, the last line is in view.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // A horizontal maximum of 0 means the lines fit the width without sideways scrolling.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        const auto* text = qobject_cast<QLabel*>(area->widget());
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().endsWith("File -> Open Race Log... opens them."));
        // The label's bottom pixel row, mapped into the viewport, must lie inside it once the list
        // is scrolled to its end.
        EXPECT_TRUE(area->viewport()->rect().contains(
            QRect(text->mapTo(area->viewport(), QPoint(0, text->height() - 1)), QSize(1, 1))));
    };
    // showUnsavedRaceLogs blocks in the box's own event loop, so this zero-delay timer runs while
    // the box is up. If no modal box is found, seen stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        look(*box);
        box->accept();
    });
    showUnsavedRaceLogs();
    setMsgBoxHandler(previous);
    EXPECT_TRUE(seen);
}
