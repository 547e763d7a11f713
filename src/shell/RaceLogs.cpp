/*
 * Keeps the race log windows in reusable slots and stamps each taking of a slot with a new
 * generation number. The numbers are held in a vector beside RaceLogs that grows when needed.
 */
#include "RaceLogs.h"

#include <algorithm>

std::vector<RaceLogWindow*> RaceLogs(1, nullptr);

namespace {
std::vector<quint64> generations;  // per slot, beside RaceLogs
quint64 lastGeneration = 0;        // never reused, also across resetRaceLogs

void stampSlot(size_t slot)
{
    if (generations.size() <= slot)
        generations.resize(slot + 1, 0);
    generations[slot] = ++lastGeneration;
}
}

void resetRaceLogs()
{
    RaceLogs.assign(1, nullptr);
    // lastGeneration is kept, so numbers handed out after a reset never repeat earlier ones.
    generations.clear();
}

int takeRaceLogSlot(RaceLogWindow* window)
{
    auto free = std::find(RaceLogs.begin(), RaceLogs.end(), nullptr);
    if (free == RaceLogs.end()) {
        RaceLogs.push_back(window);
        stampSlot(RaceLogs.size() - 1);
        return int(RaceLogs.size()) - 1;
    }
    *free = window;
    // Example: with slots [A, nullptr, B], the new window goes into slot 1 and slot 1 gets the
    // next number.
    stampSlot(size_t(free - RaceLogs.begin()));
    return int(free - RaceLogs.begin());
}

void releaseRaceLogSlot(RaceLogWindow* window)
{
    for (auto& slot : RaceLogs)
        if (slot == window)
            slot = nullptr;
}

quint64 raceLogGeneration(qint64 slot)
{
    if (slot < 0 || size_t(slot) >= generations.size())
        return 0;
    return generations[size_t(slot)];
}
