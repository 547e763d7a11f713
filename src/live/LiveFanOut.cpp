#include "live/LiveFanOut.h"

#include "graphs/WeatherWindows.h"
#include "live/Globals.h"
#include "live/StatusText.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"
#include "shared/WeatherFields.h"
#include "shared/WeatherLog.h"

#include <array>
#include <limits>

namespace {
const QChar kDegree(0xB0);

// x of a trend point: the time of day of the reading.
double pointTime(const QTime& at)
{
    return float(toDayFraction(at));
}

// Runs an updater's body; an updater ends silently at its first failure.
template <typename F> void guarded(F&& body)
{
    try {
        body();
    } catch (...) {
    }
}

// The weather windows' updaters in the fan-out's order; `charts` marks those that add the
// reading in time (the trends) or to a sum with its needle (the rose).
struct WindowUpdater {
    void (*update)(CirrodynState&, WeatherData&, const QTime&);
    bool charts;
};
const WindowUpdater kWindowUpdaters[] = {
    {UpdateWindPlot, true},  {UpdateWindDirection, false},
    {UpdateWindSpeed, true}, {UpdateWeatherWindow, false},
    {UpdateVP, true},        {UpdateAADA, true},
    {UpdateABP, true},       {UpdateRH, true},
    {UpdateGR, true},        {UpdateCF, true},
    {UpdateADR, true},
};
} // namespace

void ParseWeatherRecord(CirrodynState& state, const QString& record)
{
    // An overflowing token only stops the tokenising; the fan-out runs either way.
    applyStationRecord(state.reading.udtWeather, record);
    runLiveFanOut(state, state.reading.udtWeather, clockTime());
}

void runLiveFanOut(CirrodynState& state, WeatherData& reading, const QTime& at)
{
    // The status text and the log keep the settings they read; one look at the store tells
    // both whether those changed. At most one a second: a change made here shows with the next
    // reading, one made by another program within the second.
    const RegistryCheckOnce settingsCheck(kSettingsCheckInterval);
    try {
        // By index: a prediction's message box lets windows open and close meanwhile.
        for (size_t slot = 0; slot < state.raceLogs.RaceLogs.size(); ++slot) {
            RaceLogWindow* window = state.raceLogs.RaceLogs[slot];
            if (!window)
                continue;
            if (state.switches.bAutoUpdates) {
                window->setTxtAA(numberText(reading.AA));
                window->setTxtVP(numberText(reading.VP));
            }
            window->updatePredictions();
        }

        state.showStationOnline();

        state.reading.sWeatherStatus = WeatherStatusLine(reading);
        state.showStatusText(state.reading.sWeatherStatus);

        // While a logged day loads, a point at the clock's time among the day's would start a
        // new day on the time axis for the rest of it: the charts take the reading after the load.
        const bool hold = state.held.holding;
        if (hold)
            state.held.readings.emplace_back(reading, at);
        for (const WindowUpdater& updater : kWindowUpdaters)
            if (!hold || !updater.charts)
                updater.update(state, reading, at);

        if (!state.switches.bDisplayMode)
            LogWeather(state.switches, state.weatherLog, reading);
    } catch (...) {
        // Ends the handling of this reading; the next one starts afresh.
    }
}

void chartHeldReadings(CirrodynState& state)
{
    std::vector<std::pair<WeatherData, QTime>> held;
    held.swap(state.held.readings);
    for (auto& [reading, at] : held)
        for (const WindowUpdater& updater : kWindowUpdaters)
            if (updater.charts)
                updater.update(state, reading, at);
}

void feedRose(CirrodynState& state, const WeatherData& r)
{
    RosePlotView* rose = state.views.rosePlot;
    if (!state.views.bRosePlotOpen || !rose)
        return;
    // The direction travels as a 16-bit value; one beyond that is the same compass direction
    // a number of turns away.
    qint32 wd = r.WD;
    if (wd < std::numeric_limits<qint16>::min() || wd > std::numeric_limits<qint16>::max())
        wd %= 360;
    float speed = float(r.WS);
    qint16 direction = qint16(wd);
    rose->setValue(speed, direction);
}

void UpdateWindPlot(CirrodynState& state, WeatherData& r, const QTime& /*at*/)
{
    guarded([&] {
        RosePlotView* rose = state.views.rosePlot;
        if (!state.views.bRosePlotOpen || !rose)
            return;
        rose->setCaption("Wind Direction: " + numberText(r.WD) + " deg  " + "Wind Speed: "
                         + numberText(r.WS) + " MPH  Gust: " + numberText(r.WG) + " MPH");
        feedRose(state, r);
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
        WindDirectionView* dial = state.views.windDirection;
        if (!state.views.bWindDirectionOpen || !dial)
            return;
        dial->setDialCaption(numberText(r.WD));
        dial->setCaption("Wind Direction: " + numberText(r.WD) + " deg");
        dial->setDialValue(windDirectionDialValue(r.WD));
    });
}

bool chartTrend(CirrodynState& state, Trend which, const WeatherData& r, double x)
{
    TrendView* view = state.views.trend(which);
    if (!view)
        return false;
    switch (which) {
    case Trend::WindSpeed:
        view->chart(QStringLiteral("WS"), x, r.WS);
        break;
    case Trend::VP:
        view->chart(QStringLiteral("VP"), x, r.VP);
        view->chart(QStringLiteral("TEMP"), x, r.Temp);
        break;
    case Trend::AADA:
        view->chart(QStringLiteral("AA"), x, r.AA);
        view->chart(QStringLiteral("DA"), x, r.DA);
        break;
    case Trend::ABP:
        view->chart(QStringLiteral("ABP"), x, r.ABP);
        break;
    case Trend::RH:
        view->chart(QStringLiteral("RH"), x, r.RH);
        view->chart(QStringLiteral("TEMP"), x, r.Temp);
        break;
    case Trend::GR:
        view->chart(QStringLiteral("GR"), x, r.GR);
        break;
    case Trend::CF: {
        const std::optional<float> cf = correctionFactor(r.ABP, r.Temp, r.VP);
        if (!cf)
            return false;
        view->chart(QStringLiteral("CF"), x, *cf);
        break;
    }
    case Trend::ADR:
        view->chart(QStringLiteral("ADR"), x, r.ADR);
        break;
    }
    return true;
}

void UpdateWindSpeed(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        if (!chartTrend(state, Trend::WindSpeed, r, pointTime(at)))
            return;
        state.views.trend(Trend::WindSpeed)
            ->setCaption("Wind Speed: " + numberText(r.WS) + " MPH  Gust: " + numberText(r.WG)
                         + " MPH");
    });
}

void UpdateWeatherWindow(CirrodynState& state, WeatherData& r, const QTime& /*at*/)
{
    guarded([&] {
        WeatherPanelView* panel = state.views.weather;
        if (!state.views.bWeatherOpen || !panel)
            return;
        // The box names are made once: the panel is filled with every reading.
        static const std::array<QString, kWeatherFieldCount> boxes = [] {
            std::array<QString, kWeatherFieldCount> names;
            for (size_t i = 0; i < names.size(); ++i)
                names[i] = panelFields()[i]->boxName();
            return names;
        }();
        panel->setCaption(state.reading.sWeatherStatus);
        for (size_t i = 0; i < boxes.size(); ++i)
            panel->setBoxText(boxes[i], panelFields()[i]->text(r));
    });
}

void UpdateVP(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        if (!chartTrend(state, Trend::VP, r, pointTime(at)))
            return;
        state.views.trend(Trend::VP)->setCaption("Vapor Pressure: " + numberText(r.VP)
                                                 + " Temp: " + numberText(r.Temp) + kDegree + "F");
    });
}

void UpdateAADA(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        if (!chartTrend(state, Trend::AADA, r, pointTime(at)))
            return;
        state.views.trend(Trend::AADA)
            ->setCaption("Adjusted Altitude: " + numberText(r.AA)
                         + " Density Altitude: " + numberText(r.DA));
    });
}

void UpdateABP(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        if (!chartTrend(state, Trend::ABP, r, pointTime(at)))
            return;
        state.views.trend(Trend::ABP)
            ->setCaption("Absolute Barometric Pressure: " + numberText(r.ABP));
    });
}

void UpdateRH(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        if (!chartTrend(state, Trend::RH, r, pointTime(at)))
            return;
        state.views.trend(Trend::RH)->setCaption("Relative Humidity: " + numberText(r.RH));
    });
}

void UpdateGR(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        if (!chartTrend(state, Trend::GR, r, pointTime(at)))
            return;
        state.views.trend(Trend::GR)->setCaption("Grains per lb: " + numberText(r.GR));
    });
}

void UpdateCF(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        // A correction factor that cannot be computed charts nothing and keeps the caption.
        if (!chartTrend(state, Trend::CF, r, pointTime(at)))
            return;
        state.views.trend(Trend::CF)->setCaption(
            "Correction Factor: " + numberText(*correctionFactor(r.ABP, r.Temp, r.VP)));
    });
}

void UpdateADR(CirrodynState& state, WeatherData& r, const QTime& at)
{
    guarded([&] {
        if (!chartTrend(state, Trend::ADR, r, pointTime(at)))
            return;
        state.views.trend(Trend::ADR)->setCaption("Air Density Ratio: " + numberText(r.ADR));
    });
}
