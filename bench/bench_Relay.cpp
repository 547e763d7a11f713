// Nubilo's relay on loopback: records per second from one feeder to each of ten receivers, and
// the memory that 100 connected clients cost (counter "heap_growth_KiB": the heap they take,
// which what ran before does not move as it moves the resident size). The server runs in a
// thread of its own; the clients are plain sockets driven by one poll loop here.
#include "server/RelayServer.h"

#include "support/SampleReading.h"

#include <QThread>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

// The sample record as Cirrodyn relays it, with CR LF behind it.
const QByteArray kRecord = QByteArray(testenv::kSampleRecord) + "\r\n";

// The relay server, listening on a free loopback port in its own thread.
class ServerThread {
public:
    ServerThread()
    {
        m_server = new nubilo::RelayServer;
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    qsizetype connections()
    {
        qsizetype count = 0;
        QMetaObject::invokeMethod(
            m_server, [&] { count = m_server->connectionIds().size(); },
            Qt::BlockingQueuedConnection);
        return count;
    }
    void waitForConnections(qsizetype count)
    {
        while (connections() < count)
            QThread::msleep(1);
    }

private:
    QThread m_thread;
    nubilo::RelayServer* m_server = nullptr;
    quint16 m_port = 0;
};

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Connects count clients; false, said as the bench's error, when one could not connect.
bool connectAll(benchmark::State& state, quint16 port, int count, std::vector<int>& clients)
{
    for (int i = 0; i < count; ++i)
        clients.push_back(connectTo(port));
    if (std::find(clients.begin(), clients.end(), -1) == clients.end())
        return true;
    state.SkipWithError("a client could not connect");
    return false;
}

void closeAll(const std::vector<int>& clients)
{
    for (const int fd : clients)
        if (fd >= 0)
            ::close(fd);
}

// The heap in use, in all threads' arenas.
double heapKiB()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / 1024;
}

// Writes `bytes` to the feeder while reading every receiver, until each has `bytes` back.
bool relayRound(int feeder, const std::vector<int>& receivers, const QByteArray& bytes)
{
    std::vector<pollfd> fds;
    fds.push_back({feeder, POLLOUT, 0});
    for (const int fd : receivers)
        fds.push_back({fd, POLLIN, 0});
    std::vector<qint64> got(receivers.size(), 0);
    qint64 written = 0;
    static char buffer[256 * 1024];
    size_t done = 0;
    while (done < receivers.size()) {
        fds[0].events = written < bytes.size() ? POLLOUT : 0;
        if (::poll(fds.data(), fds.size(), 5000) <= 0)
            return false;
        if (fds[0].revents & POLLOUT) {
            const ssize_t n =
                ::send(feeder, bytes.constData() + written, bytes.size() - written, 0);
            if (n > 0)
                written += n;
        }
        for (size_t i = 0; i < receivers.size(); ++i) {
            if (!(fds[i + 1].revents & POLLIN))
                continue;
            const ssize_t n = ::recv(receivers[i], buffer, sizeof buffer, 0);
            if (n <= 0)
                return false; // dropped or closed: the relay failed this receiver
            got[i] += n;
            if (got[i] == bytes.size())
                ++done;
        }
    }
    return true;
}

void BM_RelayOneFeederToTenReceivers(benchmark::State& state)
{
    ServerThread server;
    std::vector<int> feeder;
    std::vector<int> receivers;
    // The loop below runs no round once a client could not connect.
    if (connectAll(state, server.port(), 1, feeder)
        && connectAll(state, server.port(), 10, receivers))
        server.waitForConnections(11);

    const int recordsPerRound = int(state.range(0));
    const QByteArray round = kRecord.repeated(recordsPerRound);
    for (auto _ : state) {
        if (!relayRound(feeder.front(), receivers, round)) {
            state.SkipWithError("a receiver did not get every record");
            break;
        }
    }
    closeAll(feeder);
    closeAll(receivers);
    if (state.error_occurred())
        return;
    // Every receiver gets every record: items per second is the rate to each one.
    state.SetItemsProcessed(state.iterations() * recordsPerRound);
    state.counters["records_per_s_to_each"] = benchmark::Counter(
        double(state.iterations() * recordsPerRound), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * round.size() * qint64(receivers.size()));
}
BENCHMARK(BM_RelayOneFeederToTenReceivers)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_MemoryOfHundredClients(benchmark::State& state)
{
    for (auto _ : state) {
        ServerThread server;
        server.waitForConnections(0);
        const double before = heapKiB();
        std::vector<int> clients;
        if (!connectAll(state, server.port(), 100, clients)) {
            closeAll(clients);
            break;
        }
        server.waitForConnections(100);
        // Every client feeds one record, which reaches the 99 others.
        for (const int fd : clients)
            ::send(fd, kRecord.constData(), kRecord.size(), 0);
        static char buffer[64 * 1024];
        int complete = 0;
        for (const int fd : clients) {
            qint64 got = 0;
            while (got < 99 * kRecord.size()) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 5000) <= 0)
                    break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                got += n;
            }
            complete += got == 99 * kRecord.size();
        }
        const double after = heapKiB();
        closeAll(clients);
        if (complete != 100) {
            state.SkipWithError("a client did not get every record");
            break;
        }
        state.counters["heap_growth_KiB"] = after - before;
    }
}
BENCHMARK(BM_MemoryOfHundredClients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
