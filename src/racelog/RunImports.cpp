/*
 * Fills the current run row (log.Row) of a race log from three sources: a live weather reading,
 * the reading logged for the row's minute and day, and a time slip for the row's car. Rows 1
 * through Rows()-1 are the only rows treated as runs, so row 0 and rows past the end are never
 * written. When the row's time or date cells do not parse, the clock's moment is used in their
 * place, and some of those cells are written back. Weather always reaches the cells through
 * applyRunWeather. slipcardWeather first writes the slip and then calls getLoggedWeather, which
 * reads the time the slip just wrote.
 */
#include "RunImports.h"

#include "TimeSlip.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/TextRules.h"
#include "shared/WeatherLog.h"

bool applyRunWeather(RaceLogModel& log, qint64 row, const WeatherData& w)
{
    // A row that is not a run writes nothing, and the false return makes getCurrentWeather show
    // its failure box.
    if (row < 1 || row >= log.Rows())
        return false;
    using namespace LogCol;
    // Each pair ties a LogCol column to the field of the same name, rendered by numberText. The
    // array order is the order in which the cells are written.
    const std::pair<int, QString> cells[] = {
        {ABP, numberText(w.ABP)}, {Temp, numberText(w.Temp)}, {RH, numberText(w.RH)},
        {AA, numberText(w.AA)},   {AH, numberText(w.AH)},     {GR, numberText(w.GR)},
        {VP, numberText(w.VP)},   {DP, numberText(w.DP)},     {ADR, numberText(w.ADR)},
        {DA, numberText(w.DA)},   {PA, numberText(w.PA)},     {WD, numberText(w.WD)},
        {WS, numberText(w.WS)},   {WG, numberText(w.WG)},     {AL, numberText(w.AL)},
    };
    for (const auto& [column, text] : cells)
        log.setTextMatrix(row, column, text);
    return true;
}

bool getCurrentWeather(RaceLogModel& log, const WeatherData& reading, bool readingArrived)
{
    // Zeros written over a run's weather before the station has said anything would pass for
    // a reading.
    if (!readingArrived || !applyRunWeather(log, log.Row, reading)) {
        MsgBox(QStringLiteral("No weather data was imported!"), vbCritical,
               QStringLiteral("Pluvex Weather Import"));
        return false;
    }
    MsgBox(QStringLiteral("Weather data imported!"), vbInformation,
           QStringLiteral("Pluvex Weather Import"));
    return true;
}

bool getLoggedWeather(Switches& switches, RaceLogModel& log)
{
    const qint64 row = log.Row;
    // A row that is not a run returns false without any box, unlike the other failures.
    if (row < 1 || row >= log.Rows())
        return false;
    const QDateTime now = clockNow();
    QTime runTime;
    // An unparsable time is replaced by the clock's time and written back, so the cell shows the
    // minute that was searched.
    if (const auto at = parseDateTime(log.cellText(row, LogCol::Time))) {
        runTime = at->time();
    } else {
        runTime = now.time();
        log.setTextMatrix(row, LogCol::Time, formatDateTime(now, QStringLiteral("hh:mmam/pm")));
    }
    QDate runDay;
    if (const auto day = parseDate(log.cellText(row, LogCol::Date))) {
        runDay = *day;
    } else {
        runDay = now.date();
        log.setTextMatrix(row, LogCol::Date, formatDateTime(now, QStringLiteral("MM/DD/YY")));
    }
    const WeatherData logged = FindLoggedWeather(switches, runTime, runDay);
    // An ABP of zero counts as no logged reading. The weather cells are left alone, but a time or
    // date filled from the clock above has already been written.
    if (logged.ABP == 0) {
        MsgBox(QStringLiteral("No weather data was imported!"), vbCritical,
               QStringLiteral("Log Weather Import"));
        return false;
    }
    applyRunWeather(log, row, logged);
    MsgBox(QStringLiteral("Weather data from log imported!"), vbInformation,
           QStringLiteral("Log Weather Import"));
    return true;
}

SlipImport slipcardWeather(Switches& switches, RaceLogModel& log)
{
    // This is checked before the row is looked at, so with no car number no slip file is read.
    if (log.txtCarNumber.isEmpty()) {
        MsgBox(QStringLiteral("You must have a car number entered for this feature!"),
               vbInformation, QStringLiteral("Cirrodyn - Slipcard Import"));
        return SlipImport::NoCarNumber;
    }
    const qint64 row = log.Row;
    const QDateTime now = clockNow();
    qint32 found = -1;
    if (row >= 1 && row < log.Rows()) {
        const auto at = parseDateTime(log.cellText(row, LogCol::Time));
        // Unlike getLoggedWeather, an unparsable time here only feeds the search. The time cell
        // gets the slip's own time from applyTimeSlip.
        const QTime runTime = at ? at->time() : now.time();
        QDate runDay;
        if (const auto day = parseDate(log.cellText(row, LogCol::Date))) {
            runDay = *day;
        } else {
            runDay = now.date();
            log.setTextMatrix(row, LogCol::Date, formatDateTime(now, QStringLiteral("MM/DD/YY")));
        }
        found = FindTimeSlip(QDateTime(runDay, runTime), log.txtCarNumber);
    }
    // found also stays -1 when the current row is not a run, because then no search is made.
    if (found < 0) {
        MsgBox(QStringLiteral("No Slipcard information was imported!"), vbCritical,
               QStringLiteral("Slipcard + Log Weather Import"));
        return SlipImport::NoSlip;
    }
    // found indexes timeSlips as FindTimeSlip just reloaded it.
    applyTimeSlip(log, row, timeSlips[size_t(found)]);
    // Runs after the slip's time is written, so the weather is looked up at the slip's minute. It
    // shows its own boxes, and Imported is returned whatever it finds.
    getLoggedWeather(switches, log);
    return SlipImport::Imported;
}
