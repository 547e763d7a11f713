#pragma once
#include "StationRecord.h"

// Parses one record into udtWeather and hands the reading to every consumer in order.
// Never reports an error to its caller.
void ParseWeatherRecord(QString record);

// The consumers of one reading (race logs, status text, weather windows, daily log), in order.
void runLiveFanOut(WeatherData& reading);
