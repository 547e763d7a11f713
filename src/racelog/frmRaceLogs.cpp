#include "frmRaceLogs.h"

#include "ExcelExport.h"
#include "frmConfiguration.h"
#include "frmLog.h"
#include "frmSelectLogColumns.h"
#include "frmSupport.h"
#include "platform/BusyCursor.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shell/Globals.h"
#include "shell/Support.h"
#include "shell/ToolTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {
struct ToolInfo {
    const char* name;
    const char* caption;
    const char* description;
};

// The race log tools of the File, Tools and Window menus, for a main window that lacks them.
const ToolInfo kTools[] = {
    {"miNewRaceLog", "&New Race Log", "Create New Race Log"},
    {"miOpenRaceLog", "&Open Race Log...", "Open Existing Race Log"},
    {"miClose", "&Close", "Close Active Window"},
    {"miSave", "Sa&ve", "Save Active Race Log"},
    {"miSaveAs", "Sav&e As...", "Save Race Log As..."},
    {"miSaveAll", "Save All", "Save All Open Log Files..."},
    {"miPrint", "Print...", "Print Active Window"},
    {"miPDFExport", "PDF Export...", "Export Active Window to Adobe Acrobat PDF file"},
    {"miExcelExport", "Excel Export...", "Export Active Race Log to Microsoft's Excel"},
    {"miConfiguration", "Configuration...", "Set Program Configuration Defaults"},
    {"miSelectColumns", "Select Log Columns...", "Select default viewable log columns"},
    {"miCloseAll", "Close All", "Close All Open Windows"},
    {"btnPredict", "Predict", "Force Prediction for All Race Logs"},
};

frmLog* raceLogIn(QMdiSubWindow* sub)
{
    return sub ? qobject_cast<frmLog*>(sub->widget()) : nullptr;
}

frmLog* raceLogAt(const CirrodynState& state, size_t slot)
{
    return slot < state.RaceLogs.size() ? dynamic_cast<frmLog*>(state.RaceLogs[slot]) : nullptr;
}
}

void registerRaceLogTools(ToolTable& tools)
{
    for (const QString& name : RaceLogDesk::toolNames())
        tools.add(name, [name](MainWindowHost& host) { RaceLogDesk::of(host).command(name); });
}

void openRaceLogFile(MainWindowHost& host, const QString& sFileName)
{
    RaceLogDesk::of(host).OpenFile(sFileName);
}

RaceLogDesk& RaceLogDesk::of(MainWindowHost& host)
{
    QWidget* window = host.window();
    auto* desk = window->findChild<RaceLogDesk*>(QStringLiteral("raceLogDesk"), Qt::FindDirectChildrenOnly);
    return desk ? *desk : *new RaceLogDesk(host);
}

QString commandLinePath(const QStringList& arguments)
{
    QString path = arguments.mid(1).join(QLatin1Char(' '));
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    return path;
}

const QStringList& RaceLogDesk::toolNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const ToolInfo& tool : kTools)
            list << QString::fromLatin1(tool.name);
        return list;
    }();
    return names;
}

RaceLogDesk::RaceLogDesk(MainWindowHost& host)
    : QObject(host.window()), m_host(host), m_state(host.state()), m_area(host.mdiArea())
{
    setObjectName(QStringLiteral("raceLogDesk"));
    addMissingTools();
    CreateRaceLogListing();
}

void RaceLogDesk::addMissingTools()
{
    // A main window that already has a tool keeps it; the command reaches it by name.
    auto* main = qobject_cast<QMainWindow*>(m_host.window());
    if (!main)
        return;
    QMenu* file = main->findChild<QMenu*>(QStringLiteral("miFile"));
    QToolBar* bar = main->findChild<QToolBar*>(QStringLiteral("tbMain"));
    QMenu* tools = main->findChild<QMenu*>(QStringLiteral("miTools"));
    QMenu* windows = main->findChild<QMenu*>(QStringLiteral("miWindow"));
    if (!tools) {
        tools = main->menuBar()->addMenu(QStringLiteral("&Tools"));
        tools->setObjectName(QStringLiteral("miTools"));
    }
    if (!windows) {
        windows = main->menuBar()->addMenu(QStringLiteral("&Window"));
        windows->setObjectName(QStringLiteral("miWindow"));
    }
    QAction* exit = main->findChild<QAction*>(QStringLiteral("miExit"));
    for (const ToolInfo& info : kTools) {
        const QString name = QString::fromLatin1(info.name);
        if (main->findChild<QAction*>(name))
            continue;
        auto* action = new QAction(QString::fromLatin1(info.caption), main);
        action->setObjectName(name);
        action->setStatusTip(QString::fromLatin1(info.description));
        action->setToolTip(QString::fromLatin1(info.description));
        connect(action, &QAction::triggered, this, [this, name] { command(name); });
        if (name == QLatin1String("btnPredict")) {
            if (bar)
                bar->insertAction(bar->actions().value(0), action);
        } else if (name == QLatin1String("miConfiguration") || name == QLatin1String("miSelectColumns")) {
            tools->addAction(action);
        } else if (name == QLatin1String("miCloseAll")) {
            windows->addAction(action);
        } else if (file) {
            file->insertAction(exit, action);
            if (name == QLatin1String("miClose") || name == QLatin1String("miSaveAll") ||
                name == QLatin1String("miExcelExport"))
                file->insertSeparator(exit);
        }
    }
}

void RaceLogDesk::CreateRaceLogListing()
{
    QWidget* main = m_host.window();
    RaceLogType = new QMenu(QStringLiteral("RaceLogType"), main);
    RaceLogType->setObjectName(QStringLiteral("RaceLogType"));
    QStringList types;
    if (GetRegistrySubKeys(kDefaultsKey, types)) {
        int id = 10000;
        for (const QString& type : types) {
            const QString name = QStringLiteral("new") + type;
            auto* action = new QAction(type, RaceLogType);
            action->setObjectName(name);
            action->setProperty("toolId", id++);
            action->setProperty("category", QStringLiteral("RaceLogType"));
            connect(action, &QAction::triggered, this, [this, type] { NewRaceLog(type); });
            RaceLogType->addAction(action);
        }
    }
    if (RaceLogType->isEmpty())
        return;
    // Every tool named miNewRaceLog (the menu's and the bar's) drops the band down.
    for (QAction* tool : main->findChildren<QAction*>(QStringLiteral("miNewRaceLog"))) {
        tool->setMenu(RaceLogType);
        for (QToolBar* bar : main->findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(tool)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

frmLog* RaceLogDesk::newWindow()
{
    auto* window = new frmLog(m_state);
    window->setIndex(m_state.takeRaceLogSlot(window));
    return window;
}

frmLog* RaceLogDesk::NewRaceLog(const QString& sRaceLogType)
{
    frmLog* window = newWindow();
    window->setRaceLogType(sRaceLogType);
    QMdiSubWindow* sub = m_area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->load();
    sub->show();
    window->show();
    m_area->setActiveSubWindow(sub);
    window->gridLog->setFocus();
    return window;
}

bool RaceLogDesk::LoadRaceLog(const QString& sPath, const QString& sTitle)
{
    const QFileInfo file(sPath);
    if (sPath.isEmpty() || sTitle.isEmpty() || !file.isFile() || file.isHidden())
        return false;
    frmLog* window = newWindow();
    QMdiSubWindow* sub = m_area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->load();
    sub->hide();
    window->logFile(sPath, sTitle);
    window->loadFile(sPath);
    // A file refused as a whole (it has said why) leaves no empty window behind.
    if (window->fileRefused()) {
        window->discard();
        return true;
    }
    sub->show();
    window->show();
    m_area->setActiveSubWindow(sub);
    window->gridLog->setFocus();
    return true;
}

void RaceLogDesk::OpenFile(const QString& sFileName)
{
    bool loaded;
    {
        BusyCursor busy;
        loaded = LoadRaceLog(sFileName, GetFileName(sFileName));
    }
    if (!loaded)
        MsgBox(QStringLiteral("Not able to load Race Log...\r\n") + sFileName, vbInformation,
               QStringLiteral("Cirrodyn - Load Race Log"));
}

void RaceLogDesk::openRaceLog()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Race Log");
    request.filter = kRaceLogFilter;
    request.folder = raceLogFolder();
    const QString chosen = chooseFile(m_host.window(), request);
    QCoreApplication::processEvents();
    if (chosen.isEmpty())
        return;
    const QString title = QFileInfo(chosen).fileName();
    SetRegistryValue(kRaceLogPathKey, QStringLiteral("0"), GetTextBefore(chosen, title));
    bool loaded;
    {
        BusyCursor busy;
        loaded = LoadRaceLog(chosen, title);
    }
    if (!loaded)
        MsgBox(QStringLiteral("Not able to load Race Log...\r\n") + chosen, vbInformation,
               QStringLiteral("Cirrodyn - Load Race Log"));
}

frmLog* RaceLogDesk::activeRaceLog() const
{
    return raceLogIn(m_area->activeSubWindow());
}

void RaceLogDesk::closeAll()
{
    for (size_t slot = 0; slot < m_state.RaceLogs.size(); ++slot) {
        frmLog* window = raceLogAt(m_state, slot);
        if (auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr)
            sub->close();
    }
    if (std::none_of(m_state.RaceLogs.begin(), m_state.RaceLogs.end(), [](RaceLogWindow* w) { return w != nullptr; }))
        m_state.resetRaceLogs();
    // Then every other child window; one that stays open ends the command.
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (sub->isVisible() && !sub->close())
            return;
}

void RaceLogDesk::printActive(bool pdf)
{
    QMdiSubWindow* sub = m_area->activeSubWindow();
    if (!sub)
        return;
    QWidget* window = sub->widget();
    const char* member = pdf ? "SaveAsPDF" : "PrintDocument";
    // The chart and preview windows offer these members by name; any other window does not.
    const QMetaObject* meta = window ? window->metaObject() : nullptr;
    const int at = meta ? meta->indexOfMethod(QByteArray(member) + "()") : -1;
    bool invoked = false;
    bool done = true;
    if (at >= 0 && !qobject_cast<frmLog*>(window)) {
        const QMetaMethod method = meta->method(at);
        invoked = method.returnType() == QMetaType::Bool
                      ? method.invoke(window, Qt::DirectConnection, Q_RETURN_ARG(bool, done))
                      : method.invoke(window, Qt::DirectConnection);
    }
    if (!invoked || !done)
        MsgBox(QStringLiteral("The Active Form does not support this feature."), vbInformation,
               QStringLiteral("Cirrodyn - Print"));
}

void RaceLogDesk::exportExcel()
{
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Excel File");
    request.fileName = QStringLiteral("log") + GetTodayString() + QStringLiteral(".xls");
    request.filter = QStringLiteral("Microsoft Excel Files (*.xls) |*.xls|All Files (*.*) |*.*|");
    request.folder = raceLogFolder();
    const QString chosen = chooseFile(m_host.window(), request);
    QCoreApplication::processEvents();
    if (chosen.isEmpty())
        return;
    SetRegistryValue(kRaceLogPathKey, QStringLiteral("0"), GetTextBefore(chosen, QFileInfo(chosen).fileName()));
    frmLog* window = activeRaceLog();
    if (!window)
        return;
    QString why;
    bool exported;
    {
        BusyCursor busy;
        window->commitEdit();
        exported = exportLogToExcel(chosen, window->log(), &why);
    }
    // The export itself says nothing; a racer who finds no workbook should know why.
    if (!exported)
        MsgBox(QStringLiteral("The race log was not exported to Excel:\r\n  ") + why, vbExclamation,
               QStringLiteral("Cirrodyn - Excel Export"));
}

void RaceLogDesk::command(const QString& name)
{
    if (name == QLatin1String("miNewRaceLog")) {
        NewRaceLog(QString());
    } else if (name == QLatin1String("miOpenRaceLog")) {
        openRaceLog();
    } else if (name == QLatin1String("miClose")) {
        if (QMdiSubWindow* sub = m_area->activeSubWindow())
            sub->close();
    } else if (name == QLatin1String("miSave")) {
        if (frmLog* window = activeRaceLog())
            window->saveLog(window->sFilePath());
    } else if (name == QLatin1String("miSaveAs")) {
        if (frmLog* window = activeRaceLog())
            window->saveLog(QString());
    } else if (name == QLatin1String("miSaveAll")) {
        for (size_t slot = 0; slot < m_state.RaceLogs.size(); ++slot)
            if (frmLog* window = raceLogAt(m_state, slot))
                window->saveLog(window->sFilePath());
    } else if (name == QLatin1String("miCloseAll")) {
        closeAll();
    } else if (name == QLatin1String("miPrint") || name == QLatin1String("miPDFExport")) {
        printActive(name == QLatin1String("miPDFExport"));
    } else if (name == QLatin1String("miExcelExport")) {
        exportExcel();
    } else if (name == QLatin1String("btnPredict")) {
        for (size_t slot = 0; slot < m_state.RaceLogs.size(); ++slot)
            if (RaceLogWindow* window = m_state.RaceLogs[slot])
                window->updatePredictions();
    } else if (name == QLatin1String("miConfiguration")) {
        frmConfiguration dialog(m_host.pager(), m_host.window());
        dialog.exec();
    } else if (name == QLatin1String("miSelectColumns")) {
        frmSelectLogColumns dialog(m_host.window());
        dialog.exec();
    }
}
