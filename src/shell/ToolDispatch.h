#pragma once
// Commands of the main window's tools, by tool name. Each subsystem's window code puts its
// commands here; a tool without a command is present in the bars and does nothing.
#include <QString>
#include <functional>
#include <map>

class ToolDispatch {
public:
    using Command = std::function<void()>;
    using NewRaceLogCommand = std::function<void(const QString& raceLogType)>;

    void set(const QString& name, Command command);
    bool has(const QString& name) const;
    // The command of tools named "new" and a race log type, and of miNewRaceLog (empty type).
    void setNewRaceLog(NewRaceLogCommand command) { m_newRaceLog = std::move(command); }

    // Runs the command of name: an exact match first, else a name beginning with "new" creates
    // a race log of the type after it. False when nothing ran.
    bool run(const QString& name) const;

private:
    std::map<QString, Command> m_commands;
    NewRaceLogCommand m_newRaceLog;
};
