#include "RaceLogChoice.h"

#include "shell/RaceLogs.h"

std::vector<RaceLogEntry> raceLogEntries()
{
    std::vector<RaceLogEntry> entries;
    for (size_t slot = 0; slot < RaceLogs.size(); ++slot) {
        const RaceLogWindow* window = RaceLogs[slot];
        if (!window)
            continue;
        QString text = window->txtPageIdentifier();
        if (text.isEmpty())
            text = QStringLiteral("Race Log# ") + QString::number(window->iIndex() + 1);
        entries.push_back({text, {qint64(slot), raceLogGeneration(qint64(slot))}});
    }
    return entries;
}

OpenRaceLog* findRaceLog(const RaceLogRef& ref)
{
    if (ref.slot < 0 || size_t(ref.slot) >= RaceLogs.size())
        return nullptr;
    if (raceLogGeneration(ref.slot) != ref.generation)
        return nullptr;
    return dynamic_cast<OpenRaceLog*>(RaceLogs[size_t(ref.slot)]);
}
