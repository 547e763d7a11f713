#pragma once
#include "StationRecord.h"

// Parses one record into udtWeather and hands the reading to every consumer in order.
// Never reports an error to its caller.
void ParseWeatherRecord(QString record);

// The consumers of one reading, in order: race logs, station-online indicator, status text,
// weather windows, daily log (not in the display-only instance). Ends silently on an error.
void runLiveFanOut(WeatherData& reading);

// The live updaters; each touches its window only while the window's flag is set and ends
// silently at its first failure.
void UpdateWindPlot(WeatherData& reading);
void UpdateWindDirection(WeatherData& reading);
void UpdateWindSpeed(WeatherData& reading);
void UpdateWeatherWindow(WeatherData& reading);
void UpdateVP(WeatherData& reading);
void UpdateAADA(WeatherData& reading);
void UpdateABP(WeatherData& reading);
void UpdateRH(WeatherData& reading);
void UpdateGR(WeatherData& reading);
void UpdateCF(WeatherData& reading);
void UpdateADR(WeatherData& reading);

// The trend windows, as a reading or a logged record reaches them.
enum class Trend { WindSpeed, VP, AADA, ABP, RH, GR, CF, ADR };
// Charts the points of r on that trend window at time of day x, without a caption; only while
// the window's flag is set. False when nothing was charted (window closed, or a correction factor
// that cannot be computed). The live updaters and the log replay both chart through here.
bool chartTrend(Trend which, const WeatherData& r, double x);
// Adds WS at WD to the wind rose while it is open; a WD beyond 16 bits is taken modulo 360.
void feedRose(const WeatherData& r);

// Dial value of the wind direction dial: 17 up to 22.5 degrees, else WD / 22 + 1.
int windDirectionDialValue(qint32 WD);
