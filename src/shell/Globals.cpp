#include "Globals.h"

#include <algorithm>

namespace {
struct TrendSlot {
    bool CirrodynState::*open;
    TrendView* WeatherViews::*view;
};

TrendSlot slotOf(Trend trend)
{
    switch (trend) {
    case Trend::WindSpeed: return {&CirrodynState::bWindSpeedOpen, &WeatherViews::windSpeed};
    case Trend::VP: return {&CirrodynState::bVPOpen, &WeatherViews::vp};
    case Trend::AADA: return {&CirrodynState::bAADAOpen, &WeatherViews::aada};
    case Trend::ABP: return {&CirrodynState::bABPOpen, &WeatherViews::abp};
    case Trend::RH: return {&CirrodynState::bRHOpen, &WeatherViews::rh};
    case Trend::GR: return {&CirrodynState::bGROpen, &WeatherViews::gr};
    case Trend::CF: return {&CirrodynState::bCFOpen, &WeatherViews::cf};
    case Trend::ADR: break;
    }
    return {&CirrodynState::bADROpen, &WeatherViews::adr};
}
}

void CirrodynState::setWeatherPanel(WeatherPanelView* view)
{
    weatherViews.weather = view;
    bWeatherOpen = view != nullptr;
}

void CirrodynState::setRosePlot(RosePlotView* view)
{
    weatherViews.rosePlot = view;
    bRosePlotOpen = view != nullptr;
}

void CirrodynState::setWindDirection(WindDirectionView* view)
{
    weatherViews.windDirection = view;
    bWindDirectionOpen = view != nullptr;
}

void CirrodynState::setTrend(Trend trend, TrendView* view)
{
    const TrendSlot slot = slotOf(trend);
    weatherViews.*slot.view = view;
    this->*slot.open = view != nullptr;
}

TrendView* CirrodynState::trend(Trend trend) const
{
    const TrendSlot slot = slotOf(trend);
    return this->*slot.open ? weatherViews.*slot.view : nullptr;
}

void CirrodynState::resetRaceLogs() { RaceLogs.assign(1, nullptr); }

int CirrodynState::takeRaceLogSlot(RaceLogWindow* window)
{
    auto free = std::find(RaceLogs.begin(), RaceLogs.end(), nullptr);
    if (free == RaceLogs.end()) {
        RaceLogs.push_back(window);
        return int(RaceLogs.size()) - 1;
    }
    *free = window;
    return int(free - RaceLogs.begin());
}

void CirrodynState::releaseRaceLogSlot(RaceLogWindow* window)
{
    for (auto& slot : RaceLogs)
        if (slot == window)
            slot = nullptr;
}

void CirrodynState::showStatusText(const QString& status) const
{
    if (statusSink)
        statusSink(status);
}

void CirrodynState::showStationOnline() const
{
    if (stationOnlineSink)
        stationOnlineSink();
}
