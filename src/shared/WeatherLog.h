#pragma once
// The daily weather log: one comma-separated file per day, "YYYY-MM-DD.csv", in the data folder
// "Cirrodyn"; one line per reading: the time "hh:mm:ssam/pm" in double quotes, then the fifteen
// values, ended by CR LF.
#include "shared/LiveReading.h"
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QTimer;

// The folder of the log files: GetDataFolder("\Cirrodyn"), or the program's folder.
QString weatherLogFolder();
// The file of one day in that folder.
QString weatherLogPath(const QDate& day);
// One log line of reading, logged at time, with its CR LF.
QString weatherLogRecord(const WeatherData& reading, const QTime& time);

// How many lines are kept at most while another program holds a day's file locked: four hours
// of readings at 15 a second (about 20 MB).
inline constexpr qsizetype kWeatherLogKeptMax = 4 * 3600 * 15;
// How soon kept lines are tried again when no reading comes first.
inline constexpr std::chrono::milliseconds kWeatherLogRetry{250};
// At the close, how long a lock still held is tried for, and how often: short, so that the close
// never hangs on another program, yet long enough for a backup's or a script's read of the day.
inline constexpr std::chrono::milliseconds kWeatherLogCloseWait{1500};
inline constexpr std::chrono::milliseconds kWeatherLogCloseTry{50};

// What the close reads the time from and how it waits between its tries: the steady clock and a
// sleep. Test seam: a test drives the time and counts the tries instead of waiting on them.
class WeatherLogCloseClock {
public:
    virtual ~WeatherLogCloseClock() = default;
    virtual std::chrono::steady_clock::time_point now() const;
    virtual void pause(std::chrono::milliseconds span);
};

// Writes the lines of the daily log. The window thread never waits on another program's lock on
// a day's file (a backup, a script reading the day): a line whose file is locked is kept, and the
// kept lines go out in order, once, with the next reading or a short timer once the lock is free.
// Each line keeps the file of the day it was logged in. A write the disk takes only in part (a
// full disk) leaves no cut line: the file keeps the lines that went out whole. Used by one thread.
class WeatherLogWriter {
public:
    explicit WeatherLogWriter(qsizetype keptMax = kWeatherLogKeptMax,
                              std::chrono::milliseconds closeWait = kWeatherLogCloseWait);
    // Closes as close() does.
    ~WeatherLogWriter();
    WeatherLogWriter(const WeatherLogWriter&) = delete;
    WeatherLogWriter& operator=(const WeatherLogWriter&) = delete;

    // Logs reading at now in that day's file, and stores the file's path as "WeatherLog" under
    // "SOFTWARE\Borvenn\". Past keptMax kept lines the line is dropped, and the error output
    // says so when the dropping starts and when it ends.
    void append(const WeatherData& reading, const QDateTime& now);
    // Writes the kept lines whose files are free now, each file's in order; true when none is
    // left kept.
    bool writeKept();
    // Lines waiting for a lock.
    qsizetype keptLines() const { return m_keptCount; }
    // At the program's end: the kept lines are tried again for up to closeWait, and those that
    // still cannot be written are named on the error output (how many, their times, the file)
    // and let go.
    void close();
    // Test seam: the close takes its time from clock, which outlives the writer; nullptr for the
    // steady clock.
    void setCloseClock(WeatherLogCloseClock* clock) { m_closeClock = clock; }

private:
    struct Kept {
        QString path;
        QByteArray lines;
        qsizetype count = 0;
        QDateTime first, last;
        bool waited = false; // found locked, or behind lines of its file found locked
    };
    struct DayFile {
        QString base;
        QDate day;
        QString path;
    };
    struct Dropped {
        qsizetype count = 0;
        QDateTime first, last;
    };
    // Readings a file did not take as they came, since it last took one.
    struct Lost {
        QString path;
        qsizetype count = 0;
        QDateTime first, last;
    };
    QString dayPath(const QDate& day);
    void sayDropped();
    void countLost(const QString& path, const QString& why, qsizetype count, const QDateTime& first,
                   const QDateTime& last);
    void sayLost();

    qsizetype m_keptMax;
    std::chrono::milliseconds m_closeWait;
    WeatherLogCloseClock* m_closeClock = nullptr;
    std::deque<Kept> m_kept;
    qsizetype m_keptCount = 0;
    Dropped m_dropped;
    Lost m_lost;
    DayFile m_dayFile;
    std::unique_ptr<QTimer> m_retry;
};

// Appends reading to today's file through log; skipped while switches.bLoggingWeather is set.
// Says nothing but what log says of lines a lock or a full disk kept out.
void LogWeather(Switches& switches, WeatherLogWriter& log, const WeatherData& reading);

// The values of the first record of runDay's file logged in the clock minute of runTime, sDate
// and sTime empty; the empty reading when there is none. Lines that cannot be read are skipped.
WeatherData FindLoggedWeather(Switches& switches, const QTime& runTime, const QDate& runDay);

// Calls onLine for every line of a log file (CR LF, LF or a lone CR ends a line) until it returns
// false. False when the file cannot be opened.
bool forEachWeatherLogLine(const QString& path, const std::function<bool(QByteArrayView)>& onLine);
// The same, with the bytes read up to the end of the line and the file's size beside each line.
bool forEachWeatherLogLine(
    const QString& path,
    const std::function<bool(QByteArrayView line, qint64 read, qint64 size)>& onLine);
// One log line: its time of day and its fifteen values; false when the line cannot be read.
bool readWeatherLogLine(QByteArrayView line, QTime& time, WeatherData& values);
