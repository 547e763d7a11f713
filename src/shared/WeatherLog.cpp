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

#include <algorithm>
#include <array>

#include <sys/file.h>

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

void LogWeather(Switches& switches, const WeatherData& reading)
{
    if (switches.bLoggingWeather)
        return;
    switches.bLoggingWeather = true;
    // Today is taken afresh for every reading: the first one after midnight starts a new file.
    // Day and time come from one reading of the clock, so a line never lands in the wrong day.
    const QDateTime now = clockNow();
    // The day's file as last opened: its folder is looked up (and made when missing) again only
    // for another day or data location, or when the file does not open. A folder that could not
    // be had is looked up at every reading, so that the log moves to it once it can be.
    struct DayFile {
        QString base;
        QDate day;
        QString path;
    };
    thread_local DayFile last;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const bool known = !last.path.isEmpty() && last.day == now.date() && last.base == base;
    const auto lookUp = [&] {
        const QString folder = GetDataFolder("\\Cirrodyn");
        const bool found = folder != kFolderNotValid;
        QString path = dayFile(found ? folder : programFolder(), now.date());
        last = found ? DayFile{base, now.date(), path} : DayFile();
        return path;
    };
    const QString path = known ? last.path : lookUp();
    // The path changes once a day: it is written only when the stored one differs, which is
    // kept and read again only when the store changed (also when another program changed it).
    thread_local RegistryKeyCache stored(QStringLiteral("SOFTWARE\\Borvenn\\"));
    stored.refresh();
    if (stored.values().value(QStringLiteral("WeatherLog")) != path)
        SetRegistryValue("SOFTWARE\\Borvenn\\", "WeatherLog", path);
    // Unbuffered: the one line goes out in one write, and the last byte is read alone.
    constexpr QIODevice::OpenMode kAppend =
        QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered;
    QFile file(path);
    bool opened = file.open(kAppend);
    if (!opened && known) {
        file.setFileName(lookUp());
        opened = file.open(kAppend);
    }
    if (opened) {
        // Another program appending to the file at the same moment could show its line half
        // written to the check below, which would then start a needless empty line.
        ::flock(file.handle(), LOCK_EX);
        QByteArray line = weatherLogRecord(reading, now.time()).toUtf8();
        // A last line cut short by a power loss would swallow this one: start a new line.
        char lastByte = '\n';
        const qint64 size = file.size();
        if (size > 0 && file.seek(size - 1) && file.getChar(&lastByte) && lastByte != '\n')
            line.prepend("\r\n");
        file.write(line);
        ::flock(file.handle(), LOCK_UN);
    }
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
