#pragma once
// The daily weather log: one comma-separated file per day, "YYYY-MM-DD.csv", in the data folder
// "Cirrodyn"; one line per reading: the time "hh:mm:ssam/pm" in double quotes, then the fifteen
// values, ended by CR LF.
#include "shared/LiveReading.h"
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

// The folder of the log files: GetDataFolder("\Cirrodyn"), or the program's folder.
QString weatherLogFolder();
// The file of one day in that folder.
QString weatherLogPath(const QDate& day);
// One log line of reading, logged at time, with its CR LF.
QString weatherLogRecord(const WeatherData& reading, const QTime& time);

// Appends reading to today's file and stores its path as "WeatherLog" under
// "SOFTWARE\Borvenn\". Silent; skipped while switches.bLoggingWeather is set.
void LogWeather(Switches& switches, const WeatherData& reading);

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
