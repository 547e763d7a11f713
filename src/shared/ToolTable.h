#pragma once
// The commands of the main window's tools, by the tool's name. Each subsystem's window code
// adds its own (registerShellTools, ...); the main window only looks them up.
#include <QColor>
#include <QString>
#include <functional>
#include <map>

struct CirrodynState;
struct LiveReading;
struct RaceLogList;
struct Switches;
struct WeatherViews;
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
    // The owned state whole, for the program's own commands; a subsystem's tools take the
    // parts they use.
    virtual CirrodynState& state() = 0;
    virtual RaceLogList& raceLogs() = 0;
    virtual LiveReading& reading() = 0;
    virtual Switches& switches() = 0;
    virtual WeatherViews& views() = 0;
    virtual PluvexLink& link() = 0;
    virtual Pager& pager() = 0;
    // The pager's interval in ticks of its timer.
    virtual int& pagerFrequency() = 0;
    // The text of the custom page box.
    virtual QString pageMessage() const = 0;
    // The background colour that a child window takes when it loads.
    virtual QColor backgroundColor() const = 0;
    // Shows a line in the status bar, where the weather status stands until the next reading.
    virtual void showStatus(const QString& text) = 0;
    // Shows a line that the readings leave standing for kLastingStatusSeconds, long enough to
    // read where a file went.
    virtual void showLastingStatus(const QString& text) = 0;
};

constexpr int kLastingStatusSeconds = 10;

using ToolCommand = std::function<void(MainWindowHost& host)>;
// The command of the tools named "new" and a race log type, and of miNewRaceLog (empty type).
using NewRaceLogCommand = std::function<void(MainWindowHost& host, const QString& raceLogType)>;

class ToolTable {
public:
    // A second command for one name replaces the first.
    void add(const QString& name, ToolCommand command);
    bool contains(const QString& name) const;
    void setNewRaceLog(NewRaceLogCommand command) { m_newRaceLog = std::move(command); }
    // Runs the command of name: an exact match (letter case counts) first, else a name that
    // begins with "new" creates a race log of the type after it. False when nothing ran. A
    // command that throws is said as runReported says it, by caption, the caption of the tool
    // that the racer chose.
    bool run(const QString& name, MainWindowHost& host, const QString& caption) const;
    // True when run would find a command for name.
    bool runs(const QString& name) const;

private:
    std::map<QString, ToolCommand> m_commands;
    NewRaceLogCommand m_newRaceLog;
};

// The topic a command is said by: its caption without its & marks and dots ("Save All" for
// "Save All", "Print" for "Print...", "Get Slipcard & Weather" for "Get Slipcard && Weather...").
QString commandTopic(const QString& caption);

// Runs command, the command of the tool or pop-up item of that caption. One that throws ends
// there and is said to the racer by the command's topic and what went wrong (titled
// "Cirrodyn - " and the topic), rather than ending the program or passing unseen; false then.
bool runReported(const QString& caption, const std::function<void()>& command);
