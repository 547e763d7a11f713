// Nubilo under connection churn: the relay server and its window in this thread, clients as
// plain sockets in a thread of their own. Measures the server thread's CPU time per
// connect-and-close cycle over 10,000 cycles (the last thousand against the first), then how
// long 1,000 clients connecting at once take to be accepted and a record takes to reach them all.
#include "server/RelayServer.h"
#include "server/frmMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QByteArray kRecord =
    " 12/10/2026 10:15:30 29.92 75.3 45.0 1234 5.8 78 0.4355 52 0.9876 2345 456 270 5 8 1023\r\r\n";

constexpr int kCycles = 10000;
constexpr int kBatch = 1000;
constexpr int kClients = 1000;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs the event loop until done() holds; done() is checked at every change of the server.
template <typename Done> void serveUntil(nubilo::RelayServer& server, Done done)
{
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    const auto connection =
        QObject::connect(&server, &nubilo::RelayServer::statusChanged, &loop, check);
    QTimer poll; // the client thread's progress is no event here
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(1);
    if (!done())
        loop.exec();
    QObject::disconnect(connection);
}

void BM_RelayChurn(benchmark::State& state)
{
    for (auto _ : state) {
        nubilo::RelayServer server;
        server.listen(QHostAddress::LocalHost, 0);
        const quint16 port = server.serverPort();
        nubilo::frmMain window(server);
        window.show();

        // Disconnections the server has handled: each one drops the list by one and says so.
        qsizetype lastSize = 0;
        int closed = 0;
        QObject::connect(&server, &nubilo::RelayServer::statusChanged, &server, [&] {
            const qsizetype size = server.connectionIds().size();
            if (size < lastSize)
                closed += int(lastSize - size);
            lastSize = size;
        });

        std::vector<double> batchCpu;
        int failedCycles = 0;
        for (int done = 0; done < kCycles; done += kBatch) {
            std::atomic<int> failed{0};
            std::thread clients([&] {
                for (int i = 0; i < kBatch; ++i) {
                    const int fd = connectTo(port);
                    if (fd < 0)
                        ++failed;
                    else
                        ::close(fd);
                }
            });
            const double before = threadCpuSeconds();
            // The last few closed clients stay receivers until a record finds them gone.
            serveUntil(server, [&] {
                return closed + failed + nubilo::RelayServer::kMaxReceiveOnly >= done + kBatch;
            });
            batchCpu.push_back(threadCpuSeconds() - before);
            clients.join();
            failedCycles += failed;
        }

        // 1,000 clients at once, then one record from one more.
        QElapsedTimer clock;
        clock.start();
        std::vector<int> receivers;
        std::thread opener([&] {
            for (int i = 0; i < kClients; ++i)
                receivers.push_back(connectTo(port));
        });
        serveUntil(server, [&] { return server.connectionIds().size() >= kClients; });
        opener.join();
        const double acceptMs = double(clock.nsecsElapsed()) / 1e6;

        const int feeder = connectTo(port);
        serveUntil(server, [&] { return server.connectionIds().size() >= kClients + 1; });
        std::atomic<bool> allReceived{false};
        std::atomic<bool> readerDone{false};
        double relayMs = 0;
        std::thread reader([&] {
            std::vector<qsizetype> got(receivers.size(), 0);
            std::vector<pollfd> fds;
            for (const int fd : receivers)
                fds.push_back({fd, POLLIN, 0});
            QElapsedTimer since;
            since.start();
            ::send(feeder, kRecord.constData(), size_t(kRecord.size()), 0);
            qsizetype complete = 0;
            char buffer[512];
            while (complete < qsizetype(receivers.size()) && since.elapsed() < 10000) {
                if (::poll(fds.data(), fds.size(), 100) <= 0)
                    continue;
                for (size_t i = 0; i < fds.size(); ++i) {
                    if (!(fds[i].revents & POLLIN))
                        continue;
                    const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n > 0 && (got[i] += n) >= kRecord.size()) {
                        ++complete;
                        fds[i].fd = -1;
                    }
                }
            }
            relayMs = double(since.nsecsElapsed()) / 1e6;
            allReceived = complete == qsizetype(receivers.size());
            readerDone = true;
        });
        serveUntil(server, [&] { return readerDone.load(); });
        reader.join();
        for (const int fd : receivers)
            ::close(fd);
        ::close(feeder);

        if (failedCycles > 0) {
            state.SkipWithError("a client of the churn could not connect");
            break;
        }
        if (!allReceived) {
            state.SkipWithError("a client did not get the record");
            break;
        }
        const double first = batchCpu.front() / kBatch;
        const double last = batchCpu.back() / kBatch;
        state.counters["cpu_us_per_cycle_first1000"] = first * 1e6;
        state.counters["cpu_us_per_cycle_last1000"] = last * 1e6;
        state.counters["ratio_last_first"] = last / first;
        state.counters["accept_1000_ms"] = acceptMs;
        state.counters["relay_to_1000_ms"] = relayMs;
    }
}
BENCHMARK(BM_RelayChurn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
