#include "LiveFanOut.h"
#include "Globals.h"

void ParseWeatherRecord(QString record)
{
    // An overflowing token only stops the tokenising; the fan-out runs either way.
    applyStationRecord(udtWeather, record);
    runLiveFanOut(udtWeather);
}

void runLiveFanOut(WeatherData& reading)
{
    Q_UNUSED(reading);
}
