/*
 * Takes each station reading from its parsed record to all its consumers: the race log windows,
 * the status bar, the weather windows and the weather log. ParseWeatherRecord fills udtWeather and
 * calls runLiveFanOut, which walks the race log slots, publishes the status line and then calls
 * every updater in a fixed order. Each updater checks its window's open flag and view before
 * touching it, and runs inside guarded, so a failure ends only that updater; runLiveFanOut's own
 * catch stops the rest of that reading. The trend updaters chart through chartTrend, which the log
 * replay shares, and only then set their captions.
 */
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
// Degree sign (U+00B0), appended to the temperature in the vapour pressure caption.
const QChar kDegree(0xB0);

// x of a trend point: the time of day at the moment the point is added.
double pointTime() { return float(toDayFraction(clockTime())); }

// Runs an updater's body; an updater ends silently at its first failure.
template <typename F>
void guarded(F&& body)
{
    // Swallows every exception, so a failure in one window never stops the updaters that come
    // after it in runLiveFanOut.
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
            // A window closed during an earlier slot's message box leaves nullptr in its slot. The
            // size is read again on each pass, so slots added meanwhile are visited too.
            RaceLogWindow* window = RaceLogs[slot];
            if (!window)
                continue;
            // The reading overwrites the window's altitude and vapour pressure fields only when
            // automatic updates are on; the prediction is renewed either way.
            if (bAutoUpdates) {
                window->setTxtAA(numberText(reading.AA));
                window->setTxtVP(numberText(reading.VP));
            }
            window->updatePredictions();
        }

        showStationOnline();

        // This is stored before the updaters run because UpdateWeatherWindow uses sWeatherStatus
        // as its caption.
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

        // The display-only instance never writes the weather log.
        if (!bDisplayMode)
            LogWeather();
    } catch (...) {
        // Ends the handling of this reading; the next one starts afresh.
    }
}

void feedRose(const WeatherData& r)
{
    RosePlotView* rose = weatherViews.rosePlot;
    if (!bRosePlotOpen || !rose)
        return;
    // The direction travels as a 16-bit value; one beyond that is the same compass direction
    // a number of turns away.
    qint32 wd = r.WD;
    // Example: 40000 is beyond 32767, and 40000 % 360 gives 40. A value inside 16 bits passes
    // unchanged, even when it is past 360.
    if (wd < std::numeric_limits<qint16>::min() || wd > std::numeric_limits<qint16>::max())
        wd %= 360;
    float speed = float(r.WS);
    qint16 direction = qint16(wd);
    rose->setValue(speed, direction);
}

void UpdateWindPlot(WeatherData& r)
{
    guarded([&] {
        if (!bRosePlotOpen || !weatherViews.rosePlot)
            return;
        weatherViews.rosePlot->setCaption("Wind Direction: " + numberText(r.WD) + " deg  "
                                          + "Wind Speed: " + numberText(r.WS) + " MPH  Gust: "
                                          + numberText(r.WG) + " MPH");
        feedRose(r);
    });
}

int windDirectionDialValue(qint32 WD)
{
    // Examples: 10 and 22 give 17, 23 gives 23 / 22 + 1 = 2, 90 gives 4 + 1 = 5, and 359 gives 16
    // + 1 = 17, so directions near 0 and near 360 share the value 17.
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

namespace {
// Ties a trend to its open flag and to the WeatherViews member that holds its view, so chartTrend
// checks and reaches every trend in the same way.
struct TrendRoute {
    bool* flag;
    TrendView* WeatherViews::*view;
};

TrendRoute route(Trend which)
{
    switch (which) {
    case Trend::WindSpeed: return {&bWindSpeedOpen, &WeatherViews::windSpeed};
    case Trend::VP: return {&bVPOpen, &WeatherViews::vp};
    case Trend::AADA: return {&bAADAOpen, &WeatherViews::aada};
    case Trend::ABP: return {&bABPOpen, &WeatherViews::abp};
    case Trend::RH: return {&bRHOpen, &WeatherViews::rh};
    case Trend::GR: return {&bGROpen, &WeatherViews::gr};
    case Trend::CF: return {&bCFOpen, &WeatherViews::cf};
    case Trend::ADR: return {&bADROpen, &WeatherViews::adr};
    }
    // Reached only for a value outside the enum.
    return {nullptr, nullptr};
}
}

bool chartTrend(Trend which, const WeatherData& r, double x)
{
    const TrendRoute to = route(which);
    TrendView* view = weatherViews.*to.view;
    // The flag and the view must both be present. If either is missing, nothing is charted and
    // false is returned, and the calling updater then skips its caption.
    if (!*to.flag || !view)
        return false;
    switch (which) {
    case Trend::WindSpeed: view->chart(QStringLiteral("WS"), x, r.WS); break;
    case Trend::VP: view->chart(QStringLiteral("VP"), x, r.VP); view->chart(QStringLiteral("TEMP"), x, r.Temp); break;
    case Trend::AADA: view->chart(QStringLiteral("AA"), x, r.AA); view->chart(QStringLiteral("DA"), x, r.DA); break;
    case Trend::ABP: view->chart(QStringLiteral("ABP"), x, r.ABP); break;
    case Trend::RH: view->chart(QStringLiteral("RH"), x, r.RH); view->chart(QStringLiteral("TEMP"), x, r.Temp); break;
    case Trend::GR: view->chart(QStringLiteral("GR"), x, r.GR); break;
    case Trend::CF: {
        // When no factor comes back, nothing is charted and false is returned; UpdateCF relies on
        // true meaning that a value exists.
        const std::optional<float> cf = correctionFactor(r.ABP, r.Temp, r.VP);
        if (!cf)
            return false;
        view->chart(QStringLiteral("CF"), x, *cf);
        break;
    }
    case Trend::ADR: view->chart(QStringLiteral("ADR"), x, r.ADR); break;
    }
    return true;
}

void UpdateWindSpeed(WeatherData& r)
{
    guarded([&] {
        if (!chartTrend(Trend::WindSpeed, r, pointTime()))
            return;
        weatherViews.windSpeed->setCaption("Wind Speed: " + numberText(r.WS) + " MPH  Gust: "
                                           + numberText(r.WG) + " MPH");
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
        if (!chartTrend(Trend::VP, r, pointTime()))
            return;
        weatherViews.vp->setCaption("Vapor Pressure: " + numberText(r.VP) + " Temp: "
                                    + numberText(r.Temp) + kDegree + "F");
    });
}

void UpdateAADA(WeatherData& r)
{
    guarded([&] {
        if (!chartTrend(Trend::AADA, r, pointTime()))
            return;
        weatherViews.aada->setCaption("Adjusted Altitude: " + numberText(r.AA)
                                      + " Density Altitude: " + numberText(r.DA));
    });
}

void UpdateABP(WeatherData& r)
{
    guarded([&] {
        if (!chartTrend(Trend::ABP, r, pointTime()))
            return;
        weatherViews.abp->setCaption("Absolute Barometric Pressure: " + numberText(r.ABP));
    });
}

void UpdateRH(WeatherData& r)
{
    guarded([&] {
        if (!chartTrend(Trend::RH, r, pointTime()))
            return;
        weatherViews.rh->setCaption("Relative Humidity: " + numberText(r.RH));
    });
}

void UpdateGR(WeatherData& r)
{
    guarded([&] {
        if (!chartTrend(Trend::GR, r, pointTime()))
            return;
        weatherViews.gr->setCaption("Grains per lb: " + numberText(r.GR));
    });
}

void UpdateCF(WeatherData& r)
{
    guarded([&] {
        // A correction factor that cannot be computed charts nothing and keeps the caption.
        if (!chartTrend(Trend::CF, r, pointTime()))
            return;
        // chartTrend returned true only because correctionFactor gave a value for these same three
        // inputs, so this second call has a value to dereference.
        weatherViews.cf->setCaption("Correction Factor: "
                                    + numberText(*correctionFactor(r.ABP, r.Temp, r.VP)));
    });
}

void UpdateADR(WeatherData& r)
{
    guarded([&] {
        if (!chartTrend(Trend::ADR, r, pointTime()))
            return;
        weatherViews.adr->setCaption("Air Density Ratio: " + numberText(r.ADR));
    });
}
