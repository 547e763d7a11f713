#pragma once
// The main window's race log commands: new race logs by type, opening files (dialog, command
// line, a later start's handoff), the file commands on the active or on every race log window,
// printing routed to the active window, Predict for all, and the two race log dialogs.
#include <QObject>
#include <QString>
#include <QStringList>

class MainWindowHost;
class QMdiArea;
class QMenu;
class ToolTable;
class frmLog;
struct CirrodynState;

// The race log tools in the main window's table.
void registerRaceLogTools(ToolTable& tools);
// Opens a race log file in a new window of the main window, or says it cannot: the command
// line and a later start's handoff come here.
void openRaceLogFile(MainWindowHost& host, const QString& sFileName);

class RaceLogDesk : public QObject {
public:
    // The desk of a main window, made (with its tools and the New Race Log list) on first use.
    static RaceLogDesk& of(MainWindowHost& host);

    void OpenFile(const QString& sFileName);
    // A new window for the file: false when there is no such file or no window was made.
    bool LoadRaceLog(const QString& sPath, const QString& sTitle);
    // A new race log of a type (empty: the untyped defaults).
    frmLog* NewRaceLog(const QString& sRaceLogType);
    // The tools "new" + type of every stored race log type, in the band RaceLogType.
    void CreateRaceLogListing();

    // The commands of the tools, by name.
    void command(const QString& name);
    // The tool names this desk answers, in menu order.
    static const QStringList& toolNames();

    QMenu* RaceLogType = nullptr;

private:
    explicit RaceLogDesk(MainWindowHost& host);
    frmLog* activeRaceLog() const;
    frmLog* newWindow();
    void openRaceLog();
    void closeAll();
    void printActive(bool pdf);
    void exportExcel();
    void addMissingTools();

    MainWindowHost& m_host;
    CirrodynState& m_state;
    QMdiArea* m_area;
};

// The command line of a start as one path: the words after the program name joined by blanks,
// without quotes around the whole.
QString commandLinePath(const QStringList& arguments);
