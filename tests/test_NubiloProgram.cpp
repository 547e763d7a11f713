// The built nubilo program: one instance per user, the port from the settings store, bounded
// memory under a garbage flood and a client that never reads.
#include "platform/Registry.h"
#include "server/Nubilo.h"
#include "support/LinkTestSupport.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

using testenv::kPatienceMs;

// The sample record as Cirrodyn relays it, with CR LF behind it.
const QByteArray kRecord = QByteArray(testenv::kSampleRecord) + "\r\n";

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Under AddressSanitizer (tools/run-sanitized-tests.sh) freed blocks wait in a quarantine of up
// to 256 MB to catch a use after free, and with detect_stack_use_after_return the frames of each
// function live in a heap of their own; a test that measures what nubilo keeps resident turns
// both off for its nubilo, or it measures them (some 470 MB and 9 MB after the flood). A nubilo
// built without the sanitizer reads no such option.
enum class SanitizerHeaps { Kept, Off };

// A nubilo of this test's user: its settings store and runtime folder.
std::unique_ptr<QProcess> runNubilo(SanitizerHeaps heaps = SanitizerHeaps::Kept)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", testenv::configDir());
    env.insert("XDG_RUNTIME_DIR", testenv::rootDir());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (heaps == SanitizerHeaps::Off)
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS")
                                       + ":quarantine_size_mb=0:detect_stack_use_after_return=0");
    process->setProcessEnvironment(env);
    process->start(testenv::buildPath("nubilo"), {});
    process->waitForStarted(kPatienceMs);
    return process;
}

void stop(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kPatienceMs);
    }
}

bool connectTo(QTcpSocket& socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(kPatienceMs);
}

// Waits until the program accepts connections on the port.
bool listening(QProcess& process, quint16 port)
{
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < kPatienceMs && process.state() == QProcess::Running) {
        QTcpSocket probe;
        if (connectTo(probe, port))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Sends the bytes whole, however slowly the program takes them.
bool sendAll(QTcpSocket& socket, const QByteArray& bytes)
{
    socket.write(bytes);
    return linktest::waitFor([&] { return socket.bytesToWrite() == 0; }, kPatienceMs);
}

// Sends the bytes from one client and gives what another received meanwhile, as many bytes as
// were sent or fewer when the patience ran out. Both ends are served while the relay runs: a
// sender left with unsent bytes while the test waits for the receiver would never finish.
QByteArray relayed(QTcpSocket& from, const QByteArray& bytes, QTcpSocket& to)
{
    QByteArray got;
    from.write(bytes);
    (void)linktest::waitFor(
        [&] {
            got += to.readAll();
            return got.size() >= bytes.size();
        },
        kPatienceMs);
    return got;
}

// What the program says on stderr up to its first line end (its box then waits for a person).
QByteArray firstErrorLine(QProcess& process)
{
    QByteArray said;
    QElapsedTimer since;
    since.start();
    while (!said.contains('\n') && since.elapsed() < kPatienceMs
           && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        said += process.readAllStandardError();
    }
    return said;
}

// The first line the program says on stderr that starts with `start`; empty when none comes.
QByteArray lineSaid(QProcess& process, const QByteArray& start)
{
    QByteArray said;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < kPatienceMs) {
        for (const QByteArray& line : said.split('\n'))
            if (line.startsWith(start) && said.contains(line + '\n'))
                return line;
        if (process.state() != QProcess::Running)
            break;
        process.waitForReadyRead(100);
        said += process.readAllStandardError();
    }
    return {};
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

TEST(NubiloProgram, SecondInstanceEndsAtOnceAndTheFirstGoesOnServing)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    SetRegistryValue(nubilo::kSerialPortKey, nubilo::kServerPortValue, QString::number(port));

    auto first = runNubilo();
    ASSERT_TRUE(listening(*first, port));
    // It opens minimised: the port it serves is said where a user without a task bar sees it.
    EXPECT_EQ(firstErrorLine(*first),
              QStringLiteral("Nubilo is listening on TCP port %1.\n").arg(port).toUtf8());

    auto second = runNubilo();
    ASSERT_TRUE(second->waitForFinished(kPatienceMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().isEmpty());

    ASSERT_EQ(first->state(), QProcess::Running);
    QTcpSocket feeder, display;
    ASSERT_TRUE(connectTo(feeder, port));
    ASSERT_TRUE(connectTo(display, port));
    // A record from the display that reaches the feeder shows both are in the server's list.
    ASSERT_EQ(relayed(display, kRecord, feeder), kRecord);
    EXPECT_EQ(relayed(feeder, kRecord, display), kRecord);

    stop(*first);
    // With the first one gone, a new one starts and listens again.
    auto third = runNubilo();
    EXPECT_TRUE(listening(*third, port));
    stop(*third);
}

TEST(NubiloProgram, PortInUseEndsWithAMessage)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    SetRegistryValue(nubilo::kSerialPortKey, nubilo::kServerPortValue,
                     QString::number(holder.serverPort()));

    auto process = runNubilo();
    const QByteArray said = firstErrorLine(*process);
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("Nubilo cannot listen on TCP port %1").arg(holder.serverPort()).toUtf8()))
        << said.constData();
    // The message box waits for a person; nobody answers it here.
    stop(*process);
}

TEST(NubiloProgram, SettingsStoreThatCannotBeUsedIsSaid)
{
    const struct {
        const char* what;
        bool folder; // a folder at the store's place, else a file that is no store
        const char* said;
    } cases[] = {
        {"not a settings store", false, " could not be read."},
        {"a folder at its place", true, " could not be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(QFileInfo(settingsStorePath()).absolutePath());
        // A new file, not this process's open store written over: its journal would stay beside it.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(settingsStorePath() + QLatin1String(suffix));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(settingsStorePath()));
        } else {
            QFile store(settingsStorePath());
            ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
            store.write(QByteArray("not a settings store\n").repeated(50));
        }
        // Either way the port falls back to 5555; held here on loopback, so that Nubilo does not
        // take a fixed port during the test.
        QTcpServer holder;
        (void)holder.listen(QHostAddress::LocalHost, 5555);

        auto process = runNubilo();
        const QByteArray said = lineSaid(*process, "The settings file ");
        EXPECT_TRUE(said.contains(c.said)) << said.constData();
        // Its box waits for a person; nobody answers it here.
        stop(*process);
        if (c.folder) {
            EXPECT_TRUE(QFileInfo(settingsStorePath()).isDir()) << "left as it was";
            QDir(settingsStorePath()).removeRecursively();
        }
    }
}

TEST(NubiloProgram, GarbageAndAClientThatNeverReadsKeepMemoryBounded)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    SetRegistryValue(nubilo::kSerialPortKey, nubilo::kServerPortValue, QString::number(port));
    auto nubilo = runNubilo(SanitizerHeaps::Off);
    ASSERT_TRUE(listening(*nubilo, port));

    QTcpSocket garbage, feeder, display;
    ASSERT_TRUE(connectTo(garbage, port));
    ASSERT_TRUE(connectTo(feeder, port));
    ASSERT_TRUE(connectTo(display, port));
    const int stuck = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(stuck, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(stuck, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // A record from the feeder that reaches the display shows the server has taken its clients.
    ASSERT_EQ(relayed(feeder, kRecord, display), kRecord);
    const qint64 startKiB = residentKiB(nubilo->processId());
    ASSERT_GT(startKiB, 0);

    // 50 MB of garbage without a line end.
    const QByteArray block(1024 * 1024, 'G');
    for (int mb = 0; mb < 50; ++mb)
        ASSERT_TRUE(sendAll(garbage, block)) << mb << " MB sent";
    // 20 MB of records, which the one that never reads cannot take.
    const QByteArray bulk = kRecord.repeated(10000);
    qint64 sent = 0;
    for (int round = 0; round < 24; ++round) {
        sent += bulk.size();
        ASSERT_EQ(relayed(feeder, bulk, display), bulk) << "round " << round;
    }
    const qint64 endKiB = residentKiB(nubilo->processId());
    EXPECT_LT(endKiB - startKiB, 8 * 1024) << "from " << startKiB << " KiB to " << endKiB << " KiB";
    std::printf("nubilo resident memory: %lld KiB before, %lld KiB after 50 MB garbage and %lld MB "
                "relayed\n",
                static_cast<long long>(startKiB), static_cast<long long>(endKiB),
                static_cast<long long>(sent >> 20));

    // The one that never read has been let go: what it holds ends in a close or a reset.
    timeval wait{kPatienceMs / 1000, 0};
    ::setsockopt(stuck, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    static char buffer[65536];
    ssize_t n = 0;
    int error = 0;
    do {
        n = ::recv(stuck, buffer, sizeof buffer, 0);
        error = errno;
    } while (n > 0);
    EXPECT_TRUE(n == 0 || error == ECONNRESET) << "recv " << n << " errno " << error;
    ::close(stuck);
    stop(*nubilo);
}
