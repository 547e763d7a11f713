#pragma once
// The main window's race log commands: new race logs by type, opening files (dialog, command
// line, a later start's handoff), the file commands on the active or on every race log window,
// printing routed to the active window, Predict for all, and the two race log dialogs.
#include <QObject>
#include <QString>

class QMainWindow;
class QMdiArea;
class QMenu;
class frmLog;
class frmMain;

class RaceLogDesk : public QObject {
public:
    // Registers the commands on the main window and builds the New Race Log list.
    explicit RaceLogDesk(frmMain& main);

    // Opens a race log file in a new window; says so when it cannot.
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
    frmLog* activeRaceLog() const;
    void openRaceLog();
    void closeAll();
    void printActive(bool pdf);
    void exportExcel();
    void addMissingTools();

    frmMain& m_main;
    QMdiArea* m_area;
};

// The command line of a start as one path: the words after the program name joined by blanks,
// without quotes around the whole.
QString commandLinePath(const QStringList& arguments);
