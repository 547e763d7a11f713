#pragma once
// Cirrodyn's main window: the child windows, the station link with its two timers, the status
// bar and the page tools. Every tool keeps its name as objectName; a click runs toolClick.
#include "Pager.h"
#include "PluvexLink.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The load steps; false when loading failed ("Detected problems while loading the MDI
    // form!" has been shown and the program must end).
    bool load();

    // Runs the command of a tool by its name.
    void toolClick(const QString& name);
    // Commands that the subsystems' windows bring, by tool name.
    void registerTool(const QString& name, std::function<void()> command);
    // Opens a race log file in a new window (the command line, a later start's handoff).
    std::function<void(const QString& sFileName)> OpenFile = [](const QString&) {};

    // The two timers' handlers, callable directly.
    void tmrMainTick();
    void tmrSendTick();

    // Tool by name, for the commands that enable or check them.
    QAction* tool(const QString& name) const;

    PluvexLink& link() { return m_link; }
    Pager& pager() { return m_pager; }
    bool pluvexOnline() const;

    QMdiArea* mdiArea;
    QLabel* lblStatus;
    QLabel* lblPluvex;
    QLineEdit* txtPageMessage;
    QTimer tmrSend;
    QTimer tmrMain;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A tool with its description (kept as the status tip) and tool tip; one hint serves as both.
    QAction* addTool(QWidget* owner, const QString& name, const QString& caption,
                     const QString& description, const QString& toolTip = QString());
    void buildBars();
    void showPortSettings();
    bool unload();

    PluvexLink m_link;
    Pager m_pager;
    std::map<QString, std::function<void()>> m_tools;
};
