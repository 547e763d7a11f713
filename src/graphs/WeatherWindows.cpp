/*
 * Lets each weather window register or drop its view so that a view and its open flag always
 * change together. slotOf maps a Trend to a pair of member pointers (flag and view), so setTrend
 * and trend share one switch and cannot pair a flag with the wrong view.
 */
#include "WeatherWindows.h"

namespace {
// Member pointers, applied to a WeatherViews object with ->*.
struct TrendSlot {
    bool WeatherViews::*open;
    TrendView* WeatherViews::*view;
};

TrendSlot slotOf(Trend trend)
{
    switch (trend) {
    case Trend::WindSpeed:
        return {&WeatherViews::bWindSpeedOpen, &WeatherViews::windSpeed};
    case Trend::VP:
        return {&WeatherViews::bVPOpen, &WeatherViews::vp};
    case Trend::AADA:
        return {&WeatherViews::bAADAOpen, &WeatherViews::aada};
    case Trend::ABP:
        return {&WeatherViews::bABPOpen, &WeatherViews::abp};
    case Trend::RH:
        return {&WeatherViews::bRHOpen, &WeatherViews::rh};
    case Trend::GR:
        return {&WeatherViews::bGROpen, &WeatherViews::gr};
    case Trend::CF:
        return {&WeatherViews::bCFOpen, &WeatherViews::cf};
    // ADR, and any value outside the listed enumerators, fall through to the adr slot.
    case Trend::ADR:
        break;
    }
    return {&WeatherViews::bADROpen, &WeatherViews::adr};
}
} // namespace

void WeatherViews::setWeatherPanel(WeatherPanelView* view)
{
    weather = view;
    bWeatherOpen = view != nullptr;
}

void WeatherViews::setRosePlot(RosePlotView* view)
{
    rosePlot = view;
    bRosePlotOpen = view != nullptr;
}

void WeatherViews::setWindDirection(WindDirectionView* view)
{
    windDirection = view;
    bWindDirectionOpen = view != nullptr;
}

void WeatherViews::setTrend(Trend trend, TrendView* view)
{
    const TrendSlot slot = slotOf(trend);
    this->*slot.view = view;
    this->*slot.open = view != nullptr;
}

TrendView* WeatherViews::trend(Trend trend) const
{
    const TrendSlot slot = slotOf(trend);
    // A view pointer left set while its flag is clear is still returned as nullptr.
    return this->*slot.open ? this->*slot.view : nullptr;
}
