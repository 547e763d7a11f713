/*
 * Lists the open race logs for the chart windows and resolves a chosen entry back to its log. Each
 * entry pairs the shown text with a reference of slot and generation. findRaceLog returns nullptr
 * when the slot is out of range or its generation differs from the one recorded, so another log
 * later put in the same slot is not taken for the chosen one.
 */
#include "RaceLogChoice.h"

std::vector<RaceLogEntry> raceLogEntries(const CirrodynState& state)
{
    std::vector<RaceLogEntry> entries;
    for (size_t slot = 0; slot < state.RaceLogs.size(); ++slot) {
        const RaceLogWindow* window = state.RaceLogs[slot];
        // Empty slots give no entry, so entry positions need not match slot numbers.
        if (!window)
            continue;
        QString text = window->txtPageIdentifier();
        if (text.isEmpty())
            text = QStringLiteral("Race Log# ") + QString::number(window->iIndex() + 1);
        entries.push_back({text, {qint64(slot), state.raceLogGeneration(qint64(slot))}});
    }
    return entries;
}

OpenRaceLog* findRaceLog(const CirrodynState& state, const RaceLogRef& ref)
{
    if (ref.slot < 0 || size_t(ref.slot) >= state.RaceLogs.size())
        return nullptr;
    if (state.raceLogGeneration(ref.slot) != ref.generation)
        return nullptr;
    // dynamic_cast gives nullptr when the window in the slot is not an OpenRaceLog.
    return dynamic_cast<OpenRaceLog*>(state.RaceLogs[size_t(ref.slot)]);
}
