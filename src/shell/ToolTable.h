#pragma once
// The commands of the main window's tools, by the tool's name. Each subsystem's window code
// adds its own (registerShellTools, ...); the main window only looks them up.
#include <QString>
#include <functional>
#include <map>

struct CirrodynState;
class Pager;
class PluvexLink;
class QMdiArea;
class QWidget;

// What a tool's command reaches of the main window.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    virtual QWidget* window() = 0;
    virtual QMdiArea* mdiArea() = 0;
    virtual CirrodynState& state() = 0;
    virtual PluvexLink& link() = 0;
    virtual Pager& pager() = 0;
    // The text of the custom page box.
    virtual QString pageMessage() const = 0;
};

using ToolCommand = std::function<void(MainWindowHost& host)>;

class ToolTable {
public:
    // A second command for one name replaces the first.
    void add(const QString& name, ToolCommand command);
    bool contains(const QString& name) const;
    // Runs the command of name; false when no command has that name.
    bool run(const QString& name, MainWindowHost& host) const;

private:
    std::map<QString, ToolCommand> m_commands;
};
