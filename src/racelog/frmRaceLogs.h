#pragma once
// The main window's race log commands: new race logs by type, opening files (the dialog, and
// the window that the main window's OpenFile asks for), the file commands on the active or on
// every race log window, the Excel export and the two race log dialogs.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class MainWindowHost;
class QMdiArea;
class ToolTable;
class frmLog;
struct RaceLogList;
struct LiveReading;
struct Switches;

// The race log tools in the main window's table.
void registerRaceLogTools(ToolTable& tools);

class RaceLogDesk : public QObject {
public:
    // The desk of a main window, made (with its tools and the New Race Log list) on first use.
    static RaceLogDesk& of(MainWindowHost& host);

    // A new window for the file, or the window that holds it already brought to the front:
    // false when there is no such file or no window was made.
    bool LoadRaceLog(const QString& sPath, const QString& sTitle);
    // A new race log of a type (empty: the untyped defaults).
    frmLog* NewRaceLog(const QString& sRaceLogType);

    // The commands of the tools, by name.
    void command(const QString& name);
    // The tool names this desk answers, in menu order.
    static const QStringList& toolNames();

private:
    // A tool's name and its command, one each.
    struct Tool {
        QString name;
        void (RaceLogDesk::*run)();
    };
    static const std::vector<Tool>& tools();

    explicit RaceLogDesk(MainWindowHost& host);
    frmLog* activeRaceLog() const;
    frmLog* newWindow();
    void bringForward(frmLog* window);
    void openRaceLog();
    void save();
    void saveAs();
    void saveAll();
    void exportExcel();
    void configuration();
    void selectColumns();

    MainWindowHost& m_host;
    RaceLogList& m_raceLogs;
    const LiveReading& m_reading;
    Switches& m_switches;
    QMdiArea* m_area;
};
