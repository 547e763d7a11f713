/*
 * Holds one command per tool name in an ordered map, and runs a command with whatever main window
 * host the caller passes in.
 */
#include "ToolTable.h"

void ToolTable::add(const QString& name, ToolCommand command)
{
    m_commands[name] = std::move(command);
}

bool ToolTable::contains(const QString& name) const { return m_commands.count(name) > 0; }

bool ToolTable::run(const QString& name, MainWindowHost& host) const
{
    const auto found = m_commands.find(name);
    if (found == m_commands.end())
        return false;
    found->second(host);
    return true;
}
