/*
 * Keeps CirrodynState's open flags in step with its weather view pointers, and hands out race log
 * slots. Each setter stores a view and sets its flag from whether the view is null. Trends go
 * through slotOf, which pairs a flag with a view member. Slots reuse the first empty entry and get
 * a fresh generation, so a reused slot number can be told apart from an old one.
 */
#include "Globals.h"

#include <algorithm>

namespace {
struct TrendSlot {
    bool CirrodynState::*open;
    TrendView* WeatherViews::*view;
};

// ADR, and any value outside the enum, falls through to the ADR pair, so every call returns usable
// members.
TrendSlot slotOf(Trend trend)
{
    switch (trend) {
    case Trend::WindSpeed:
        return {&CirrodynState::bWindSpeedOpen, &WeatherViews::windSpeed};
    case Trend::VP:
        return {&CirrodynState::bVPOpen, &WeatherViews::vp};
    case Trend::AADA:
        return {&CirrodynState::bAADAOpen, &WeatherViews::aada};
    case Trend::ABP:
        return {&CirrodynState::bABPOpen, &WeatherViews::abp};
    case Trend::RH:
        return {&CirrodynState::bRHOpen, &WeatherViews::rh};
    case Trend::GR:
        return {&CirrodynState::bGROpen, &WeatherViews::gr};
    case Trend::CF:
        return {&CirrodynState::bCFOpen, &WeatherViews::cf};
    case Trend::ADR:
        break;
    }
    return {&CirrodynState::bADROpen, &WeatherViews::adr};
}
} // namespace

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

void CirrodynState::resetRaceLogs()
{
    RaceLogs.assign(1, nullptr);
    raceLogGenerations.clear();
}

int CirrodynState::takeRaceLogSlot(RaceLogWindow* window)
{
    auto free = std::find(RaceLogs.begin(), RaceLogs.end(), nullptr);
    // When no entry is free, slot equals RaceLogs.size(), which is where push_back puts window.
    const size_t slot = size_t(free - RaceLogs.begin());
    if (free == RaceLogs.end())
        RaceLogs.push_back(window);
    else
        *free = window;
    // Generations can be shorter than RaceLogs, for example empty right after resetRaceLogs. Slot
    // 0 then grows the list from 0 to 1 entry.
    if (raceLogGenerations.size() <= slot)
        raceLogGenerations.resize(slot + 1, 0);
    raceLogGenerations[slot] = ++lastRaceLogGeneration;
    return int(slot);
}

quint64 CirrodynState::raceLogGeneration(qint64 slot) const
{
    // Out-of-range slots read 0, the same value that resize gives to entries no take has stamped.
    if (slot < 0 || size_t(slot) >= raceLogGenerations.size())
        return 0;
    return raceLogGenerations[size_t(slot)];
}

void CirrodynState::releaseRaceLogSlot(RaceLogWindow* window)
{
    // Releasing keeps the slot's generation, and only the next take of that slot stamps a new one.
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
