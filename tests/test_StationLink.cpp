// The station link end to end: a pseudo-terminal (or the simulator) as Com1, the main window
// loaded as at start, and a relay server on 127.0.0.1.
#include "app/frmMain.h"
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/PluvexLink.h"
#include "live/Properties.h"
#include "live/Serial.h"
#include "live/frmProperties.h"
#include "live/frmWeather.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/WeatherLog.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace linktest;

// The status-bar text and panel title expected once kRecord has arrived. Its tags and values
// follow the same order as the CSV values in kLogLine.
const QString kStatus = "ABP=29.92 Temp=75.3 RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 "
                        "ADR=0.9876 DA=2345 PA=456 WD=270 WS=5 WG=8 AL=1023";
// The day's log line expected for kRecord: a quoted 12-hour time matching kNow, followed by the
// fifteen values in status order.
const QByteArray kLogLine =
    "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n";

// A second record with negative values, a fractional RH and zero wind, so every field is seen to
// change between readings.
const QByteArray kRecord2 =
    " 12/10/2026 10:15:32 30.01 -3.5 99.5 -120 0.4 12 0.0312 -10 1.0451 -1500 -80 0 0 3 12\r";
const QString kStatus2 = "ABP=30.01 Temp=-3.5 RH=99.5 AA=-120 AH=0.4 GR=12 VP=0.0312 DP=-10 "
                         "ADR=1.0451 DA=-1500 PA=-80 WD=0 WS=0 WG=3 AL=12";

// Every test pins the clock here, so the log file's name and each logged time are fixed.
const QDateTime kNow(QDate(2026, 12, 10), QTime(10, 15, 30));

// Reads today's log and splits it on LF, adding the LF back so each entry can be compared with
// kLogLine's CRLF ending. A missing file gives an empty list, which the waits count as zero lines.
QList<QByteArray> logLines()
{
    QFile file(weatherLogPath(kNow.date()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines << line + "\n";
    return lines;
}

// Each test gets a pseudo-terminal set up as link 1, an empty log for kNow's day, a stepping clock
// and a recorder that answers every message box with OK.
class StationLinkTest : public ::testing::Test {
protected:
    CirrodynState state;
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        // The link is stored before any window loads, as the tests that pick a TCP/IP link also do
        // before loadWindow.
        storeLink(1);
        // Log counts start from zero, so a log left behind by an earlier test would throw off
        // every waitFor on the line count.
        QFile::remove(weatherLogPath(kNow.date()));
        setClockSteps(kNow);
        boxes = std::make_unique<MsgBoxRecorder>(vbOK);
    }

    void TearDown() override
    {
        // The window is destroyed first, while the recorder and the pinned clock it may still
        // reach are alive.
        window.reset();
        boxes.reset();
        setClockNow(QDateTime());
    }

    void loadWindow()
    {
        window = std::make_unique<frmMain>(state);
        ASSERT_TRUE(window->load());
        // The tests tick by hand.
        window->tmrSend.stop();
        window->tmrMain.stop();
    }

    void station(const QByteArray& bytes)
    {
        // The clock is pinned again before each write, so records that arrive later in a test
        // still log kNow's time.
        setClockSteps(kNow);
        ASSERT_TRUE(pty.write(bytes));
    }

    // What the program wrote to the station, waiting until `expected` has arrived.
    QByteArray fromProgram(const QByteArray& expected, int ms = 3000)
    {
        // `received` keeps adding up across calls until a test clears it. An empty `expected`
        // never matches, so the call waits the full `ms` and returns whatever came, which is how
        // silence is checked.
        waitFor(
            [&] {
                received += pty.readAvailable();
                return !expected.isEmpty() && received.contains(expected);
            },
            ms);
        return received;
    }

    PseudoTerminal pty;
    QByteArray received;
    std::unique_ptr<MsgBoxRecorder> boxes;
    std::unique_ptr<frmMain> window;
};

// Three readings, one of them with junk before and an LF after, must each add exactly one log line
// and update the status bar, the indicator and the panel.
TEST_F(StationLinkTest, EachRecordReachesTheStatusBarThePanelAndTheLog)
{
    loadWindow();
    ASSERT_TRUE(window->link().portOpen());
    EXPECT_EQ(window->lblStatus->text(), "Waiting for Weather Update...");
    window->toolClick("miWeather");
    frmWeather* panel = weatherPanel(state);
    ASSERT_NE(panel, nullptr);

    const struct {
        QByteArray record;
        QString status;
    } readings[] = {{kRecord, kStatus}, {kRecord2, kStatus2}, {"xx" + kRecord + "\n", kStatus}};
    int expectedLines = 0;
    for (const auto& reading : readings) {
        station(reading.record);
        ++expectedLines;
        // Waiting for the line count keeps the readings one at a time, so the status and title
        // checked next belong to this record.
        ASSERT_TRUE(waitFor([&] { return logLines().size() == expectedLines; }));
        EXPECT_EQ(window->lblStatus->text(), reading.status);
        EXPECT_TRUE(window->pluvexOnline());
        EXPECT_EQ(panel->windowTitle(), reading.status);
    }
    const QList<QByteArray> lines = logLines();
    // The first and third readings are both kRecord, and both are expected to log kLogLine.
    EXPECT_EQ(lines.first(), kLogLine);
    EXPECT_EQ(lines.last(), kLogLine);

    const struct {
        const char* box;
        const char* text;
    } values[] = {{"txtABP", "29.92"},  {"txtTEMP", "75.3"}, {"txtRH", "45"},     {"txtAA", "1234"},
                  {"txtAH", "5.8"},     {"txtGR", "78"},     {"txtVP", "0.4355"}, {"txtDP", "52"},
                  {"txtADR", "0.9876"}, {"txtDA", "2345"},   {"txtPA", "456"},    {"txtWD", "270"},
                  {"txtWS", "5"},       {"txtWG", "8"},      {"txtAL", "1023"}};
    // Each panel box must show the same value text as in kStatus.
    for (const auto& v : values)
        EXPECT_EQ(panel->box(v.box)->text(), v.text) << v.box;
}

TEST_F(StationLinkTest, TheTwentySecondTickTurnsTheIndicatorOffAndPolls)
{
    loadWindow();
    EXPECT_FALSE(window->pluvexOnline());
    station(kRecord);
    ASSERT_TRUE(waitFor([&] { return window->pluvexOnline(); }));
    // One main tick is expected to clear the online indicator and write the poll "l\r" to the
    // station.
    window->tmrMainTick();
    EXPECT_FALSE(window->pluvexOnline());
    EXPECT_EQ(fromProgram("l\r"), "l\r");
    window->tmrMainTick();
    // `received` was not cleared, so the second poll shows up as the two polls joined together.
    EXPECT_EQ(fromProgram("l\rl\r"), "l\rl\r");
    // The status text stays when the station goes silent.
    EXPECT_EQ(window->lblStatus->text(), kStatus);
}

TEST_F(StationLinkTest, PagesGoOutOnTheStationLine)
{
    loadWindow();
    station(kRecord);
    ASSERT_TRUE(waitFor([&] { return window->lblStatus->text() == kStatus; }));

    // With a frequency of 2, two ticks stay silent and the third sends the page. Three more ticks
    // send the next one, so pages come every frequency + 1 ticks.
    window->pager().iPagerFrequency = 2;
    window->tmrSendTick();
    window->tmrSendTick();
    EXPECT_EQ(fromProgram({}, 200), "");
    window->tmrSendTick(); // the (iPagerFrequency + 1)-th tick
    // The page is 'f', the 12-hour time to the minute from kNow, a space, the current status text,
    // then CR.
    const QByteArray page = "f10:15am " + kStatus.toLatin1() + "\r";
    EXPECT_EQ(fromProgram(page), page);
    received.clear();
    for (int i = 0; i < 3; ++i)
        window->tmrSendTick();
    EXPECT_EQ(fromProgram(page), page);

    received.clear();
    // After btnSendPage, the test expects the very next tick to send the page rather than waiting
    // out the interval.
    window->toolClick("btnSendPage");
    window->tmrSendTick();
    EXPECT_EQ(fromProgram(page), page);

    received.clear();
    window->txtPageMessage->setText("Lane 2 dial 8.90");
    window->toolClick("btnSend");
    // A custom message goes out at once with no tick: 'f', a space, the text and CR, with no time.
    EXPECT_EQ(fromProgram("f Lane 2 dial 8.90\r"), "f Lane 2 dial 8.90\r");
    EXPECT_TRUE(boxes->calls().empty());

    // With the port closed the custom page says so and the automatic page is dropped.
    window->link().StopSerialComm();
    window->toolClick("btnSend");
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_EQ(boxes->calls()[0].prompt, "The serial port is not open");
    EXPECT_EQ(boxes->calls()[0].title, "Custom Message");
}

TEST_F(StationLinkTest, SerialRecordsReachTheRelayServerAfterTheirFanOut)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    loadWindow();

    // Apply with a host and port is expected to connect the relay without showing any box.
    frmProperties dialog(window->link());
    dialog.cboHost->setEditText("127.0.0.1");
    dialog.cboPort->setEditText(QString::number(server.serverPort()));
    dialog.apply();
    EXPECT_TRUE(boxes->calls().empty());
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> nubilo(server.nextPendingConnection());
    ASSERT_TRUE(waitFor([&] { return window->link().relayConnected(); }));

    // Nothing is on its way to the server while the fan-out runs.
    QList<qint64> pendingAtFanOutEnd;
    // The replacement handler still parses, so the log keeps filling, and it also samples how many
    // bytes the relay socket still holds unsent.
    window->link().setRecordHandler([&](const QString& record) {
        ParseWeatherRecord(state, record);
        pendingAtFanOutEnd << window->link().IPPort.bytesToWrite();
    });

    QByteArray got;
    for (const QByteArray& record : {kRecord, kRecord2}) {
        station(record);
        ASSERT_TRUE(waitFor([&] {
            got += nubilo->readAll();
            // Each station record must reach the server with CRLF appended, and the loop waits for
            // each record in turn.
            return got.endsWith(record + "\r\n");
        })) << got.toStdString();
    }
    EXPECT_EQ(got, kRecord + "\r\n" + kRecord2 + "\r\n");
    EXPECT_EQ(pendingAtFanOutEnd, QList<qint64>({0, 0}));
    // Forwarding to the relay must not stop the records from being logged locally.
    EXPECT_EQ(logLines().size(), 2);
}

TEST_F(StationLinkTest, RelayedRecordsTakeTheFanOutOnceAndAreNotSentOn)
{
    // The link is set to TCP/IP with no host or port stored, so loading opens no serial port.
    storeLink(kTcpIpPort);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    loadWindow();
    EXPECT_FALSE(window->link().portOpen());
    EXPECT_FALSE(window->link().relayConnected()); // no host and port: nothing to connect to

    frmProperties dialog(window->link());
    dialog.cboHost->setEditText("127.0.0.1");
    dialog.cboPort->setEditText(QString::number(server.serverPort()));
    // OK connects the relay just as Apply does.
    dialog.ok();
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> nubilo(server.nextPendingConnection());
    ASSERT_TRUE(waitFor([&] { return window->link().relayConnected(); }));

    QStringList parsed;
    window->link().setRecordHandler([&](const QString& record) {
        parsed << record;
        ParseWeatherRecord(state, record);
    });
    // Each record at the same time, as the station's are, however long the test took so far.
    const auto send = [&](const QByteArray& bytes) {
        setClockNow(kNow);
        nubilo->write(bytes);
        nubilo->flush();
    };

    // Whole.
    send(kRecord + "\r\n");
    ASSERT_TRUE(waitFor([&] { return logLines().size() == 1; }));
    EXPECT_EQ(window->lblStatus->text(), kStatus);

    // Split over two chunks: nothing until the line is complete.
    send(kRecord2.left(37));
    waitFor([] { return false; }, 150);
    EXPECT_EQ(logLines().size(), 1);
    send(kRecord2.mid(37) + "\r\n");
    ASSERT_TRUE(waitFor([&] { return logLines().size() == 2; }));
    EXPECT_EQ(window->lblStatus->text(), kStatus2);
    // AL is the last field, so reading 12 there shows the split record was joined back whole.
    EXPECT_EQ(state.reading.udtWeather.AL, 12);

    // Two in one chunk.
    send(kRecord + "\r\n" + kRecord2 + "\r\n");
    ASSERT_TRUE(waitFor([&] { return logLines().size() == 4; }));
    EXPECT_EQ(window->lblStatus->text(), kStatus2);

    // The handler gets each record without the CRLF the relay added, once per line and in the
    // order they were sent.
    EXPECT_EQ(parsed, QStringList({QString::fromLatin1(kRecord), QString::fromLatin1(kRecord2),
                                   QString::fromLatin1(kRecord), QString::fromLatin1(kRecord2)}));
    const QList<QByteArray> lines = logLines();
    EXPECT_EQ(lines[0], kLogLine);
    EXPECT_EQ(lines[2], kLogLine);

    // Not sent back to the server.
    waitFor([] { return false; }, 150);
    EXPECT_EQ(nubilo->bytesAvailable(), 0);
    EXPECT_TRUE(boxes->calls().empty());
}

TEST_F(StationLinkTest, ABurstOfRelayedRecordsIsTakenWholeAndInOrder)
{
    // A server that relays a backlog at once (the feeder was fast, or this instance was held up
    // behind a box) hands over far more records in one read than the framer keeps waiting.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // With host and port stored, loading alone is expected to connect.
    storeLink(kTcpIpPort, "127.0.0.1", QString::number(server.serverPort()));
    loadWindow();
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> nubilo(server.nextPendingConnection());
    ASSERT_TRUE(waitFor([&] { return window->link().relayConnected(); }));

    QList<int> seen;
    window->link().setRecordHandler([&](const QString& record) {
        ParseWeatherRecord(state, record);
        seen << state.reading.udtWeather.AA;
    });
    const int count = 5000;
    QByteArray burst;
    for (int i = 0; i < count; ++i)
        burst += QByteArray(kRecord).replace(" 1234 ", " " + QByteArray::number(i) + " ") + "\r\n";
    nubilo->write(burst);
    // Counting dropped records as well ends the wait either way, so a framer that drops records
    // fails on the checks below rather than running out the 20 s.
    ASSERT_TRUE(waitFor(
        [&] { return seen.size() + window->link().relayFramer().droppedRecords() >= count; },
        20000))
        << seen.size();
    QList<int> expected;
    for (int i = 0; i < count; ++i)
        expected << i;
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(window->link().relayFramer().droppedRecords(), 0);
}

TEST_F(StationLinkTest, ALinkOnTcpIpConnectsAtStartWhenHostAndPortAreSet)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    storeLink(kTcpIpPort, "127.0.0.1", QString::number(server.serverPort()));
    loadWindow();
    EXPECT_FALSE(window->link().portOpen());
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    ASSERT_TRUE(waitFor([&] { return window->link().relayConnected(); }));
    EXPECT_TRUE(boxes->calls().empty());
}

TEST_F(StationLinkTest, TheRelayClientSaysWhatFailedAndWhatToDo)
{
    storeLink(kTcpIpPort);
    loadWindow();
    // The advice expected in normal mode: what to do either with or without a relay server.
    const QString withAndWithout =
        "\nWith Nubilo: start it, then press Apply under Pluvex->Properties.\nWithout Nubilo: "
        "choose None as the host under Pluvex->Properties (Restore Defaults does that), then "
        "press OK.";
    const struct {
        const char* what;
        bool listening; // a server takes the connection, then drops it
        bool displayMode;
        QString error; // the client's code and the system's words for it
        QString advice;
    } cases[] = {
        {"nobody listens", false, false, "Error 111: Connection refused", withAndWithout},
        {"Nubilo ends", true, false, "Error 104: The remote host closed the connection",
         withAndWithout},
        {"Lumenfold's Nubilo is gone", false, true, "Error 111: Connection refused",
         " Lumenfold does not connect again by itself: close it and start it again."},
    };
    // A fresh recorder for each case, so that case's box count is exactly one.
    for (const auto& c : cases) {
        boxes.reset();
        boxes = std::make_unique<MsgBoxRecorder>(vbOK);
        state.switches.bDisplayMode = c.displayMode;
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(server.serverPort());
        if (!c.listening)
            server.close();
        // connectRelay returns true once a connection attempt starts. The failure shows up later
        // as a box.
        ASSERT_TRUE(window->link().connectRelay("127.0.0.1", port)) << c.what;
        if (c.listening) {
            ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); })) << c.what;
            // The connection is accepted and closed at once, so the client sees the remote host
            // close it.
            std::unique_ptr<QTcpSocket>(server.nextPendingConnection())->close();
        }
        ASSERT_TRUE(waitFor([&] { return !boxes->calls().empty(); })) << c.what;
        ASSERT_EQ(boxes->calls().size(), 1u) << c.what;
        const MsgBoxCall& box = boxes->calls()[0];
        EXPECT_EQ(box.title, "Network Connection") << c.what;
        EXPECT_EQ(box.icon(), vbCritical) << c.what;
        // The prompt is the error, a blank line, the failure sentence with host:port, then the
        // advice. In display mode the advice starts with a space and stays on the same line.
        EXPECT_EQ(box.prompt, c.error + "\n\nThe connection to Nubilo at 127.0.0.1:" + port
                                  + " failed." + c.advice)
            << box.prompt.toStdString();
        EXPECT_FALSE(window->link().relayConnected()) << c.what;
    }
    state.switches.bDisplayMode = false;
    // A port text that is not a whole number connects nothing.
    EXPECT_FALSE(window->link().connectRelay("127.0.0.1", "55x5"));
}

// The simulator as the station, as someone trying Cirrodyn without one would run it.
TEST(StationSimulator, DrivesCirrodynAndHearsItsPollsAndPages)
{
    CirrodynState state;
    QProcess sim;
    // The simulator sends three records at the given rate, and its first stdout line is the pty
    // device it opened.
    sim.start(testenv::buildPath("pluvex-sim"), {"--rate", "20", "--count", "3", "--linger", "30"});
    ASSERT_TRUE(sim.waitForStarted(testenv::kPatienceMs));
    ASSERT_TRUE(sim.waitForReadyRead(testenv::kPatienceMs));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith("/dev/pts/")) << device.toStdString();

    // The device is registered as port 1, so link 1 opens the simulator's terminal.
    SetRegistryValue(kDevicesKey, "1", device);
    storeLink(1);
    setClockSteps(kNow);
    QFile::remove(weatherLogPath(kNow.date()));
    MsgBoxRecorder boxes(vbOK);
    {
        frmMain window(state);
        ASSERT_TRUE(window.load());
        window.tmrSend.stop();
        window.tmrMain.stop();
        ASSERT_TRUE(waitFor([&] { return logLines().size() == 3; }));
        // Record 3 of the simulator's series.
        EXPECT_EQ(window.lblStatus->text(),
                  "ABP=29.94 Temp=75.5 RH=45 AA=1236 AH=5.8 GR=78 VP=0.4355 DP=52 ADR=0.9876 "
                  "DA=2347 PA=456 WD=290 WS=7 WG=10 AL=1023");
        // The tick's poll and the custom message should both reach the simulator, which reports
        // each one on stdout as a "received:" line.
        window.tmrMainTick();
        window.txtPageMessage->setText("hello");
        window.toolClick("btnSend");
        QByteArray heard;
        EXPECT_TRUE(waitFor([&] {
            heard += sim.readAllStandardOutput();
            return heard.contains("received: l\n") && heard.contains("received: f hello\n");
        })) << heard.toStdString();
    }
    sim.kill();
    sim.waitForFinished(testenv::kPatienceMs);
    setClockNow(QDateTime());
}

// A day's log replayed: broken lines are skipped, each line's time becomes a 24-hour time of
// today, and nothing is written before a program holds the line open.
TEST(StationSimulator, ReplaysADaysLog)
{
    CirrodynState state;
    const QString path = testenv::rootDir() + "/replay.csv";
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // The second line has only three values, so it is a broken line, and two records come from the
    // first and third lines.
    log.write(
        "\"06:38:29pm\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023\r\n"
        "\"06:38:30pm\",29.93,75.4\r\n"
        "\"12:05:01am\",30.01,-3.5,99.5,-120,0.4,12,0.0312,-10,1.0451,-1500,-80,0,0,3,12\r\n");
    log.close();

    // The simulator dates each record by its own clock: the day it started or a later one.
    const QDate firstDay = QDate::currentDate();
    QProcess sim;
    sim.start(testenv::buildPath("pluvex-sim"), {"--rate", "50", "--count", "2", "--replay", path});
    ASSERT_TRUE(sim.waitForStarted(testenv::kPatienceMs));
    ASSERT_TRUE(sim.waitForReadyRead(testenv::kPatienceMs));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    waitFor([] { return false; }, 200); // time enough for both records, had nobody waited

    SetRegistryValue(kDevicesKey, "1", device);
    setLink(state, 1);
    QStringList records;
    {
        PluvexLink link(state);
        link.setRecordHandler([&](const QString& record) { records << record; });
        ASSERT_TRUE(link.ApplySerialSettings());
        link.ResetReceiveState();
        EXPECT_TRUE(waitFor([&] { return records.size() == 2; }));
    }
    EXPECT_TRUE(sim.waitForFinished(testenv::kPatienceMs));
    // The link and the device entry are reset so that no later test finds the simulator's port.
    setLink(state, 0, 0, 0, 0, 0, 0);
    DeleteRegistryValue(kDevicesKey, "1");

    ASSERT_EQ(records.size(), 2);
    const QDate lastDay = QDate::currentDate();
    // 06:38:29pm becomes 18:38:29 and 12:05:01am becomes 00:05:01, as 24-hour times.
    const QString expected[] = {
        " 18:38:29 29.92 75.3 45 1234 5.8 78 0.4355 52 0.9876 2345 456 270 5 8 1023\r",
        " 00:05:01 30.01 -3.5 99.5 -120 0.4 12 0.0312 -10 1.0451 -1500 -80 0 0 3 12\r",
    };
    for (int i = 0; i < 2; ++i) {
        const QString record = records[i];
        // Either date is accepted, because the simulator's clock may pass midnight during the run.
        const bool dated = record == " " + firstDay.toString("MM/dd/yyyy") + expected[i]
                           || record == " " + lastDay.toString("MM/dd/yyyy") + expected[i];
        EXPECT_TRUE(dated) << record.toStdString();
    }
}

TEST(StationSimulator, AReplayFileThatCannotBeReadIsNamedAsSuch)
{
    const QString missing = testenv::rootDir() + "/no-such-log.csv";
    const QString empty = testenv::rootDir() + "/empty-log.csv";
    // Opening for writing creates a zero-length file, and the temporary QFile closes it.
    QFile(empty).open(QIODevice::WriteOnly);
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {missing, "pluvex-sim: cannot read " + missing + ": No such file or directory\n"},
        {empty, "pluvex-sim: no weather log lines in " + empty + "\n"},
    };
    for (const auto& c : cases) {
        QProcess sim;
        sim.start(testenv::buildPath("pluvex-sim"), {"--replay", c.path});
        ASSERT_TRUE(sim.waitForFinished(testenv::kPatienceMs));
        // A file that can't be used exits with code 1 and writes its message only to stderr, with
        // no device line on stdout.
        EXPECT_EQ(sim.exitCode(), 1);
        EXPECT_EQ(QString::fromLocal8Bit(sim.readAllStandardError()), c.message);
        EXPECT_TRUE(sim.readAllStandardOutput().isEmpty());
    }
}

} // namespace
