/*
 * Carries out the main window's race log commands: new, open, save, save as, save all, Excel
 * export and the two settings dialogs, each over frmLog windows held as MDI subwindows. One
 * RaceLogDesk per main window is found by its object name among the window's direct children and
 * made on first use; registerRaceLogTools binds each tool name to a lambda that finds the desk and
 * runs the matching member from the static tools table. Every new window first takes a slot in the
 * shared race log list, and that slot number becomes the window's index.
 */
#include "frmRaceLogs.h"

#include "Database.h"
#include "ExcelExport.h"
#include "frmConfiguration.h"
#include "frmLog.h"
#include "frmSelectLogColumns.h"
#include "frmSupport.h"
#include "platform/BusyCursor.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxWidgets.h"
#include "platform/Registry.h"
#include "shared/ChildWindow.h"
#include "shared/Support.h"
#include "shared/ToolTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <limits>
#include <memory>

namespace {
// Null when no subwindow is active or its widget is not a frmLog.
frmLog* raceLogIn(QMdiSubWindow* sub)
{
    return sub ? qobject_cast<frmLog*>(sub->widget()) : nullptr;
}

// Bounds-checked; an empty slot or a window of another type gives null.
frmLog* raceLogAt(const RaceLogList& raceLogs, size_t slot)
{
    return slot < raceLogs.RaceLogs.size() ? dynamic_cast<frmLog*>(raceLogs.RaceLogs[slot])
                                           : nullptr;
}
} // namespace

void registerRaceLogTools(ToolTable& tools)
{
    // Each name is captured by value, and the desk is looked up at every call, so it is made only
    // when a tool first runs.
    for (const QString& name : RaceLogDesk::toolNames())
        tools.add(name, [name](MainWindowHost& host) { RaceLogDesk::of(host).command(name); });
    // miNewRaceLog (no type) and the type tools "new" + type.
    tools.setNewRaceLog(
        [](MainWindowHost& host, const QString& type) { RaceLogDesk::of(host).NewRaceLog(type); });
}

RaceLogDesk& RaceLogDesk::of(MainWindowHost& host)
{
    QWidget* window = host.window();
    auto* desk =
        window->findChild<RaceLogDesk*>(QStringLiteral("raceLogDesk"), Qt::FindDirectChildrenOnly);
    // The desk is parented to the host window and named in its constructor, so later calls find
    // this same desk instead of making another.
    return desk ? *desk : *new RaceLogDesk(host);
}

// The race log tools; the main window keeps Close, Close All, Print, PDF Export and Predict.
const std::vector<RaceLogDesk::Tool>& RaceLogDesk::tools()
{
    // Built once on first call; toolNames follows its order, and command searches it by name.
    static const std::vector<Tool> tools{
        {QStringLiteral("miOpenRaceLog"), &RaceLogDesk::openRaceLog},
        {QStringLiteral("miSave"), &RaceLogDesk::save},
        {QStringLiteral("miSaveAs"), &RaceLogDesk::saveAs},
        {QStringLiteral("miSaveAll"), &RaceLogDesk::saveAll},
        {QStringLiteral("miExcelExport"), &RaceLogDesk::exportExcel},
        {QStringLiteral("miConfiguration"), &RaceLogDesk::configuration},
        {QStringLiteral("miSelectColumns"), &RaceLogDesk::selectColumns},
    };
    return tools;
}

const QStringList& RaceLogDesk::toolNames()
{
    static const QStringList names = [] {
        QStringList all;
        for (const Tool& tool : tools())
            all << tool.name;
        return all;
    }();
    return names;
}

RaceLogDesk::RaceLogDesk(MainWindowHost& host)
    : QObject(host.window()), m_host(host), m_raceLogs(host.raceLogs()), m_reading(host.reading()),
      m_switches(host.switches()), m_area(host.mdiArea())
{
    setObjectName(QStringLiteral("raceLogDesk"));
}

frmLog* RaceLogDesk::newWindow()
{
    auto window = std::make_unique<frmLog>(m_raceLogs, m_reading, m_switches);
    // The slot is taken before the range check. If the check fails, the unique_ptr deletes the
    // window on return. E.g. slot 32768 exceeds 32767, so null is returned.
    const int slot = m_raceLogs.takeRaceLogSlot(window.get());
    // A window's number is a 16-bit integer: past it, the window would be shown and paged
    // under another's number. The window gone frees its slot.
    if (slot > std::numeric_limits<qint16>::max())
        return nullptr;
    window->setIndex(slot);
    window->setBackColor(m_host.backgroundColor());
    connect(window.get(), &frmLog::statusText, this,
            [this](const QString& text) { m_host.showLastingStatus(text); });
    // Ownership passes to the caller, which parents the window into the MDI area.
    return window.release();
}

frmLog* RaceLogDesk::NewRaceLog(const QString& sRaceLogType)
{
    // QPointer becomes null if the window is deleted along the way, so the cleanup below never
    // touches a deleted window.
    QPointer<frmLog> window;
    try {
        window = newWindow();
        if (window) {
            // The type is set before load, so load sees it.
            window->setRaceLogType(sRaceLogType);
            auto* sub = qobject_cast<QMdiSubWindow*>(addChildWindow(m_area, window));
            window->load();
            sub->show();
            window->show();
            m_area->setActiveSubWindow(sub);
            window->setFocus();
            return window;
        }
    } catch (...) {
    }
    // A window half made would keep a slot unseen, yet be fed and predicted: it goes.
    if (window)
        window->discard();
    MsgBox(QStringLiteral("ERROR:\r\n  In creating new instance of race log!"), vbCritical,
           QStringLiteral("Race Log"));
    return nullptr;
}

bool RaceLogDesk::LoadRaceLog(const QString& sPath, const QString& sTitle)
{
    const QFileInfo file(sPath);
    // Returns false only for an empty path or title, a path that is not a visible file, or no free
    // slot; an already open or a refused file still returns true.
    if (sPath.isEmpty() || sTitle.isEmpty() || !file.isFile() || file.isHidden())
        return false;
    // A file already open comes to the front in its window, however it was reached: a second,
    // stale window would save over what the first has saved.
    if (RaceLogWindow* held = m_raceLogs.holding(sPath)) {
        if (auto* window = dynamic_cast<frmLog*>(held))
            bringForward(window);
        return true;
    }
    frmLog* window = newWindow();
    if (!window)
        return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(addChildWindow(m_area, window));
    window->load();
    // The subwindow stays hidden while the file loads, so a refused file is never seen half shown.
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
    window->setFocus();
    return true;
}

void RaceLogDesk::bringForward(frmLog* window)
{
    // Does nothing unless the window sits directly in an MDI subwindow; a minimized one is
    // restored before it is activated.
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    m_area->setActiveSubWindow(sub);
    window->setFocus();
}

void RaceLogDesk::openRaceLog()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Race Log");
    request.filter = kRaceLogFilter;
    request.folder = raceLogFolder();
    const QString chosen = chooseFile(m_host.window(), request);
    // Pending events are handled before the load, which runs under the busy cursor.
    QCoreApplication::processEvents();
    if (chosen.isEmpty())
        return;
    const QString title = QFileInfo(chosen).fileName();
    SetRegistryValue(kRaceLogPathKey, QStringLiteral("0"), GetTextBefore(chosen, title));
    bool loaded;
    {
        // The cursor is scoped to the load alone, so it is restored before any message box.
        BusyCursor busy;
        loaded = LoadRaceLog(chosen, title);
    }
    if (!loaded)
        MsgBox(notLoadedText(chosen), vbInformation, QStringLiteral("Cirrodyn - Load Race Log"));
}

frmLog* RaceLogDesk::activeRaceLog() const
{
    return raceLogIn(m_area->activeSubWindow());
}

void RaceLogDesk::exportExcel()
{
    // Returns at once while an export is running.
    if (excelExportRunning())
        return;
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
    SetRegistryValue(kRaceLogPathKey, QStringLiteral("0"),
                     GetTextBefore(chosen, QFileInfo(chosen).fileName()));
    // The folder is stored before the active window is checked, so with no race log active the
    // command ends with nothing exported.
    frmLog* window = activeRaceLog();
    if (!window)
        return;
    // An open cell edit is written back first, so the export includes it.
    window->commitEdit();
    // The office takes seconds, and the window thread goes on meanwhile (a later start's race
    // log, the station); the dialog keeps the racer's hands off the windows until it is done.
    QProgressDialog progress(QStringLiteral("Exporting the race log to Excel..."),
                             QStringLiteral("Cancel"), 0, 0, m_host.window());
    progress.setWindowTitle(QStringLiteral("Cirrodyn - Excel Export"));
    makeRoomForTitle(progress);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    connect(&progress, &QProgressDialog::canceled, &progress, [] { cancelExcelExport(); });
    progress.show();
    QString why;
    const bool exported = exportLogToExcel(chosen, window->log(), &why);
    progress.hide();
    // The export itself says nothing; a racer who finds no workbook should know why.
    if (exported)
        m_host.showLastingStatus(QStringLiteral("Race log exported to Excel: ")
                                 + QDir::toNativeSeparators(chosen));
    else if (why != kExcelExportCancelledText)
        MsgBox(QStringLiteral("The race log was not exported to Excel:\r\n  ") + why, vbExclamation,
               QStringLiteral("Cirrodyn - Excel Export"));
}

void RaceLogDesk::save()
{
    if (frmLog* window = activeRaceLog())
        window->saveLog(window->sFilePath());
}

void RaceLogDesk::saveAs()
{
    if (frmLog* window = activeRaceLog())
        window->saveLog(QString());
}

void RaceLogDesk::saveAll()
{
    // Every slot is tried; empty ones and windows that are not frmLog are skipped.
    for (size_t slot = 0; slot < m_raceLogs.RaceLogs.size(); ++slot)
        if (frmLog* window = raceLogAt(m_raceLogs, slot))
            window->saveLog(window->sFilePath());
}

void RaceLogDesk::configuration()
{
    frmConfiguration dialog(m_host.pagerFrequency(), m_host.window());
    dialog.exec();
}

void RaceLogDesk::selectColumns()
{
    frmSelectLogColumns dialog(m_host.window());
    dialog.exec();
}

void RaceLogDesk::command(const QString& name)
{
    // The table's seven names are distinct, so at most one tool runs; an unknown name does
    // nothing.
    for (const Tool& tool : tools())
        if (tool.name == name)
            (this->*tool.run)();
}
