#include "LiveFanOut.h"

#include "Globals.h"
#include "RaceLogs.h"
#include "StatusText.h"
#include "TextRules.h"
#include "WeatherLog.h"
#include "WeatherWindows.h"
#include "platform/Clock.h"

#include <limits>

WeatherViews weatherViews;

namespace {
const QChar kDegree(0xB0);

// x of a trend point: the time of day at the moment the point is added.
double pointTime() { return float(toDayFraction(clockTime())); }

// Runs an updater's body; an updater ends silently at its first failure.
template <typename F>
void guarded(F&& body)
{
    try {
        body();
    } catch (...) {
    }
}
}

void ParseWeatherRecord(QString record)
{
    // An overflowing token only stops the tokenising; the fan-out runs either way.
    applyStationRecord(udtWeather, record);
    runLiveFanOut(udtWeather);
}

void runLiveFanOut(WeatherData& reading)
{
    try {
        // By index: a prediction's message box lets windows open and close meanwhile.
        for (size_t slot = 0; slot < RaceLogs.size(); ++slot) {
            RaceLogWindow* window = RaceLogs[slot];
            if (!window)
                continue;
            if (bAutoUpdates) {
                window->setTxtAA(numberText(reading.AA));
                window->setTxtVP(numberText(reading.VP));
            }
            window->updatePredictions();
        }

        showStationOnline();

        sWeatherStatus = WeatherStatusLine(reading);
        showStatusText(sWeatherStatus);

        UpdateWindPlot(reading);
        UpdateWindDirection(reading);
        UpdateWindSpeed(reading);
        UpdateWeatherWindow(reading);
        UpdateVP(reading);
        UpdateAADA(reading);
        UpdateABP(reading);
        UpdateRH(reading);
        UpdateGR(reading);
        UpdateCF(reading);
        UpdateADR(reading);

        if (!bDisplayMode)
            LogWeather();
    } catch (...) {
        // Ends the handling of this reading; the next one starts afresh.
    }
}

void UpdateWindPlot(WeatherData& r)
{
    guarded([&] {
        RosePlotView* rose = weatherViews.rosePlot;
        if (!bRosePlotOpen || !rose)
            return;
        rose->setCaption("Wind Direction: " + numberText(r.WD) + " deg  " + "Wind Speed: "
                         + numberText(r.WS) + " MPH  Gust: " + numberText(r.WG) + " MPH");
        // The direction travels as a 16-bit value; one that does not fit ends the updater.
        if (r.WD < std::numeric_limits<qint16>::min() || r.WD > std::numeric_limits<qint16>::max())
            return;
        float speed = float(r.WS);
        qint16 direction = qint16(r.WD);
        rose->setValue(speed, direction);
    });
}

int windDirectionDialValue(qint32 WD)
{
    if (WD <= 22.5)
        return 17;
    return WD / 22 + 1;
}

void UpdateWindDirection(WeatherData& r)
{
    guarded([&] {
        WindDirectionView* dial = weatherViews.windDirection;
        if (!bWindDirectionOpen || !dial)
            return;
        dial->setDialCaption(numberText(r.WD));
        dial->setCaption("Wind Direction: " + numberText(r.WD) + " deg");
        dial->setDialValue(windDirectionDialValue(r.WD));
    });
}

void UpdateWindSpeed(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.windSpeed;
        if (!bWindSpeedOpen || !view)
            return;
        view->chart("WS", pointTime(), r.WS);
        view->setCaption("Wind Speed: " + numberText(r.WS) + " MPH  Gust: " + numberText(r.WG)
                         + " MPH");
    });
}

void UpdateWeatherWindow(WeatherData& r)
{
    guarded([&] {
        WeatherPanelView* panel = weatherViews.weather;
        if (!bWeatherOpen || !panel)
            return;
        panel->setCaption(sWeatherStatus);
        const std::pair<const char*, QString> boxes[] = {
            {"txtABP", numberText(r.ABP)}, {"txtAA", numberText(r.AA)},
            {"txtWD", numberText(r.WD)},   {"txtTEMP", numberText(r.Temp)},
            {"txtRH", numberText(r.RH)},   {"txtAH", numberText(r.AH)},
            {"txtGR", numberText(r.GR)},   {"txtDA", numberText(r.DA)},
            {"txtVP", numberText(r.VP)},   {"txtPA", numberText(r.PA)},
            {"txtADR", numberText(r.ADR)}, {"txtWS", numberText(r.WS)},
            {"txtWG", numberText(r.WG)},   {"txtAL", numberText(r.AL)},
            {"txtDP", numberText(r.DP)},
        };
        for (const auto& [box, text] : boxes)
            panel->setBoxText(QString::fromLatin1(box), text);
    });
}

void UpdateVP(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.vp;
        if (!bVPOpen || !view)
            return;
        view->chart("VP", pointTime(), r.VP);
        view->chart("TEMP", pointTime(), r.Temp);
        view->setCaption("Vapor Pressure: " + numberText(r.VP) + " Temp: " + numberText(r.Temp)
                         + kDegree + "F");
    });
}

void UpdateAADA(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.aada;
        if (!bAADAOpen || !view)
            return;
        view->chart("AA", pointTime(), r.AA);
        view->chart("DA", pointTime(), r.DA);
        view->setCaption("Adjusted Altitude: " + numberText(r.AA) + " Density Altitude: "
                         + numberText(r.DA));
    });
}

void UpdateABP(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.abp;
        if (!bABPOpen || !view)
            return;
        view->chart("ABP", pointTime(), r.ABP);
        view->setCaption("Absolute Barometric Pressure: " + numberText(r.ABP));
    });
}

void UpdateRH(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.rh;
        if (!bRHOpen || !view)
            return;
        view->chart("RH", pointTime(), r.RH);
        view->chart("TEMP", pointTime(), r.Temp);
        view->setCaption("Relative Humidity: " + numberText(r.RH));
    });
}

void UpdateGR(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.gr;
        if (!bGROpen || !view)
            return;
        view->chart("GR", pointTime(), r.GR);
        view->setCaption("Grains per lb: " + numberText(r.GR));
    });
}

void UpdateCF(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.cf;
        if (!bCFOpen || !view)
            return;
        const std::optional<float> cf = correctionFactor(r.ABP, r.Temp, r.VP);
        if (!cf)
            return;
        view->chart("CF", pointTime(), *cf);
        view->setCaption("Correction Factor: " + numberText(*cf));
    });
}

void UpdateADR(WeatherData& r)
{
    guarded([&] {
        TrendView* view = weatherViews.adr;
        if (!bADROpen || !view)
            return;
        view->chart("ADR", pointTime(), r.ADR);
        view->setCaption("Air Density Ratio: " + numberText(r.ADR));
    });
}
