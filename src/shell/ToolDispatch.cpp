/*
 * Maps tool names to commands and runs them by name; one race log command serves both miNewRaceLog
 * and any unregistered name that begins with "new".
 */
#include "ToolDispatch.h"

void ToolDispatch::set(const QString& name, Command command) { m_commands[name] = std::move(command); }

bool ToolDispatch::has(const QString& name) const { return m_commands.count(name) > 0; }

bool ToolDispatch::run(const QString& name) const
{
    if (name == QLatin1String("miNewRaceLog")) {
        if (!m_newRaceLog)
            return false;
        m_newRaceLog(QString());
        return true;
    }
    const auto it = m_commands.find(name);
    if (it != m_commands.end() && it->second) {
        it->second();
        return true;
    }
    // A registered name whose command is empty stops here and returns false; it never falls
    // through to the race log command. For "newDrag", mid(3) passes "Drag" as the type.
    if (it == m_commands.end() && name.startsWith(QLatin1String("new")) && m_newRaceLog) {
        m_newRaceLog(name.mid(3));
        return true;
    }
    return false;
}
