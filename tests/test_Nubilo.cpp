// Nubilo's relay, record display, connection list and log, with real sockets on 127.0.0.1.
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "server/Nubilo.h"
#include "server/RelayRecord.h"
#include "server/RelayServer.h"
#include "server/frmMain.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace nubilo;

namespace {

using testenv::kPatienceMs;

// Serves the event loop (deferred deletes left out) until `done` holds; false when the patience
// ran out first.
bool served(const std::function<bool()>& done)
{
    return linktest::waitFor(done, kPatienceMs);
}

// A record as Cirrodyn's client sends it: the record with its CR, then the line end CR LF.
QByteArray record(const QByteArray& values)
{
    return " 12/10/2026 10:15:30 " + values + "\r\r\n";
}
const QByteArray kFull =
    record("29.92 75.3 45.0 1234 5.8 78 0.4355 52 0.9876 2345 456 270 5 8 1023");
const QByteArray kOther =
    record("30.01 61.5 38.5 800 4.1 55 0.3012 41 1.0125 1500 300 90 12 18 640");

struct Client {
    QTcpSocket socket;
    // Closes with a reset, so the server knows at once that the client is gone (a plain close
    // looks like a client that only ended its sending side).
    void closeAtOnce()
    {
        const linger reset{1, 0};
        ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        socket.abort();
    }
    QByteArray received;
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
};

class NubiloRelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString failure;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0, &failure)) << failure.toStdString();
    }

    // Connects one client more and waits until the server has it in its list.
    Client& connectClient()
    {
        const auto before = server.connectionIds().size();
        clients.push_back(std::make_unique<Client>(server.serverPort()));
        EXPECT_TRUE(served([&] { return server.connectionIds().size() == before + 1; }));
        return *clients.back();
    }

    // Waits until every client in `to` holds `bytes` (and no more).
    bool arrives(std::initializer_list<Client*> to, const QByteArray& bytes)
    {
        (void)served([&] {
            for (Client* c : to)
                if (c->received.size() < bytes.size())
                    return false;
            return true;
        });
        for (Client* c : to)
            if (c->received != bytes)
                return false;
        return true;
    }

    RelayServer server;
    std::vector<std::unique_ptr<Client>> clients;
};

WeatherData parsed(const QByteArray& bytes)
{
    WeatherData reading;
    ParseRelayRecord(reading, bytes);
    return reading;
}

QString fieldText(const frmMain& window, const char* name)
{
    return window.valueField(QLatin1String(name))->text();
}

} // namespace

TEST(NubiloRecord, FieldTextsOfAFullRecordWithItsLineEnd)
{
    WeatherData reading;
    ASSERT_TRUE(ParseRelayRecord(reading, kFull));
    const std::vector<std::pair<QString, QString>> expected = {
        {"txtABP", "29.92"}, {"txtTEMP", "75.3"},  {"txtRH", "45"},   {"txtAH", "5.8"},
        {"txtGR", "78"},     {"txtAA", "1234"},    {"txtDA", "2345"}, {"txtVP", "0.4355"},
        {"txtPA", "456"},    {"txtADR", "0.9876"}, {"txtWD", "270"},  {"txtWS", "5"},
        {"txtWG", "8"},      {"txtAL", "1023"},    {"txtDP", "52"}};
    const auto texts = relayFieldTexts(reading);
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].field, expected[i].first);
        EXPECT_EQ(texts[i].text, expected[i].second) << texts[i].field.toStdString();
    }
}

TEST(NubiloRecord, ValueTooLargeStopsTheParseAndKeepsWhatCameBefore)
{
    WeatherData reading;
    reading.AA = 7;
    reading.GR = 9;
    EXPECT_FALSE(ParseRelayRecord(reading, record("29.92 75.3 45.0 9999999999 5.8 78")));
    EXPECT_FLOAT_EQ(reading.ABP, 29.92f);
    EXPECT_FLOAT_EQ(reading.RH, 45.0f);
    EXPECT_EQ(reading.AA, 7);
    EXPECT_EQ(reading.GR, 9);
}

TEST(NubiloStart, PortTextToPortNumber)
{
    const struct {
        const char* text;
        int port;
    } cases[] = {{"5555", 5555}, {" 6000 ", 6000}, {"6000.5", 6000}, {"6001.5", 6002},
                 {"1", 1},       {"65535", 65535}, {"0", -1},        {"65536", -1},
                 {"-80", -1},    {"None", -1},     {"abc", -1},      {"", -1}};
    for (const auto& c : cases) {
        const auto port = serverPortNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(port ? int(*port) : -1, c.port) << c.text;
    }
}

TEST(NubiloStart, MissingEmptyOrNonePortIsTheDefault)
{
    DeleteRegistryValue(kSerialPortKey, kServerPortValue);
    EXPECT_EQ(LoadServerPort(), "5555");
    // As Cirrodyn's display-only instance takes it: only "None" and empty mean the default.
    const struct {
        const char* stored;
        const char* port;
    } cases[] = {
        {"None", "5555"}, {"", "5555"}, {"  ", "5555"}, {"none", "none"}, {"6123", "6123"}};
    for (const auto& c : cases) {
        SetRegistryValue(kSerialPortKey, kServerPortValue, QString::fromLatin1(c.stored));
        EXPECT_EQ(LoadServerPort(), c.port) << '"' << c.stored << '"';
    }
}

namespace {
// A settings file that is no database, in a config folder of its own while this lives: the
// store puts the file aside and goes on empty.
class BrokenSettingsStore {
public:
    BrokenSettingsStore() : m_old(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        QDir().mkpath(m_dir.path() + "/Borvenn");
        QFile file(settingsStorePath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a settings store\n").repeated(50));
    }
    ~BrokenSettingsStore() { qputenv("XDG_CONFIG_HOME", m_old); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
} // namespace

TEST(NubiloStart, SettingsStorePutAsideIsToldOnceAndBeforeAFailedStart)
{
    SetRegistryValue(kSerialPortKey, kServerPortValue, "6123");
    takeSettingsStoreNotice();
    {
        MsgBoxRecorder boxes;
        showSettingsStoreNotice();
        EXPECT_TRUE(boxes.calls().empty()) << "a healthy store says nothing";
    }
    {
        BrokenSettingsStore broken;
        EXPECT_EQ(LoadServerPort(), "5555");
        MsgBoxRecorder boxes;
        showSettingsStoreNotice();
        showSettingsStoreNotice();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].title, "Borvenn Weather Server");
        EXPECT_EQ(boxes.calls()[0].icon(), vbExclamation);
        EXPECT_TRUE(boxes.calls()[0].prompt.contains("could not be read"))
            << boxes.calls()[0].prompt.toStdString();
    }
    {
        // Listening fails (on an address that is not this machine's): the notice comes first,
        // then why Nubilo cannot listen on the store's fallback port.
        BrokenSettingsStore broken;
        MsgBoxRecorder boxes;
        RelayServer server;
        EXPECT_FALSE(startNubilo(server, QHostAddress(QStringLiteral("192.0.2.1"))));
        ASSERT_EQ(boxes.calls().size(), 2u);
        EXPECT_TRUE(boxes.calls()[0].prompt.contains("could not be read"));
        EXPECT_EQ(boxes.calls()[1].icon(), vbCritical);
        EXPECT_TRUE(boxes.calls()[1].prompt.startsWith("Nubilo cannot listen on TCP port 5555"))
            << boxes.calls()[1].prompt.toStdString();
    }
}

TEST(NubiloStart, PortThatCannotBeListenedOnIsSaidInAMessage)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const QString busy = QString::number(holder.serverPort());

    for (const QString& text : {busy, QStringLiteral("abc")}) {
        SetRegistryValue(kSerialPortKey, kServerPortValue, text);
        MsgBoxRecorder boxes;
        RelayServer server;
        EXPECT_FALSE(startNubilo(server, QHostAddress::LocalHost)) << text.toStdString();
        EXPECT_FALSE(server.isListening());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].title, "Borvenn Weather Server");
        EXPECT_EQ(boxes.calls()[0].icon(), vbCritical);
        EXPECT_TRUE(boxes.calls()[0].prompt.contains(text))
            << boxes.calls()[0].prompt.toStdString();
        EXPECT_TRUE(boxes.calls()[0].prompt.startsWith("Nubilo cannot listen"));
    }

    // A free port starts without a box.
    holder.close();
    SetRegistryValue(kSerialPortKey, kServerPortValue, busy);
    MsgBoxRecorder boxes;
    RelayServer server;
    EXPECT_TRUE(startNubilo(server, QHostAddress::LocalHost));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(NubiloRelay, TwoFeedersAndADisplayEachRecordReachesTheOthersOnly)
{
    Client& a = connectClient();
    Client& b = connectClient();
    Client& c = connectClient();

    a.send(kFull);
    EXPECT_TRUE(arrives({&b, &c}, kFull));
    b.send(kOther);
    EXPECT_TRUE(arrives({&a}, kOther));
    EXPECT_TRUE(arrives({&c}, kFull + kOther));
    // A record of c's passes every echo the server might still send to a or b.
    c.send(kOther);
    EXPECT_TRUE(arrives({&a}, kOther + kOther)); // never its own record back
    EXPECT_TRUE(arrives({&b}, kFull + kOther));
    EXPECT_EQ(server.shownReading(), parsed(kOther));
}

TEST_F(NubiloRelay, RecordInThreePiecesArrivesWholeAndParsesOnce)
{
    Client& feeder = connectClient();
    Client& display = connectClient();
    const qint16 feederId = server.connectionIds().at(0);

    const QList<QByteArray> pieces = {kFull.left(20), kFull.mid(20, 40), kFull.mid(60)};
    for (int i = 0; i < 2; ++i) {
        feeder.send(pieces[i]);
        ASSERT_TRUE(served([&] { return server.pendingBytes(feederId) >= pieces[i].size(); }));
    }
    EXPECT_TRUE(display.received.isEmpty()); // nothing goes out before the record is whole
    EXPECT_FALSE(server.hasShownReading());

    feeder.send(pieces[2]);
    EXPECT_TRUE(arrives({&display}, kFull));
    EXPECT_EQ(server.shownReading(), parsed(kFull));
    EXPECT_EQ(server.statusText().count("Receiving weather data"), 1);
}

TEST_F(NubiloRelay, TwoRecordsInOneWriteBothArriveAndTheLastIsShown)
{
    Client& feeder = connectClient();
    Client& display = connectClient();
    frmMain window(server);

    feeder.send(kFull + kOther);
    EXPECT_TRUE(arrives({&display}, kFull + kOther));
    EXPECT_EQ(server.statusText().count("Receiving weather data"), 2);
    EXPECT_EQ(fieldText(window, "txtABP"), "30.01");
    EXPECT_EQ(fieldText(window, "txtAL"), "640"); // not lost in a run-on last token
}

TEST_F(NubiloRelay, LineEndsOtherThanCrCrLfFrameToo)
{
    Client& feeder = connectClient();
    Client& display = connectClient();
    // A bare CR ends its record once the next one begins; LF and CR LF end it at once.
    const QByteArray crOnly = " 1/1/2026 1:00 29.1 60 40 100 1 2 0.3 4 1 5 6 7 8 9 10\r";
    const QByteArray lfOnly = " 1/1/2026 1:00 29.2 60 40 100 1 2 0.3 4 1 5 6 7 8 9 11\n";
    const QByteArray crLf = " 1/1/2026 1:00 29.3 60 40 100 1 2 0.3 4 1 5 6 7 8 9 12\r\n";
    feeder.send(crOnly + lfOnly + crLf);
    EXPECT_TRUE(arrives({&display}, crOnly + lfOnly + crLf));
    EXPECT_EQ(server.statusText().count("Receiving weather data"), 3);
    EXPECT_EQ(server.shownReading().AL, 12);
}

TEST_F(NubiloRelay, RecordGoesOutAtItsCarriageReturnAndItsLineEndFollowsIt)
{
    Client& feeder = connectClient();
    Client& display = connectClient();
    // The record's own CR has come, the sender's line end not yet: nothing more is waited for.
    feeder.send(kFull.chopped(2));
    EXPECT_TRUE(arrives({&display}, kFull.chopped(2)));
    EXPECT_EQ(server.shownReading(), parsed(kFull));

    // The line end comes later and follows the record; a record that does not parse keeps its
    // line end too.
    const QByteArray tooLarge =
        record("31.5 80.5 50.5 9999999999 6.1 90 0.5 60 0.9 3000 500 180 7 9 999");
    feeder.send("\r\n" + tooLarge.chopped(2));
    feeder.send("\r\n" + kOther);
    EXPECT_TRUE(arrives({&display}, kFull + kOther));
    EXPECT_EQ(server.statusText().count("Receiving weather data"), 3);
    EXPECT_EQ(server.shownReading().AL, 640);
}

TEST_F(NubiloRelay, OneClientAloneIsShownAndForwardedToNobody)
{
    Client& alone = connectClient();
    alone.send(kFull);
    ASSERT_TRUE(served([&] { return server.hasShownReading(); }));
    // A later client's record passes anything the server might still send back to the first.
    Client& later = connectClient();
    later.send(kOther);
    EXPECT_TRUE(arrives({&alone}, kOther));
}

TEST_F(NubiloRelay, ValueFieldsShowTheLastRecordThatParsed)
{
    Client& feeder = connectClient();
    Client& display = connectClient();
    frmMain window(server);
    for (const char* name : {"txtABP", "txtAL", "txtDP"})
        EXPECT_TRUE(fieldText(window, name).isEmpty());

    // First record: a token that is no number shows 0 there.
    const QByteArray first =
        record("29.92 -- 45.0 1234 5.8 78 0.4355 52 0.9876 2345 456 270 5 8 1023");
    feeder.send(first);
    ASSERT_TRUE(arrives({&display}, first));
    EXPECT_EQ(fieldText(window, "txtTEMP"), "0");
    EXPECT_EQ(fieldText(window, "txtABP"), "29.92");

    // Too large for AA: not shown, not forwarded; the values before it are taken in the reading.
    const QByteArray tooLarge =
        record("31.5 80.5 50.5 9999999999 6.1 90 0.5 60 0.9 3000 500 180 7 9 999");
    feeder.send(tooLarge);
    ASSERT_TRUE(served([&] { return server.reading().RH == 50.5f; }));
    EXPECT_EQ(fieldText(window, "txtABP"), "29.92");
    EXPECT_EQ(fieldText(window, "txtAA"), "1234");

    // A plain word parses: every field keeps its value, and it is forwarded.
    feeder.send("hello\r\r\n");
    ASSERT_TRUE(arrives({&display}, first + "hello\r\r\n"));
    EXPECT_EQ(fieldText(window, "txtABP"), "31.5"); // shown now, with the next record that parsed
    EXPECT_EQ(fieldText(window, "txtRH"), "50.5");
    EXPECT_EQ(fieldText(window, "txtAA"), "1234");
    EXPECT_EQ(fieldText(window, "txtAL"), "1023");
}

TEST_F(NubiloRelay, LongValuesShowWholeFromTheirStart)
{
    Client& feeder = connectClient();
    Client& display = connectClient();
    frmMain window(server);
    window.show();
    const QByteArray longValues = record("29.92125 -12.34567 45.12345 -1234 5.812345 78 0.4355123 "
                                         "-52 0.9876543 -12345 -456 270 5 8 1023");
    feeder.send(longValues);
    ASSERT_TRUE(arrives({&display}, longValues));
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
        {"txtABP", "29.92125"}, {"txtTEMP", "-12.34567"}, {"txtRH", "45.12345"},
        {"txtAH", "5.812345"},  {"txtAA", "-1234"},       {"txtDA", "-12345"},
        {"txtPA", "-456"},
    };
    for (const auto& c : cases) {
        const QLineEdit* edit = window.valueField(QLatin1String(c.field));
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(edit->text().endsWith(QLatin1String(c.text)));
    }
    for (const RelayFieldText& field : relayFieldTexts(server.shownReading())) {
        const QLineEdit* edit = window.valueField(field.field);
        SCOPED_TRACE(field.field.toStdString());
        EXPECT_EQ(edit->text(), field.text);
        EXPECT_EQ(edit->cursorPosition(), 0); // scrolled to the start, not the tail
        // Frame and margins of the line edit on both sides: 8 pixels.
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()) + 8, edit->width());
    }
}

TEST_F(NubiloRelay, ConnectionClosedInTheMiddleOfTheList)
{
    Client& a = connectClient();
    connectClient();
    Client& c = connectClient();
    Client& d = connectClient();
    ASSERT_EQ(server.connectionIds(), (QList<qint16>{1, 2, 3, 4}));

    clients[1]->closeAtOnce();
    ASSERT_TRUE(served([&] { return server.connectionIds().size() == 3; }));
    EXPECT_EQ(server.connectionIds(), (QList<qint16>{1, 4, 3})); // the last one took its place
    EXPECT_TRUE(server.statusText().startsWith("Disconnected "));
    EXPECT_TRUE(server.statusText().section("\r\n", 0, 0).endsWith(" from 2"));

    a.send(kFull);
    EXPECT_TRUE(arrives({&c, &d}, kFull));
}

TEST_F(NubiloRelay, OnlyConnectionClosingEmptiesTheListAndTheNextGetsIndexZero)
{
    connectClient();
    clients[0]->closeAtOnce();
    ASSERT_TRUE(served([&] { return server.iConnectionUpper() == -1; }));
    Client& next = connectClient();
    EXPECT_EQ(server.iConnectionUpper(), 0);
    EXPECT_EQ(server.connectionIds().at(0), 1); // the free id is taken again
    Client& other = connectClient();
    next.send(kFull);
    EXPECT_TRUE(arrives({&other}, kFull));
}

// The log after a connection, disconnection or error line: that line first, then the newest
// lines of the log before it, as many whole lines as fit in 1000 characters.
void expectNewLineKeptAndOldestCut(const QString& before, const QString& now)
{
    const QString line = now.section("\r\n", 0, 0) + "\r\n";
    const QString kept = now.mid(line.size());
    EXPECT_LE(now.size(), 1000);
    EXPECT_TRUE(before.startsWith(kept)) << "only the oldest lines go";
    EXPECT_TRUE(kept.isEmpty() || kept.endsWith("\r\n")) << "whole lines go";
    if (kept.size() < before.size()) {
        const qsizetype nextEnd = before.indexOf("\r\n", kept.size()) + 2;
        EXPECT_GT(line.size() + nextEnd, 1000) << "no more lines go than must";
    }
}

TEST_F(NubiloRelay, LogLinesNewestFirstAndTheThousandCharacterRule)
{
    frmMain window(server);
    const auto shown = [&] {
        return window.txtStatus()->toPlainText()
               == QString(server.statusText()).replace("\r\n", "\n");
    };
    Client& feeder = connectClient();
    const QString connected = "Connected with 127.0.0.1\r\n";
    EXPECT_EQ(server.statusText(), connected);
    EXPECT_EQ(window.txtStatus()->toPlainText(), "Connected with 127.0.0.1\n");

    // Connect-and-close churn: why a client came or went stays in view and the oldest lines make
    // room for it, so the log stays within its bound and is never emptied by these lines.
    int cuts = 0;
    while (cuts < 20) {
        SCOPED_TRACE(clients.size());
        const QString before = server.statusText();
        connectClient();
        const QString now = server.statusText();
        ASSERT_TRUE(now.startsWith(connected));
        expectNewLineKeptAndOldestCut(before, now);
        ASSERT_TRUE(shown());
        cuts += now.size() < before.size() + connected.size();
    }
    const quint64 emptied = server.statusEmptied();
    while (clients.size() > 1) {
        const QString before = server.statusText();
        const QList<qint16> ids = server.connectionIds();
        clients.back()->closeAtOnce();
        clients.pop_back();
        ASSERT_TRUE(served([&] { return server.connectionIds().size() == ids.size() - 1; }));
        const qint16 gone = *std::find_if(ids.begin(), ids.end(), [&](qint16 id) {
            return !server.connectionIds().contains(id);
        });
        const QString now = server.statusText();
        SCOPED_TRACE(gone);
        ASSERT_TRUE(now.startsWith("Disconnected "));
        EXPECT_TRUE(now.section("\r\n", 0, 0).endsWith(" from " + QString::number(gone)));
        expectNewLineKeptAndOldestCut(before, now);
        ASSERT_TRUE(shown());
    }
    {
        const QString before = server.statusText();
        server.onServerError(7, "Send failed");
        EXPECT_TRUE(server.statusText().startsWith("Error 7Send failed\r\n"));
        expectNewLineKeptAndOldestCut(before, server.statusText());
        EXPECT_TRUE(shown());
    }
    EXPECT_EQ(server.statusEmptied(), emptied);
    // The window keeps no history of the lines that came and went.
    EXPECT_EQ(window.txtStatus()->document()->availableUndoSteps(), 0);

    // A received-data line that makes the log longer than 1000 characters empties it, itself too.
    const QRegularExpression receiving(
        R"(^Receiving weather data from 127\.0\.0\.1 \[[^\]\r\n]+\]\r\n)");
    int emptiedByRecords = 0;
    for (int i = 0; i < 60 && emptiedByRecords < 2; ++i) {
        const QString before = server.statusText();
        feeder.send(kFull);
        ASSERT_TRUE(served([&] { return server.statusText() != before; }));
        ASSERT_TRUE(shown());
        const QString now = server.statusText();
        if (now.isEmpty()) {
            ++emptiedByRecords;
            EXPECT_GT(before.size() + 42, 1000); // the line just written went too
        } else {
            EXPECT_LE(now.size(), 1000);
            EXPECT_TRUE(now.endsWith(before));
            EXPECT_TRUE(receiving.match(now).hasMatch()) << now.left(80).toStdString();
        }
    }
    EXPECT_EQ(emptiedByRecords, 2);

    // Lines after an emptied log start it afresh, whatever their kind.
    connectClient();
    EXPECT_TRUE(server.statusText().startsWith(connected));
    EXPECT_TRUE(shown());
}

// Open file handles of this process.
int openHandles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST_F(NubiloRelay, ClosedConnectionsReleaseTheirHandles)
{
    Client& feeder = connectClient();
    const int before = openHandles();
    constexpr int kClients = 100;
    std::vector<int> fds;
    for (int i = 0; i < kClients; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server.serverPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        fds.push_back(fd);
    }
    ASSERT_TRUE(served([&] { return server.connectionIds().size() == kClients + 1; }));
    for (const int fd : fds)
        ::close(fd);
    // No deferred delete runs in these waits: the handles go with the connections. A closed
    // client looks like one that only ended its sending side, so a few stay receivers until a
    // record finds them gone; the rest go at once.
    ASSERT_TRUE(
        served([&] { return server.connectionIds().size() <= 1 + RelayServer::kMaxReceiveOnly; }));
    ASSERT_TRUE(served([&] {
        feeder.send(kFull);
        return server.connectionIds().size() == 1;
    }));
    EXPECT_LE(openHandles(), before);
}

TEST_F(NubiloRelay, ClientThatEndsOnlyItsSendingSideStillReceivesUntilItCloses)
{
    const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(reader, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(served([&] { return server.connectionIds().size() == 1; }));
    const qint16 readerId = server.connectionIds().at(0);
    Client& feeder = connectClient();

    // It sends its record and ends its sending side, as `nc -N` does at the end of its input.
    ASSERT_EQ(::send(reader, kFull.constData(), size_t(kFull.size()), 0), kFull.size());
    ASSERT_EQ(::shutdown(reader, SHUT_WR), 0);
    ASSERT_TRUE(served([&] { return server.receiveOnly(readerId); }));
    EXPECT_TRUE(server.connectionIds().contains(readerId));
    ASSERT_TRUE(arrives({&feeder}, kFull));

    feeder.send(kOther);
    QByteArray got;
    (void)served([&] {
        char buffer[512];
        const ssize_t n = ::recv(reader, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            got.append(buffer, n);
        return got.size() >= kOther.size();
    });
    EXPECT_EQ(got, kOther);

    // Closed for good: a record or two later it leaves the list.
    ::close(reader);
    ASSERT_TRUE(served([&] {
        feeder.send(kFull);
        return !server.connectionIds().contains(readerId);
    }));
    EXPECT_TRUE(server.statusText().contains("Disconnected Connection closed from "
                                             + QString::number(readerId)));
}

TEST_F(NubiloRelay, OverlongRecordIsDroppedUpToItsLineEnd)
{
    Client& feeder = connectClient();
    Client& display = connectClient();
    const qint16 feederId = server.connectionIds().at(0);

    // 3000 bytes on one line whose tail would read as a record of its own.
    QByteArray overlong(2000, 'x');
    overlong += " 12/10/2026 10:15:30 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\r\r\n";
    feeder.send(overlong);
    ASSERT_TRUE(served([&] { return server.pendingBytes(feederId) == 0; }));
    feeder.send(kFull);
    EXPECT_TRUE(arrives({&display}, kFull));
    EXPECT_EQ(server.shownReading(), parsed(kFull));
    EXPECT_EQ(server.statusText().count("Receiving weather data"), 1);
}

TEST_F(NubiloRelay, GarbageFloodAndAClientThatNeverReadsLeaveTheOthersServed)
{
    Client& garbage = connectClient();
    Client& feeder = connectClient();
    Client& display = connectClient();
    const qint16 garbageId = server.connectionIds().at(0);

    // A client that never reads, with a small receive window so its backlog shows soon.
    const int stuck = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(stuck, 0);
    const int small = 4096;
    ::setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(stuck, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(served([&] { return server.connectionIds().size() == 4; }));
    const qint16 stuckId = server.connectionIds().at(3);

    const QString dropLine =
        QStringLiteral("Disconnected (client not reading: more than 1 MiB unsent) from %1")
            .arg(stuckId);
    bool dropLogged = false; // later records may empty the log again: watch it as it changes
    QObject::connect(&server, &RelayServer::statusChanged, &server,
                     [&] { dropLogged = dropLogged || server.statusText().startsWith(dropLine); });

    // What the server holds for the garbage sender and for the one that never reads, watched
    // at every wait.
    qint64 maxPending = 0, maxUnsent = 0;
    const auto watch = [&] {
        maxPending = std::max(maxPending, server.pendingBytes(garbageId));
        maxUnsent = std::max(maxUnsent, server.unsentBytes(stuckId));
    };
    const QByteArray bulk = kFull.repeated(4000); // about 360 KB of records
    QByteArray expected;
    const auto relayBulk = [&] {
        feeder.send(bulk);
        expected += bulk;
        return served([&] {
                   watch();
                   return display.received.size() >= expected.size();
               })
               && display.received == expected;
    };

    // 50 MB of garbage without a line end, records from the feeder after every 5 MB.
    const QByteArray block(1024 * 1024, 'G');
    for (int mb = 1; mb <= 50; ++mb) {
        garbage.socket.write(block);
        ASSERT_TRUE(served([&] {
            watch();
            return garbage.socket.bytesToWrite() < 256 * 1024;
        }));
        if (mb % 5 == 0) {
            ASSERT_TRUE(relayBulk()) << "after " << mb << " MB";
        }
    }
    // However much the system buffers for the one that never reads, its backlog at the server
    // passes 1 MiB as records go on: then it is let go.
    for (int round = 0; round < 100 && server.connectionIds().contains(stuckId); ++round) {
        ASSERT_TRUE(relayBulk()) << "round " << round;
    }

    // What the server held for the garbage sender stayed within a record and one read.
    EXPECT_LE(maxPending, RelayServer::kMaxRecord + 64 * 1024);
    // The one that never reads was let go once its backlog passed 1 MiB, and was logged.
    EXPECT_FALSE(server.connectionIds().contains(stuckId));
    EXPECT_LE(maxUnsent, RelayServer::kMaxUnsent);
    EXPECT_TRUE(dropLogged);
    EXPECT_EQ(server.shownReading(), parsed(kFull));
    ::close(stuck);
}

TEST_F(NubiloRelay, ReceiverThatVanishesMidStreamLeavesTheOthersServed)
{
    Client& feeder = connectClient();
    Client& stays = connectClient();
    connectClient();
    const QByteArray burst = kFull.repeated(2000);

    feeder.send(burst);
    ASSERT_TRUE(arrives({&stays}, burst));
    // The second receiver goes away with a reset while records are still coming.
    const int fd = int(clients[2]->socket.socketDescriptor());
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    QByteArray expected = burst;
    for (int i = 0; i < 5; ++i) {
        feeder.send(burst);
        expected += burst;
        if (i == 1)
            clients[2]->socket.abort();
    }
    EXPECT_TRUE(arrives({&stays}, expected));
    ASSERT_TRUE(served([&] { return server.connectionIds().size() == 2; }));
    EXPECT_FALSE(server.errorLook()); // a client that leaves is a disconnection, not a server error
}

TEST_F(NubiloRelay, ServerErrorIsLoggedInBoldRedAndListeningGoesOn)
{
    frmMain window(server);
    Client& a = connectClient();
    const QString before = server.statusText();

    server.onServerError(7, "Send failed");
    EXPECT_EQ(server.statusText(), "Error 7Send failed\r\n" + before);
    EXPECT_TRUE(window.txtStatus()->font().bold());
    EXPECT_EQ(window.txtStatus()->palette().color(QPalette::Base), QColor(255, 0, 0));

    // Listening and the list go on; the look stays, also when the log is emptied.
    Client& b = connectClient();
    QByteArray sent;
    while (!server.statusText().isEmpty()) {
        const QString log = server.statusText();
        a.send(kFull);
        sent += kFull;
        ASSERT_TRUE(served([&] { return server.statusText() != log; }));
    }
    EXPECT_TRUE(arrives({&b}, sent));
    EXPECT_TRUE(server.errorLook());
    EXPECT_TRUE(window.txtStatus()->font().bold());
    EXPECT_EQ(window.txtStatus()->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST(NubiloWindow, CaptionFieldsLabelsAndLayout)
{
    RelayServer server;
    frmMain window(server);
    EXPECT_EQ(window.windowTitle(), "Borvenn Weather Server");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // 9456 x 5028 twips, wider by what the value fields need beyond 1575 twips for the widest
    // value.
    const int extra = window.valueField("txtABP")->width() - 105;
    EXPECT_GE(extra, 0);
    EXPECT_EQ(window.size(), QSize(630 + 3 * extra, 335));
    const struct {
        const char* label;
        const char* caption;
        const char* tip;
    } cells[] = {{"lblABP", "ABP:", "Absolute Barometric Pressure"},
                 {"lblAA", "AA:", "Adjusted Altitude"},
                 {"lblWD", "WD:", "Wind Direction"},
                 {"lblTEMP", "TEMP:", "Temperature"},
                 {"lblDA", "DA:", "Density Altitude"},
                 {"lblWS", "WS:", "Wind Speed"},
                 {"lblRH", "RH:", "Relative Humidity"},
                 {"lblVP", "VP:", "Vapor Pressure"},
                 {"lblWG", "WG:", "Wind Gust"},
                 {"lblAH", "AH:", "Absolute Humidity"},
                 {"lblPA", "PA:", "Pressure Altitude"},
                 {"lblAL", "AL:", "Ambient Light"},
                 {"lblGR", "GR:", "Grains per lb"},
                 {"lblADR", "ADR:", "Air Density Ratio"},
                 {"lblDP", "DP:", "Dew Point"}};
    for (const auto& cell : cells) {
        const auto* label = window.findChild<QLabel*>(cell.label);
        ASSERT_NE(label, nullptr) << cell.label;
        EXPECT_EQ(label->text(), cell.caption);
        EXPECT_EQ(label->toolTip(), cell.tip);
        const QString field = QString::fromLatin1(cell.label).replace(0, 3, "txt");
        const QLineEdit* edit = window.valueField(field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        EXPECT_EQ(label->geometry().top(), edit->geometry().top() + 2); // 30 twips lower
        EXPECT_LT(label->geometry().right(), edit->geometry().left());
    }
    EXPECT_EQ(window.valueField("txtABP")->geometry().topLeft(), QPoint(104, 2));
    EXPECT_EQ(window.valueField("txtDP")->geometry().topLeft(), QPoint(520 + 2 * extra, 194));
    EXPECT_EQ(window.valueField("txtDP")->width(), 105 + extra);
    EXPECT_EQ(window.txtStatus()->geometry(), QRect(4, 244, 625 + 3 * extra, 85));

    // It opens minimised; restored, it stands centred on the screen.
    window.showAtStart();
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the frame's few pixels: the frame is not known before the window is shown.
    EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 8);
}
