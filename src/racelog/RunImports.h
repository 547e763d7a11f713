#pragma once
// The row commands that fill one run of a race log from outside: the live reading, the daily
// weather log, the time-slip reader's log.
#include "RaceLogModel.h"
#include "shared/StationRecord.h"

struct Switches;

// The fifteen weather cells of run row, each the general number text of its field.
bool applyRunWeather(RaceLogModel& log, qint64 row, const WeatherData& reading);

// "Get Current Weather...": the live reading into the current run. Before any reading has
// arrived nothing is written and "No weather data was imported!" is said. True when imported.
bool getCurrentWeather(RaceLogModel& log, const WeatherData& reading, bool readingArrived);

// "Get Logged Weather...": the run's time and date (now and today when they read as none, and
// then written), and the reading logged in that minute of that day into the current run.
bool getLoggedWeather(Switches& switches, RaceLogModel& log);

// "Get Slipcard & Weather...": the car's time slip near the run into the current run, then the
// logged weather of its minute.
enum class SlipImport { NoCarNumber, NoSlip, Imported };
SlipImport slipcardWeather(Switches& switches, RaceLogModel& log);
