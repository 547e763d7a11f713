#pragma once
// The race log window's commands: each item of its pop-ups (and each key of its grid that
// stands for one) is one small function, found by the item's name. The pop-ups list the items
// in their menu order.
#include <QString>
#include <functional>

class LogPanel;
class QMenu;
class RaceLogModel;
class frmLog;
struct LiveReading;
struct RaceLogList;
struct Switches;

// What a command of the window reaches.
struct LogCommandScope {
    frmLog& window;
    LogPanel& panel;
    RaceLogModel& log;
    RaceLogList& raceLogs;
    const LiveReading& reading;
    Switches& switches;
};
using LogCommand = std::function<void(const LogCommandScope&)>;

// The command of an item's name; null for a name that is no item of the window.
const LogCommand* findLogCommand(const QString& name);

// The window's two pop-ups: the run pop-up over a run number, the column pop-up elsewhere with
// its Show Column sub-menu. An item, triggered, runs the window's command of its name.
class LogPopups {
public:
    explicit LogPopups(frmLog& window);
    QMenu* runPopup() const { return m_row; }
    QMenu* columnPopup() const { return m_column; }
    // The run pop-up made ready for run: Reference Run ticked when it is the reference run,
    // Delete captioned with its number.
    void prepareRun(int run, bool reference);
    // The Show Column items ticked as the race log shows its columns.
    void tickColumns(const RaceLogModel& log);
    // The caption of the item of that name as the pop-ups show it; the name for none.
    QString caption(const QString& name) const;

private:
    QMenu* m_row;
    QMenu* m_column;
    QMenu* m_showColumn;
};
