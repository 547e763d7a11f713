#include "shared/WeatherLog.h"

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"
#include "shared/WeatherFields.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <thread>

#include <sys/file.h>
#include <unistd.h>

namespace {
QString dayFile(const QString& folder, const QDate& day)
{
    return QDir(folder).filePath(day.toString(u"yyyy-MM-dd") + ".csv");
}
} // namespace

QString weatherLogFolder()
{
    const QString folder = GetDataFolder("\\Cirrodyn");
    return folder == kFolderNotValid ? programFolder() : folder;
}

QString weatherLogPath(const QDate& day)
{
    return dayFile(weatherLogFolder(), day);
}

QString weatherLogRecord(const WeatherData& r, const QTime& time)
{
    QString line = '"' + formatTime(time, "hh:mm:ssam/pm") + '"';
    for (const WeatherField& field : weatherFields())
        line += ',' + field.text(r);
    return line + "\r\n";
}

namespace {
// Appending, unbuffered: the kept lines go out in one write, and the last byte is read alone.
constexpr QIODevice::OpenMode kAppend =
    QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered;

enum class Write { Done, Locked, Failed };

// What an append did; when it failed, how many of its lines (and their bytes) went out whole.
struct Appended {
    Write write = Write::Failed;
    qsizetype lines = 0;
    qsizetype bytes = 0; // of those lines
    QString why;         // when it failed
};

// Appends lines to the file at path unless another program holds it locked; never waits. A
// write that goes out only in part (a full disk) is cut back to its last whole line.
Appended appendLines(const QString& path, const QByteArray& lines)
{
    QFile file(path);
    if (!file.open(kAppend)) {
        // The folder may have been taken away meanwhile: it is made again, once.
        if (GetDataFolder("\\Cirrodyn") == kFolderNotValid || !file.open(kAppend))
            return {Write::Failed, 0, 0, file.errorString()};
    }
    // Another program appending to the file at the same moment could show its line half
    // written to the check below, which would then start a needless empty line. Its lock (or a
    // reader's) is not waited for: the lines are kept for a later try.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return {Write::Locked, 0, 0, {}};
    // A last line cut short by a power loss would swallow the first one: start a new line.
    char lastByte = '\n';
    const qint64 size = file.size();
    const bool newLine =
        size > 0 && file.seek(size - 1) && file.getChar(&lastByte) && lastByte != '\n';
    const QByteArray out = newLine ? "\r\n" + lines : lines;
    const qsizetype lead = out.size() - lines.size();
    // Written here rather than through QFile, which takes a short write for a whole one and
    // does not say why the rest did not go out.
    qint64 written = 0;
    int why = 0;
    while (written < out.size()) {
        const ssize_t wrote =
            ::write(file.handle(), out.constData() + written, size_t(out.size() - written));
        if (wrote > 0) {
            written += wrote;
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else {
            why = wrote < 0 ? errno : ENOSPC;
            break;
        }
    }
    Appended appended{Write::Done, 0, lines.size(), {}};
    if (written < out.size()) {
        // The file keeps only the lines that went out whole: a cut one would be glued to the
        // next reading's. Without one, it is as it was.
        const qsizetype whole = QByteArrayView(out).first(written).lastIndexOf('\n') + 1;
        appended.write = Write::Failed;
        appended.why = qt_error_string(why);
        appended.bytes = std::max<qsizetype>(whole - lead, 0);
        file.resize(size + (appended.bytes > 0 ? whole : 0));
        appended.lines = QByteArrayView(lines).first(appended.bytes).count('\n');
    }
    ::flock(file.handle(), LOCK_UN);
    return appended;
}

// The time item of a line, read without building a string on the heap: this runs for every
// line of the day.
std::optional<QTime> timeItem(QByteArrayView item)
{
    item = item.trimmed();
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
        item = item.sliced(1, item.size() - 2);
    QChar text[32];
    if (item.size() > qsizetype(std::size(text)))
        return std::nullopt;
    for (qsizetype i = 0; i < item.size(); ++i)
        text[i] = QLatin1Char(item[i]);
    return parseTime(QString::fromRawData(text, item.size()));
}

// When the line at offset `at` of lines logged on day was logged: its day is its file's.
QDateTime lineLoggedAt(const QDate& day, const QByteArray& lines, qsizetype at)
{
    const QByteArrayView line = QByteArrayView(lines).sliced(at);
    const auto time = timeItem(line.first(std::max<qsizetype>(line.indexOf(','), 0)));
    return QDateTime(day, time.value_or(QTime()));
}

QString loggedAt(const QDateTime& at)
{
    return at.date().toString(u"yyyy-MM-dd") + ' ' + formatTime(at.time(), "hh:mm:ssam/pm");
}

// "1 reading of <when>" or "<count> readings from <first> to <last>".
QString readingsText(qsizetype count, const QDateTime& first, const QDateTime& last)
{
    if (count == 1)
        return "1 reading of " + loggedAt(first);
    return QString("%1 readings from %2 to %3").arg(count).arg(loggedAt(first), loggedAt(last));
}

void sayOnErrorOutput(const QString& text)
{
    std::fprintf(stderr, "Cirrodyn: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

std::chrono::steady_clock::time_point WeatherLogCloseClock::now() const
{
    return std::chrono::steady_clock::now();
}

void WeatherLogCloseClock::pause(std::chrono::milliseconds span)
{
    std::this_thread::sleep_for(span);
}

WeatherLogWriter::WeatherLogWriter(qsizetype keptMax, std::chrono::milliseconds closeWait)
    : m_keptMax(keptMax), m_closeWait(closeWait), m_retry(std::make_unique<QTimer>())
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(kWeatherLogRetry);
    QObject::connect(m_retry.get(), &QTimer::timeout, m_retry.get(), [this] { writeKept(); });
}

WeatherLogWriter::~WeatherLogWriter()
{
    close();
}

QString WeatherLogWriter::dayPath(const QDate& day)
{
    // The day's file as last looked up: its folder is looked up (and made when missing) again
    // only for another day or data location. A folder that could not be had is looked up at
    // every reading, so that the log moves to it once it can be.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!m_dayFile.path.isEmpty() && m_dayFile.day == day && m_dayFile.base == base)
        return m_dayFile.path;
    const QString folder = GetDataFolder("\\Cirrodyn");
    const bool found = folder != kFolderNotValid;
    QString path = dayFile(found ? folder : programFolder(), day);
    m_dayFile = found ? DayFile{base, day, path} : DayFile();
    return path;
}

void WeatherLogWriter::append(const WeatherData& reading, const QDateTime& now)
{
    const QString path = dayPath(now.date());
    // The path changes once a day: it is written only when the stored one differs, which is
    // kept and read again only when the store changed (also when another program changed it).
    thread_local RegistryKeyCache stored(QStringLiteral("SOFTWARE\\Borvenn\\"));
    stored.refresh();
    if (stored.values().value(QStringLiteral("WeatherLog")) != path)
        SetRegistryValue("SOFTWARE\\Borvenn\\", "WeatherLog", path);

    // At the bound the kept lines are tried first: a lock freed by now makes room for this one.
    if (m_keptCount >= m_keptMax)
        writeKept();
    if (m_keptCount >= m_keptMax) {
        if (m_dropped.count == 0) {
            m_dropped.first = now;
            sayOnErrorOutput(QString("the weather log %1 is locked by another program: %2 "
                                     "readings wait for it, and those from %3 on are not logged "
                                     "until it is free.")
                                 .arg(m_kept.empty() ? path : m_kept.front().path)
                                 .arg(m_keptCount)
                                 .arg(loggedAt(now)));
        }
        ++m_dropped.count;
        m_dropped.last = now;
        return;
    }
    const QByteArray line = weatherLogRecord(reading, now.time()).toUtf8();
    // Behind the lines already kept for the same file, so that the file takes them in order.
    if (m_kept.empty() || m_kept.back().path != path)
        m_kept.push_back(Kept{path, {}, 0, now, now, false});
    Kept& kept = m_kept.back();
    kept.lines += line;
    ++kept.count;
    kept.last = now;
    ++m_keptCount;
    writeKept();
}

bool WeatherLogWriter::writeKept()
{
    // A file found locked keeps its later lines back too, those of another day's file go on.
    QStringList locked;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (locked.contains(it->path)) {
            it->waited = true;
            ++it;
            continue;
        }
        const Appended appended = appendLines(it->path, it->lines);
        if (appended.write == Write::Locked) {
            it->waited = true;
            locked << it->path;
            ++it;
            continue;
        }
        // A file that cannot be written (a full disk) loses the lines it did not take, never
        // unsaid: lines that waited for a lock are named at once; readings written as they came
        // are counted while the file takes none, and named once it takes one again.
        if (appended.write == Write::Failed) {
            const QDateTime firstLost =
                appended.lines == 0 ? it->first
                                    : lineLoggedAt(it->first.date(), it->lines, appended.bytes);
            const qsizetype lost = it->count - appended.lines;
            if (it->waited)
                sayOnErrorOutput(readingsText(lost, firstLost, it->last)
                                 + " could not be written to the weather log " + it->path + ".");
            else
                countLost(it->path, appended.why, lost, firstLost, it->last);
        } else {
            sayLost();
        }
        m_keptCount -= it->count;
        it = m_kept.erase(it);
    }
    if (m_keptCount < m_keptMax)
        sayDropped();
    if (m_kept.empty()) {
        m_retry->stop();
        return true;
    }
    if (!m_retry->isActive())
        m_retry->start();
    return false;
}

void WeatherLogWriter::sayDropped()
{
    if (m_dropped.count == 0)
        return;
    sayOnErrorOutput(readingsText(m_dropped.count, m_dropped.first, m_dropped.last)
                     + (m_dropped.count == 1 ? " was" : " were")
                     + " not logged: the weather log was locked by another program.");
    m_dropped = Dropped();
}

void WeatherLogWriter::countLost(const QString& path, const QString& why, qsizetype count,
                                 const QDateTime& first, const QDateTime& last)
{
    if (m_lost.count > 0 && m_lost.path != path)
        sayLost();
    if (m_lost.count == 0) {
        m_lost.path = path;
        m_lost.first = first;
        sayOnErrorOutput(QString("the weather log %1 cannot be written (%2): readings from %3 on "
                                 "are not logged until it can be.")
                             .arg(path, why, loggedAt(first)));
    }
    m_lost.count += count;
    m_lost.last = last;
}

void WeatherLogWriter::sayLost()
{
    if (m_lost.count == 0)
        return;
    sayOnErrorOutput(readingsText(m_lost.count, m_lost.first, m_lost.last)
                     + " could not be written to the weather log " + m_lost.path + ".");
    m_lost = Lost();
}

void WeatherLogWriter::close()
{
    // A backup or a script reading the day may let go in a moment: all that is kept (up to
    // hours of readings) gets a short last chance, bounded so that the close never hangs.
    static WeatherLogCloseClock steady;
    WeatherLogCloseClock& clock = m_closeClock ? *m_closeClock : steady;
    const auto until = clock.now() + m_closeWait;
    while (!writeKept() && clock.now() < until)
        clock.pause(kWeatherLogCloseTry);
    sayDropped();
    sayLost();
    for (const Kept& kept : m_kept)
        sayOnErrorOutput(readingsText(kept.count, kept.first, kept.last)
                         + " could not be written to the weather log " + kept.path
                         + ": another program holds it locked.");
    m_kept.clear();
    m_keptCount = 0;
    m_retry->stop();
}

void LogWeather(Switches& switches, WeatherLogWriter& log, const WeatherData& reading)
{
    if (switches.bLoggingWeather)
        return;
    switches.bLoggingWeather = true;
    // Today is taken afresh for every reading: the first one after midnight starts a new file.
    // Day and time come from one reading of the clock, so a line never lands in the wrong day.
    log.append(reading, clockNow());
    switches.bLoggingWeather = false;
}

namespace {
QString unquoted(QByteArrayView item)
{
    QString text = QString::fromUtf8(item).trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

bool readSingle(QByteArrayView item, float& field)
{
    const auto value = numericValue(unquoted(item));
    const auto single = value ? toSingle(*value) : std::nullopt;
    if (!single)
        return false;
    field = *single;
    return true;
}

bool readWhole(QByteArrayView item, qint32& field)
{
    const auto value = numericValue(unquoted(item));
    const auto rounded = value ? toInt32(*value) : std::nullopt;
    if (!rounded)
        return false;
    field = *rounded;
    return true;
}

// A log line's items: its time and the fifteen values.
constexpr qsizetype kLineItems = 16;
using LineItems = std::array<QByteArrayView, kLineItems>;

// The fifteen values of one line's items 2..16; false when one cannot be read.
bool readValues(const LineItems& items, WeatherData& r)
{
    qsizetype item = 1;
    for (const WeatherField& field : weatherFields()) {
        const bool read = field.single ? readSingle(items[item], r.*field.single)
                                       : readWhole(items[item], r.*field.whole);
        if (!read)
            return false;
        ++item;
    }
    return true;
}

// Cuts the line at its commas into its sixteen items; false when it has more or fewer. The
// cutting stops at an item past the last, so a line of any length costs no more than a record.
bool splitItems(QByteArrayView line, LineItems& items)
{
    qsizetype count = 0;
    qsizetype start = 0;
    for (;;) {
        if (count == kLineItems)
            return false;
        const qsizetype comma = line.indexOf(',', start);
        items[size_t(count++)] = line.sliced(start, (comma < 0 ? line.size() : comma) - start);
        if (comma < 0)
            return count == kLineItems;
        start = comma + 1;
    }
}
} // namespace

bool readWeatherLogLine(QByteArrayView line, QTime& time, WeatherData& values)
{
    LineItems items;
    if (!splitItems(line, items))
        return false;
    const auto itemTime = timeItem(items[0]);
    if (!itemTime || !readValues(items, values))
        return false;
    time = *itemTime;
    return true;
}

bool forEachWeatherLogLine(const QString& path, const std::function<bool(QByteArrayView)>& onLine)
{
    return forEachWeatherLogLine(
        path, [&onLine](QByteArrayView line, qint64, qint64) { return onLine(line); });
}

bool forEachWeatherLogLine(
    const QString& path,
    const std::function<bool(QByteArrayView line, qint64 read, qint64 size)>& onLine)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A day's file is read in one piece; mapped where the system allows it.
    QByteArray copy;
    QByteArrayView all;
    if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        all = QByteArrayView(mapped, file.size());
    } else {
        copy = file.readAll();
        all = copy;
    }
    qsizetype pos = 0;
    // The next line feed, kept while lines ended by a carriage return alone come before it: a
    // day of such lines is read once, not once per line.
    qsizetype lineFeed = -1;
    while (pos < all.size()) {
        if (lineFeed < pos) {
            lineFeed = all.indexOf('\n', pos);
            if (lineFeed < 0)
                lineFeed = all.size();
        }
        qsizetype end = lineFeed;
        // A carriage return alone ends a line as well.
        const qsizetype cr = all.sliced(pos, end - pos).indexOf('\r');
        if (cr >= 0)
            end = pos + cr;
        const QByteArrayView line = all.sliced(pos, end - pos);
        pos = end + 1;
        if (!onLine(line, std::min(pos, all.size()), all.size()))
            break;
    }
    return true;
}

WeatherData FindLoggedWeather(Switches& switches, const QTime& runTime, const QDate& runDay)
{
    WeatherData result;
    for (int round = 0; round < 6 && switches.bLoggingWeather; ++round)
        QCoreApplication::processEvents();

    const QString path = weatherLogPath(runDay);
    if (!QFile::exists(path))
        return result;

    const bool wasLogging = switches.bLoggingWeather;
    switches.bLoggingWeather = true;
    forEachWeatherLogLine(path, [&](QByteArrayView line) {
        // A line that cannot be read (cut short by a power loss, a header) is skipped, so
        // one broken line does not hide the rest of the day.
        const qsizetype comma = line.indexOf(',');
        if (comma < 0)
            return true;
        const auto time = timeItem(line.first(comma));
        if (!time || time->hour() != runTime.hour() || time->minute() != runTime.minute())
            return true;
        LineItems items;
        WeatherData values;
        if (!splitItems(line, items) || !readValues(items, values))
            return true;
        result = values;
        return false;
    });
    switches.bLoggingWeather = wasLogging;
    return result;
}
