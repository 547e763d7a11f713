#pragma once
#include "shared/StationRecord.h"

#include <QTime>

#include <chrono>

enum class Trend;

// How long the fan-out takes the settings it keeps as they were read, when nothing was written
// through this program meanwhile: another program's change shows within it.
inline constexpr std::chrono::milliseconds kSettingsCheckInterval{1000};

struct CirrodynState;

// Parses one record into state.reading.udtWeather and hands the reading, taken at the clock's time,
// to every consumer in order. Never reports an error to its caller.
void ParseWeatherRecord(CirrodynState& state, const QString& record);

// The consumers of one reading taken at time `at`, in order: race logs, station-online
// indicator, status text, weather windows, daily log (not in the display-only instance). While
// a logged day loads, the trend windows and the rose take it when the load ends. Ends silently
// on an error.
void runLiveFanOut(CirrodynState& state, WeatherData& reading, const QTime& at);

// Charts the readings held while a logged day loaded (state.held), in their order, each at its
// own time: the trend windows and the rose, as the fan-out would have.
void chartHeldReadings(CirrodynState& state);

// The live updaters; each touches its window only while the window's flag is set and ends
// silently at its first failure. Trend points and the dial take the reading's time `at`, so a
// logged day replays through the same road as live readings.
void UpdateWindPlot(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateWindDirection(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateWindSpeed(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateWeatherWindow(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateVP(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateAADA(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateABP(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateRH(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateGR(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateCF(CirrodynState& state, WeatherData& reading, const QTime& at);
void UpdateADR(CirrodynState& state, WeatherData& reading, const QTime& at);

// Charts the points of r on that trend window at time of day x, without a caption; only while
// the window's flag is set. False when nothing was charted (window closed, or a correction factor
// that cannot be computed). The live updaters and the log replay both chart through here.
bool chartTrend(CirrodynState& state, Trend which, const WeatherData& r, double x);
// Adds WS at WD to the wind rose while it is open; a WD beyond 16 bits is taken modulo 360.
void feedRose(CirrodynState& state, const WeatherData& r);

// Dial value of the wind direction dial: 17 up to 22.5 degrees, else WD / 22 + 1.
int windDirectionDialValue(qint32 WD);
