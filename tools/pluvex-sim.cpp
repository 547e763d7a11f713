// A Pluvex station on a pseudo-terminal, for trying Cirrodyn and for its tests.
// Prints the device path on its first line, then writes station records at the chosen rate and
// prints every command it receives back ("received: l" for a poll, "received: f..." for a page).
//
//   pluvex-sim [--rate N] [--count N] [--linger S] [--replay FILE]
//     --rate N      records per second (default 1; 0.2 is one every five seconds)
//     --count N     records to write, 0 for no end (default 0)
//     --linger S    seconds to keep listening after the last record (default 0)
//     --replay FILE replay a daily weather log (lines "hh:mm:ssam",ABP,...,AL) instead of
//                   generated values, from its first line again when it ends
// Records flow only while a program holds the device open, the first one an interval after it
// opened it.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int usage()
{
    std::fprintf(stderr, "usage: pluvex-sim [--rate N] [--count N] [--linger S] [--replay FILE]\n");
    return 2;
}

// The local time now, written with a strftime format.
std::string localNow(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string today()
{
    return localNow("%m/%d/%Y");
}
std::string timeOfDay()
{
    return localNow("%H:%M:%S");
}

// Record n of the generated series: values near the classic example, changing a little.
std::string generatedRecord(long n)
{
    const int step = int(n % 10);
    char values[256];
    std::snprintf(values, sizeof values, "%.2f %.1f %.1f %d %.1f %d %.4f %d %.4f %d %d %d %d %d %d",
                  29.92 + 0.01 * step, 75.3 + 0.1 * step, 45.0, 1234 + step, 5.8, 78, 0.4355, 52,
                  0.9876, 2345 + step, 456, int((270 + 10 * n) % 360), 5 + step % 3, 8 + step % 3,
                  1023);
    return " " + today() + " " + timeOfDay() + " " + values + "\r";
}

// "10:15:30am" -> "10:15:30"; empty when the text is not such a time.
std::string time24(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    int h = 0, m = 0, s = 0;
    char marker[3] = {};
    if (std::sscanf(text.c_str(), "%d:%d:%d%2s", &h, &m, &s, marker) < 3)
        return {};
    const std::string am(marker);
    if (am == "pm" || am == "PM")
        h = h % 12 + 12;
    else if (am == "am" || am == "AM")
        h = h % 12;
    char out[16];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", h, m, s);
    return out;
}

// The log lines of a replay file turned into records; lines that cannot be read are skipped.
std::vector<std::string> replayRecords(const char* path)
{
    std::vector<std::string> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        std::vector<std::string> fields;
        std::stringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ','))
            fields.push_back(field);
        if (fields.size() != 16)
            continue;
        const std::string time = time24(fields[0]);
        if (time.empty())
            continue;
        std::string record = " " + today() + " " + time;
        for (size_t i = 1; i < fields.size(); ++i)
            record += " " + fields[i];
        records.push_back(record + "\r");
    }
    return records;
}

// Prints each command received, one per carriage return.
void printReceived(std::string& pending, const char* data, ssize_t size)
{
    pending.append(data, size_t(size));
    size_t end;
    while ((end = pending.find('\r')) != std::string::npos) {
        std::string command = pending.substr(0, end);
        pending.erase(0, end + 1);
        std::string shown;
        for (unsigned char c : command) {
            if (c >= 32 && c < 127) {
                shown += char(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                shown += escaped;
            }
        }
        std::printf("received: %s\n", shown.c_str());
        std::fflush(stdout);
    }
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Closing the simulator's end drops what the program has not read yet: wait (2 s at most)
// until the line's input queue is empty.
void drain(const char* device)
{
    const int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // The program holds the line for itself (TIOCEXCL): give it a moment instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return;
    }
    // What was just written may not have reached the queue yet: it counts as empty only when
    // it reads so on three checks in a row.
    for (int i = 0, empty = 0; i < 200 && empty < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int pending = 0;
        if (::ioctl(fd, FIONREAD, &pending) != 0)
            break;
        empty = pending == 0 ? empty + 1 : 0;
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    double rate = 1.0;
    long count = 0;
    double linger = 0;
    const char* replay = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        char* end = nullptr;
        if (arg == "--rate") {
            rate = std::strtod(argv[++i], &end);
            if (*end || !(rate > 0))
                return usage();
        } else if (arg == "--count") {
            count = std::strtol(argv[++i], &end, 10);
            if (*end || count < 0)
                return usage();
        } else if (arg == "--linger") {
            linger = std::strtod(argv[++i], &end);
            if (*end || linger < 0)
                return usage();
        } else if (arg == "--replay") {
            replay = argv[++i];
        } else {
            return usage();
        }
    }

    std::vector<std::string> replayed;
    if (replay) {
        if (!std::ifstream(replay)) {
            std::fprintf(stderr, "pluvex-sim: cannot read %s: %s\n", replay, std::strerror(errno));
            return 1;
        }
        replayed = replayRecords(replay);
        if (replayed.empty()) {
            std::fprintf(stderr, "pluvex-sim: no weather log lines in %s\n", replay);
            return 1;
        }
    }

    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("pluvex-sim: openpty");
        return 1;
    }
    // Raw line: no echo and no CR to LF translation. Then the simulator lets go of the device,
    // so that it sees when a program holds the line open: records flow only then, and nothing
    // piles up (or blocks the simulator) while no program reads.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::close(slave);

    std::printf("%s\n", name);
    std::fflush(stdout);

    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    auto next = Clock::time_point::max();
    long sent = 0;
    std::string pending;
    bool lineOpen = false;
    Clock::time_point stopAt = Clock::time_point::max();
    for (;;) {
        const auto now = Clock::now();
        if (count > 0 && sent >= count && stopAt == Clock::time_point::max())
            stopAt = now
                     + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(linger));
        if (now >= stopAt)
            break;
        // The master end reports a hang-up while no program has the device open.
        pollfd fd{master, POLLIN, 0};
        ::poll(&fd, 1, 0);
        if (fd.revents & POLLHUP) {
            lineOpen = false;
            pending.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (!lineOpen) {
            // The first record one interval after the program opened the line, once it has
            // set the line up.
            lineOpen = true;
            next = now + interval;
        }
        if ((count == 0 || sent < count) && now >= next) {
            const std::string record =
                replay ? replayed[size_t(sent) % replayed.size()] : generatedRecord(sent);
            if (!writeAll(master, record)) {
                lineOpen = false; // the program let go while we wrote
                continue;
            }
            ++sent;
            next += interval;
            continue;
        }
        const auto until = (count == 0 || sent < count) ? next : stopAt;
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        // Short waits, so that a program closing the line is noticed soon.
        const int ready =
            ::poll(&fd, 1, int(std::min<long long>(std::max<long long>(wait, 1), 100)));
        if (ready > 0 && (fd.revents & POLLIN) && !(fd.revents & POLLHUP)) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                printReceived(pending, buffer, n);
        }
    }
    if (lineOpen)
        drain(name);
    ::close(master);
    return 0;
}
