#pragma once
// The window of one open race log: the run grid gridLog with its in-cell editors (frmLogGrid),
// the side panel tabLog with the log's settings, notes and prediction inputs (frmLogPanel), and
// the pop-ups whose items are the window's commands (frmLogCommands). What it shows is a
// RaceLogModel; the window keeps its parts and that model in step.
#include "Database.h"
#include "OpenRaceLog.h"
#include "RaceLogFolder.h"
#include "RaceLogModel.h"
#include "UnsavedRaceLogs.h"
#include "frmLogCommands.h"
#include "racelog/RaceLogs.h"
#include "shared/ChildWindow.h"
#include "shared/PlacementKeys.h"

#include <QWidget>
#include <functional>
#include <optional>

class LogGrid;
class LogPanel;
class QMdiSubWindow;
struct LiveReading;
struct Switches;

inline const QString kRaceLogScreenKey = screenSettingsKey(QStringLiteral("frmLog"));
inline const QString kRaceLogFilter =
    QStringLiteral("Cirrodyn Race Log Files (*.qrl) |*.qrl|All Files (*.*) |*.*|");

class frmLog : public QWidget, public RaceLogWindow, public OpenRaceLog {
    Q_OBJECT
public:
    frmLog(RaceLogList& raceLogs, const LiveReading& reading, Switches& switches,
           QWidget* parent = nullptr);
    ~frmLog() override;

    // Set by the creator before load.
    void setIndex(int slot) { m_log.iIndex = qint16(slot); }
    void setRaceLogType(const QString& type) { m_log.sRaceLogType = type; }
    // The main window's background, for the window, its side panel and the grid outside the
    // cells.
    void setBackColor(const QColor& color);

    // The window's load: placement, grid layout, tracks, the defaults of its type, run 1 as
    // the reference run, the first run cell current.
    void load();
    // The window's file.
    void logFile(const QString& sPath, const QString& sFile);
    // Fills the window from the file at path and stripes the grid. A file that is not read
    // completely is said, and the window is then not bound to it.
    bool loadFile(const QString& path);
    // True when the last loadFile refused the file as a whole (nothing of it was read).
    bool fileRefused() const { return m_refused; }
    // Closes the window without offering to save: nothing in it came from the user.
    void discard();
    // Offers to save: asks for a known file, asks for a name otherwise. False when a save was
    // attempted and failed (after its message, which whyNot gets when given), and when the racer
    // would not save over a file that is there and is not the window's own as it last read or
    // wrote it (whyNot says so).
    bool saveLog(const QString& sPath, QString* whyNot = nullptr);

    QString sFilePath() const override { return m_log.sFilePath; }
    std::optional<FileContent> fileAsKnown() const override { return m_fileAsKnown; }
    QString sFileName() const { return m_log.sFileName; }
    QString sRaceLogType() const { return m_log.sRaceLogType; }
    std::optional<qint32> fLabel(qint64 lRow, qint64 lCol) const
    {
        return m_log.fLabel(lRow, lCol);
    }
    const RaceLogModel& log() const { return m_log; }
    // For readers outside that change the log (charts): call refresh() afterwards.
    RaceLogModel& log() { return m_log; }
    void refresh();

    // OpenRaceLog: the race-log charts read the runs and set the factor and the ratio.
    const RaceLogModel& raceLogModel() const override { return m_log; }
    void setTxtPF(const QString& text) override;
    void setTxtTSR(const QString& text) override;

    // RaceLogWindow: the live feed, the pager and the list fillers.
    int iIndex() const override { return m_log.iIndex; }
    void setTxtAA(const QString& text) override;
    void setTxtVP(const QString& text) override;
    void updatePredictions() override;
    QString sPagerMessage() const override { return m_log.sPagerMessage; }
    int chkPagerPredictions() const override;
    QString txtPageIdentifier() const override { return m_log.txtPageIdentifier; }

    // In-cell editing: the editor of the current cell opened by a key (32 for a click), and
    // the open editor's value written back into its cell.
    void editCell(int keyAscii);
    void commitEdit();
    QWidget* openEditor() const;

    // A command of the window's pop-ups, by its item name ("miCut", "miRacepak", "miAA"...). One
    // that throws is said to the racer by the item's caption (runReported).
    void command(const QString& name);
    // The run pop-up made ready for run (current row, ticks, Delete caption); false below the
    // last run. The column pop-up needs no preparation.
    bool prepareRunPopup(int run);

    // Side panel.
    bool panelOpen() const;
    void openPanel(int page);
    void togglePanel();

    // Other subsystems fill these: the print previews ("miIncrementalTimes", "miRaceLog", with
    // the grid and the title) and the run markers on the trend windows.
    static std::function<void(frmLog&, const QString& item, const QString& title)> previewHandler;
    static std::function<void(frmLog&)> annotationsHandler;

signals:
    // A line for the main window's status bar: where a command wrote its file.
    void statusText(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showCaption();
    // Asks before a save goes over a file at path that is not this window's own file as the
    // window last read or wrote it (another file chosen in Save As, or its own file changed by
    // another program since); false when the racer says No (whyNot says so).
    // over gets what the save may write over: the content the racer agreed to replace.
    bool saveOverFile(const QString& path, QString* whyNot, SaveOver& over);
    QMdiSubWindow* subWindow() const;

    RaceLogList& m_raceLogs;
    const LiveReading& m_reading;
    Switches& m_switches;
    RaceLogModel m_log;
    LogPanel* m_panel;
    LogGrid* m_grid;
    LogPopups m_popups;
    bool m_closing = false;
    bool m_refused = false;
    std::optional<FileContent> m_fileAsKnown; // its file as this window last read or wrote it
    quint64 m_knownAfter = 0; // the last save made here when the window last read or wrote it
    // Another program's version landed while a save of this window wrote the file, which the
    // window then knows none of: it changed the file in place or put another at its path.
    enum class WhileSaving { Unchanged, ChangedInPlace, Replaced };
    WhileSaving m_whileSaving = WhileSaving::Unchanged;
    KeptApart m_notSaved;        // why the last save that returned false left the file as it is
    ChildWindowLoad m_placement; // only a window in the main window's area keeps one
};
