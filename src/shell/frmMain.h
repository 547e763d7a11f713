#pragma once
// Cirrodyn's main window: the child windows, the station link with its two timers, the status
// bar and the page tools. Every tool keeps its name as objectName; a click runs toolClick.
#include "Pager.h"
#include "PluvexLink.h"
#include "ToolTable.h"

#include <QMainWindow>
#include <QTimer>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
struct CirrodynState;

class frmMain : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    explicit frmMain(CirrodynState& state, QWidget* parent = nullptr);
    ~frmMain() override;

    // The load steps; false when loading failed ("Detected problems while loading the MDI
    // form!" has been shown and the program must end).
    bool load();

    // Runs the command of a tool by its name, from the tool table.
    void toolClick(const QString& name);
    ToolTable& tools() { return m_tools; }

    // The two timers' handlers, callable directly.
    void tmrMainTick();
    void tmrSendTick();

    // Tool by name, for the commands that enable or check them.
    QAction* tool(const QString& name) const;

    QWidget* window() override { return this; }
    QMdiArea* mdiArea() override { return m_mdiArea; }
    CirrodynState& state() override { return m_state; }
    PluvexLink& link() override { return m_link; }
    Pager& pager() override { return m_pager; }
    QString pageMessage() const override;
    bool pluvexOnline() const;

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
    bool unload();

    CirrodynState& m_state;
    QMdiArea* m_mdiArea;
    ToolTable m_tools;
    PluvexLink m_link;
    Pager m_pager;
};
