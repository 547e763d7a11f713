#include "RaceLogs.h"

#include <algorithm>

std::vector<RaceLogWindow*> RaceLogs(1, nullptr);

void resetRaceLogs() { RaceLogs.assign(1, nullptr); }

int takeRaceLogSlot(RaceLogWindow* window)
{
    auto free = std::find(RaceLogs.begin(), RaceLogs.end(), nullptr);
    if (free == RaceLogs.end()) {
        RaceLogs.push_back(window);
        return int(RaceLogs.size()) - 1;
    }
    *free = window;
    return int(free - RaceLogs.begin());
}

void releaseRaceLogSlot(RaceLogWindow* window)
{
    for (auto& slot : RaceLogs)
        if (slot == window)
            slot = nullptr;
}
