#include "RaceLogs.h"

#include "OpenRaceLog.h"

#include <algorithm>

void RaceLogList::resetRaceLogs()
{
    RaceLogs.assign(1, nullptr);
    m_generations.clear();
}

int RaceLogList::takeRaceLogSlot(RaceLogWindow* window)
{
    auto free = std::find(RaceLogs.begin(), RaceLogs.end(), nullptr);
    const size_t slot = size_t(free - RaceLogs.begin());
    if (free == RaceLogs.end())
        RaceLogs.push_back(window);
    else
        *free = window;
    if (m_generations.size() <= slot)
        m_generations.resize(slot + 1, 0);
    m_generations[slot] = ++m_lastGeneration;
    return int(slot);
}

quint64 RaceLogList::raceLogGeneration(qint64 slot) const
{
    if (slot < 0 || size_t(slot) >= m_generations.size())
        return 0;
    return m_generations[size_t(slot)];
}

void RaceLogList::releaseRaceLogSlot(RaceLogWindow* window)
{
    for (auto& slot : RaceLogs)
        if (slot == window)
            slot = nullptr;
}

std::vector<RaceLogEntry> RaceLogList::entries() const
{
    std::vector<RaceLogEntry> list;
    for (size_t slot = 0; slot < RaceLogs.size(); ++slot) {
        const RaceLogWindow* window = RaceLogs[slot];
        if (!window)
            continue;
        QString text = window->txtPageIdentifier();
        if (text.isEmpty())
            text = QStringLiteral("Race Log# ") + QString::number(window->iIndex() + 1);
        list.push_back({text, {qint64(slot), raceLogGeneration(qint64(slot))}});
    }
    return list;
}

OpenRaceLog* RaceLogList::find(const RaceLogRef& ref) const
{
    if (ref.slot < 0 || size_t(ref.slot) >= RaceLogs.size())
        return nullptr;
    if (raceLogGeneration(ref.slot) != ref.generation)
        return nullptr;
    return dynamic_cast<OpenRaceLog*>(RaceLogs[size_t(ref.slot)]);
}
