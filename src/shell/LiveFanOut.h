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

// Dial value of the wind direction dial: 17 up to 22.5 degrees, else WD / 22 + 1.
int windDirectionDialValue(qint32 WD);
