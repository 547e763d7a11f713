#include "LiveFanOut.h"

#include "Globals.h"
#include "StatusText.h"
#include "TextRules.h"
#include "WeatherFields.h"
#include "WeatherLog.h"
#include "WeatherWindows.h"
#include "platform/Clock.h"

#include <limits>

namespace {
const QChar kDegree(0xB0);

// x of a trend point: the time of day of the reading.
double pointTime(const QTime& at) { return float(toDayFraction(at)); }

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

void ParseWeatherRecord(CirrodynState& state, QString record)
{
    // An overflowing token only stops the tokenising; the fan-out runs either way.
    applyStationRecord(state.udtWeather, record);
    runLiveFanOut(state, state.udtWeather, clockTime());
}

void runLiveFanOut(CirrodynState& state, WeatherData& reading, const QTime& at)
{
    try {
        // By index: a prediction's message box lets windows open and close meanwhile.
        for (size_t slot = 0; slot < state.RaceLogs.size(); ++slot) {
            RaceLogWindow* window = state.RaceLogs[slot];
            if (!window)
                continue;
            if (state.bAutoUpdates) {
                window->setTxtAA(numberText(reading.AA));
                window->setTxtVP(numberText(reading.VP));
            }
            window->updatePredictions();
        }

        state.showStationOnline();

        state.sWeatherStatus = WeatherStatusLine(reading);
        state.showStatusText(state.sWeatherStatus);

        UpdateWindPlot(state, reading, at);
        UpdateWindDirection(state, reading, at);
        UpdateWindSpeed(state, reading, at);
        UpdateWeatherWindow(state, reading, at);
        UpdateVP(state, reading, at);
        UpdateAADA(state, reading, at);
        UpdateABP(state, reading, at);
        UpdateRH(state, reading, at);
        UpdateGR(state, reading, at);
        UpdateCF(state, reading, at);
        UpdateADR(state, reading, at);

        if (!state.bDisplayMode)
            LogWeather(state, reading);
    } catch (...) {
        // Ends the handling of this reading; the next one starts afresh.
    }
}

void UpdateWindPlot(CirrodynState& state, WeatherData& r, const QTime& /*at*/)
{
    guarded([&] {
        RosePlotView* rose = state.weatherViews.rosePlot;
        if (!state.bRosePlotOpen || !rose)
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

void UpdateWindDirection(CirrodynState& state, WeatherData& r, const QTime& /*at*/)
{
    guarded([&] {
        WindDirectionView* dial = state.weatherViews.windDirection;
        if (!state.bWindDirectionOpen || !dial)
            return;
        dial->setDialCaption(numberText(r.WD));
        dial->setCaption("Wind Direction: " + numberText(r.WD) + " deg");
        dial->setDialValue(windDirectionDialValue(r.WD));
    });
}

void UpdateWindSpeed(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::WindSpeed);
        if (!view)
            return;
        view->chart("WS", pointTime(at), r.WS);
        view->setCaption("Wind Speed: " + numberText(r.WS) + " MPH  Gust: " + numberText(r.WG)
                         + " MPH");
    });
}

void UpdateWeatherWindow(CirrodynState& state, WeatherData& r, const QTime& /*at*/)
{
    guarded([&] {
        WeatherPanelView* panel = state.weatherViews.weather;
        if (!state.bWeatherOpen || !panel)
            return;
        panel->setCaption(state.sWeatherStatus);
        for (const WeatherField* field : panelFields())
            panel->setBoxText(field->boxName(), field->text(r));
    });
}

void UpdateVP(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::VP);
        if (!view)
            return;
        view->chart("VP", pointTime(at), r.VP);
        view->chart("TEMP", pointTime(at), r.Temp);
        view->setCaption("Vapor Pressure: " + numberText(r.VP) + " Temp: " + numberText(r.Temp)
                         + kDegree + "F");
    });
}

void UpdateAADA(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::AADA);
        if (!view)
            return;
        view->chart("AA", pointTime(at), r.AA);
        view->chart("DA", pointTime(at), r.DA);
        view->setCaption("Adjusted Altitude: " + numberText(r.AA) + " Density Altitude: "
                         + numberText(r.DA));
    });
}

void UpdateABP(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::ABP);
        if (!view)
            return;
        view->chart("ABP", pointTime(at), r.ABP);
        view->setCaption("Absolute Barometric Pressure: " + numberText(r.ABP));
    });
}

void UpdateRH(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::RH);
        if (!view)
            return;
        view->chart("RH", pointTime(at), r.RH);
        view->chart("TEMP", pointTime(at), r.Temp);
        view->setCaption("Relative Humidity: " + numberText(r.RH));
    });
}

void UpdateGR(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::GR);
        if (!view)
            return;
        view->chart("GR", pointTime(at), r.GR);
        view->setCaption("Grains per lb: " + numberText(r.GR));
    });
}

void UpdateCF(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::CF);
        if (!view)
            return;
        const std::optional<float> cf = correctionFactor(r.ABP, r.Temp, r.VP);
        if (!cf)
            return;
        view->chart("CF", pointTime(at), *cf);
        view->setCaption("Correction Factor: " + numberText(*cf));
    });
}

void UpdateADR(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        TrendView* view = state.trend(Trend::ADR);
        if (!view)
            return;
        view->chart("ADR", pointTime(at), r.ADR);
        view->setCaption("Air Density Ratio: " + numberText(r.ADR));
    });
}
