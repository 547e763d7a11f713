#include "ToolTable.h"

void ToolTable::add(const QString& name, ToolCommand command)
{
    m_commands[name] = std::move(command);
}

bool ToolTable::contains(const QString& name) const
{
    return m_commands.count(name) > 0;
}

bool ToolTable::run(const QString& name, MainWindowHost& host) const
{
    if (name == QLatin1String("miNewRaceLog")) {
        if (!m_newRaceLog)
            return false;
        m_newRaceLog(host, QString());
        return true;
    }
    const auto found = m_commands.find(name);
    if (found != m_commands.end()) {
        if (!found->second)
            return false;
        found->second(host);
        return true;
    }
    if (name.startsWith(QLatin1String("new")) && m_newRaceLog) {
        m_newRaceLog(host, name.mid(3));
        return true;
    }
    return false;
}
