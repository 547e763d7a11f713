#pragma once
// Cirrodyn's main window: the child windows, the station link with its two timers, the menus,
// tool bar and status bar. Every tool keeps its name as objectName; a click runs toolClick,
// which finds the tool's command by name in tools().
#include "live/Globals.h"
#include "live/Pager.h"
#include "live/PluvexLink.h"
#include "shared/ToolTable.h"

#include <QColor>
#include <QDateTime>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

class HandoffServer;
class PrintableWindow;
class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QToolBar;

class frmMain : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    explicit frmMain(CirrodynState& state, QWidget* parent = nullptr);
    ~frmMain() override;

    // The load steps; false when loading failed ("Detected problems while loading the MDI
    // form!" has been shown and the program must end).
    bool load();

    // Runs the command of a tool by its name; a command that fails is said by the tool's
    // caption.
    void toolClick(const QString& name);
    // The commands by tool name; the race log, chart and report windows add theirs.
    ToolTable& tools() { return m_tools; }

    // A child window that a view tool shows: create builds and loads it when it is not loaded.
    void setChildWindow(const QString& windowName, std::function<QWidget*()> create);
    // Loads the window when it is not loaded, shows it and brings it to the front.
    QWidget* showChildWindow(const QString& windowName);

    // Opens a race log file in a new window, or says that it cannot (the handoff of a later
    // start and the command line come here).
    void OpenFile(const QString& sFileName);
    // What opens the file: the race log windows set it. Until then nothing can be loaded.
    std::function<bool(const QString& path, const QString& title)> LoadRaceLog;
    // The replay of a daily weather log into the open charts.
    std::function<void(const QString& path)> LoadLoggedWeather;

    // The type tools "new<Type>" of the band RaceLogType, from the race log types in the store.
    void CreateRaceLogListing();

    // With on, listens for the paths of later starts; off stops listening. False when another
    // normal instance already listens.
    bool HookWindow(bool on);
    // Takes over the listener that the start put up before the window was there: the paths of
    // later starts come to this window from here on. False when it does not listen.
    bool HookWindow(HandoffServer* listening);

    // The two timers' handlers, callable directly.
    void tmrMainTick();
    void tmrSendTick();
    // Fills the keyboard, time and date fields of the status bar.
    void updateStatusFields();

    // Tool by name (the menu's where a tool stands in a menu and on the tool bar).
    QAction* tool(const QString& name) const;
    // A band: a menu, a pop-up band or the tool bar tbMain.
    QWidget* band(const QString& name) const;
    QAction* bandTool(const QString& bandName, const QString& toolName) const;

    // Background colour as the settings keep it: 0x00BBGGRR, or a system colour from 0x80000000.
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 value);
    // The colour a child window takes when it loads.
    QColor backgroundColor() const override;

    // The page where the help starts; set each time the window becomes active.
    QString helpFile() const { return m_helpFile; }

    // The dialogs of the commands; tests answer them. An empty path or no colour is Cancel.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)>
        chooseOpenFile;
    std::function<std::optional<QColor>(const QColor& current)> chooseColor;

    QWidget* window() override { return this; }
    QMdiArea* mdiArea() override { return m_mdiArea; }
    CirrodynState& state() override { return m_state; }
    RaceLogList& raceLogs() override { return m_state.raceLogs; }
    LiveReading& reading() override { return m_state.reading; }
    Switches& switches() override { return m_state.switches; }
    WeatherViews& views() override { return m_state.views; }
    PluvexLink& link() override { return m_link; }
    Pager& pager() override { return m_pager; }
    int& pagerFrequency() override { return m_pager.iPagerFrequency; }
    QString pageMessage() const override;
    void showStatus(const QString& text) override;
    void showLastingStatus(const QString& text) override;
    // A reading's status text: it waits while a lasting line stands.
    void showReadingStatus(const QString& text);
    bool pluvexOnline() const;

    QLabel* lblStatus;
    QLabel* lblPluvex;
    QLabel* lblINS;
    QLabel* lblCAPS;
    QLabel* lblNUM;
    QLabel* lblTIME;
    QLabel* lblDATE;
    QLineEdit* txtPageMessage;
    QTimer tmrSend;
    QTimer tmrMain;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* makeTool(QObject* owner, const struct ToolEntry& entry);
    void buildBars();
    void buildStatusBar();
    void wireCommands();
    void fillWindowList();
    void showAbout();
    void loadLoggedWeatherCommand();
    void replayWithProgress(const QString& path);
    void toggleOption(const QString& toolName, bool& flag);
    void closeAllChildWindows();
    void printActiveWindow(void (PrintableWindow::*command)());
    void refreshBars();
    void startCalculator();
    bool unload();
    // Opens the paths the handoff took, in the order they came.
    void openTakenPaths();

    CirrodynState& m_state;
    QMdiArea* m_mdiArea;
    PluvexLink m_link;
    Pager m_pager;
    ToolTable m_tools;
    QTimer m_clock;
    quint32 m_backColor;
    QString m_helpFile;
    QDateTime m_statusHeldUntil;
    HandoffServer* m_handoff = nullptr;
    QStringList m_takenPaths;
    std::map<QString, QMenu*> m_bands;
    QToolBar* m_tbMain = nullptr;
    QMenu* m_windowList = nullptr;
    std::map<QString, std::function<QWidget*()>> m_windowMakers;
};

// The desktop colour, chosen by No Fill; the designed colour of the window is the workspace's.
constexpr quint32 kDesktopColor = 0x80000001u;
constexpr quint32 kWorkspaceColor = 0x8000000Cu;
