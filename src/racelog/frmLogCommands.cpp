/*
 * Maps each pop-up item name to one small command function over a LogCommandScope, and builds the
 * window's two pop-ups from a fixed item table. The item's object name is what ties a menu entry
 * to its function: triggering an item calls the window's command with that name, and the window
 * finds the function through findLogCommand. The name-to-command map is built once, on the first
 * lookup, and is never changed afterwards. Before a pop-up is shown, prepareRun and tickColumns
 * bring its ticks and captions in line with the race log, and caption reads them back by name.
 */
#include "frmLogCommands.h"

#include "Racepak.h"
#include "RunCompletion.h"
#include "RunImports.h"
#include "frmLog.h"
#include "frmLogPanel.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/LiveReading.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <map>

namespace {

void notAvailable(const QString& what)
{
    // Used by the commands whose work is done through a static handler of frmLog when no handler
    // has been set.
    MsgBox(what + QStringLiteral(" is not available in this version."), vbInformation,
           QStringLiteral("Cirrodyn"));
}

// ---- the commands, one each ----------------------------------------------------------------

void referenceRun(const LogCommandScope& s)
{
    s.log.miReferenceRun();
}

void completeRun(const LogCommandScope& s)
{
    runComplete(s.log);
}

void loggedWeather(const LogCommandScope& s)
{
    getLoggedWeather(s.switches, s.log);
}

void currentWeather(const LogCommandScope& s)
{
    getCurrentWeather(s.log, s.reading.udtWeather, !s.reading.sWeatherStatus.isEmpty());
}

void slipcardAndWeather(const LogCommandScope& s)
{
    // The import's boxes let events run: the window may have been closed meanwhile.
    QPointer<frmLog> alive(&s.window);
    // The QPointer is tested after the import returns, so the panel is opened and the car number
    // focused only when the import found no car number and the window still exists.
    if (slipcardWeather(s.switches, s.log) == SlipImport::NoCarNumber && alive) {
        s.window.openPanel(0);
        s.panel.focusCarNumber();
    }
}

void cut(const LogCommandScope& s)
{
    // The clipboard belongs to the race log list rather than to this window, so each window that
    // holds the same list shares it through cut, copy and paste.
    s.log.cutRun(s.raceLogs.sClipboard);
}

void copy(const LogCommandScope& s)
{
    s.log.copyRun(s.raceLogs.sClipboard);
}

void paste(const LogCommandScope& s)
{
    s.log.pasteRun(s.raceLogs.sClipboard);
}

void settings(const LogCommandScope& s)
{
    // The three panel commands use page 0 for settings, 1 for notes and 2 for predict;
    // slipcardAndWeather also opens page 0 to reach the car number.
    s.window.openPanel(0);
}

void notes(const LogCommandScope& s)
{
    s.window.openPanel(1);
}

void predict(const LogCommandScope& s)
{
    s.window.openPanel(2);
}

// item: "miIncrementalTimes" or "miRaceLog", the sheet the viewer shows.
void preview(const LogCommandScope& s, const QString& item)
{
    // The title is the page identifier and the log's date joined by one space.
    const QString title = s.log.txtPageIdentifier + QStringLiteral(" ") + s.log.txtDate;
    if (frmLog::previewHandler)
        frmLog::previewHandler(s.window, item, title);
    else
        notAvailable(QStringLiteral("The print preview"));
}

void annotations(const LogCommandScope& s)
{
    if (frmLog::annotationsHandler)
        frmLog::annotationsHandler(s.window);
    else
        notAvailable(QStringLiteral("Annotations"));
}

void racepak(const LogCommandScope& s)
{
    // The row is read once, so the check and the export both act on the same run.
    const qint64 row = s.log.Row;
    // A false result means no correction factor came from the run's ABP, Temp and VP, and nothing
    // is written.
    if (!racepakContent(s.log, row, clockNow())) {
        MsgBox(
            QStringLiteral("The run was not exported to Racepak:\r\n  its ABP, Temp and VP give no "
                           "correction factor."),
            vbExclamation, QStringLiteral("Cirrodyn - Racepak"));
        return;
    }
    // The status bar line is sent only after the file has been written; a failed write shows the
    // file path in its message instead.
    if (!exportRacepak(s.log, row))
        MsgBox(QStringLiteral("Unable to write the Racepak file!\r\n  ") + racepakFilePath(),
               vbCritical, QStringLiteral("Cirrodyn - Racepak"));
    else
        emit s.window.statusText(racepakWrittenText(row, racepakFilePath()));
}

void newRun(const LogCommandScope& s)
{
    s.log.newRun();
}

void deleteRun(const LogCommandScope& s)
{
    s.log.deleteRun();
}

// ---- the table -----------------------------------------------------------------------------

std::map<QString, LogCommand> makeCommands()
{
    // The run pop-up's miNewRun and the column pop-up's miNewRunNum both map to newRun, so the two
    // New Run items do the same thing.
    std::map<QString, LogCommand> commands{
        {QStringLiteral("miReferenceRun"), referenceRun},
        {QStringLiteral("miRunComplete"), completeRun},
        {QStringLiteral("miGetLoggedWeather"), loggedWeather},
        {QStringLiteral("miGetWeather"), currentWeather},
        {QStringLiteral("miSlipcardWeather"), slipcardAndWeather},
        {QStringLiteral("miCut"), cut},
        {QStringLiteral("miCopy"), copy},
        {QStringLiteral("miPaste"), paste},
        {QStringLiteral("miSettings"), settings},
        {QStringLiteral("miNotes"), notes},
        {QStringLiteral("miPredict"), predict},
        {QStringLiteral("miIncrementalTimes"),
         [](const LogCommandScope& s) { preview(s, QStringLiteral("miIncrementalTimes")); }},
        {QStringLiteral("miRaceLog"),
         [](const LogCommandScope& s) { preview(s, QStringLiteral("miRaceLog")); }},
        {QStringLiteral("miAnnotations"), annotations},
        {QStringLiteral("miRacepak"), racepak},
        {QStringLiteral("miNewRun"), newRun},
        {QStringLiteral("miNewRunNum"), newRun},
        {QStringLiteral("miDelete"), deleteRun},
    };
    // Show Column: one item per optional column, named after it, switching it on or off.
    for (int c = LogCol::Lane; c < kLogCols; ++c)
        commands[logColumnItemName(c)] = [c](const LogCommandScope& s) { s.log.toggleColumn(c); };
    // The map holds the fixed items plus one toggle per column from LogCol::Lane up to kLogCols
    // minus one; the columns before Lane get no toggle.
    return commands;
}

// ---- the pop-ups' items in menu order ------------------------------------------------------

struct Item {
    // A null caption marks a separator, and its name still becomes the separator's object name.
    const char* name; // a separator's name when caption is null
    const char* caption;
    // Only Reference Run is checkable in the run table; the Show Column items are made checkable
    // as they are added.
    bool checkable = false;
};

// The entries are listed in menu order, and "&&" in a caption shows as a single "&" in a Qt menu.
const Item kRunItems[] = {
    {"miReferenceRun", "Reference Run", true},
    {"miRunComplete", "Run Complete..."},
    {"miSep", nullptr},
    {"miGetLoggedWeather", "Get Logged Weather..."},
    {"miGetWeather", "Get Current Weather..."},
    {"miSlipcardWeather", "Get Slipcard && Weather..."},
    {"miSepRun1", nullptr},
    {"miCut", "Cut"},
    {"miCopy", "Copy"},
    {"miPaste", "Paste"},
    {"miSepRun2", nullptr},
    {"miPredict", "Predict..."},
    {"miNotes", "Notes..."},
    {"miSettings", "Settings..."},
    {"miSep2", nullptr},
    {"miIncrementalTimes", "Incremental Times..."},
    {"miRaceLog", "Race Log..."},
    {"miAnnotations", "Annotations..."},
    {"miRacepak", "Racepak"},
    {"miSepRun3", nullptr},
    {"miNewRun", "New Run"},
    {"miDelete", "Delete Run#"},
};

QAction* addItem(frmLog& window, QMenu* menu, const QString& name, const QString& caption)
{
    // Actions that a QMenu creates by caption are its children, which lets tickColumns find them
    // later with findChild.
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    // The window is the connection's context, so the tie is dropped when the window goes; the name
    // is captured by value, so each action keeps its own name.
    QObject::connect(action, &QAction::triggered, &window,
                     [&window, name] { window.command(name); });
    return action;
}

} // namespace

const LogCommand* findLogCommand(const QString& name)
{
    // A function-local static is built on first use; because the map never changes afterwards, the
    // pointer that is returned stays valid.
    static const std::map<QString, LogCommand> commands = makeCommands();
    const auto found = commands.find(name);
    return found == commands.end() ? nullptr : &found->second;
}

LogPopups::LogPopups(frmLog& window)
{
    // Both menus are children of the window and are destroyed with it.
    m_row = new QMenu(QStringLiteral("Row"), &window);
    m_row->setObjectName(QStringLiteral("miRow"));
    for (const Item& item : kRunItems) {
        if (!item.caption) {
            m_row->addSeparator()->setObjectName(QLatin1String(item.name));
            continue;
        }
        addItem(window, m_row, QLatin1String(item.name), QLatin1String(item.caption))
            ->setCheckable(item.checkable);
    }

    m_column = new QMenu(QStringLiteral("Column"), &window);
    m_column->setObjectName(QStringLiteral("miColumn"));
    addItem(window, m_column, QStringLiteral("miNewRunNum"), QStringLiteral("New Run"));
    m_column->addSeparator()->setObjectName(QStringLiteral("miSepCol"));
    m_showColumn = m_column->addMenu(QStringLiteral("Show Column"));
    m_showColumn->setObjectName(QStringLiteral("miShowColumn"));
    // The sub-menu follows showColumnItemOrder, and each item's caption comes from
    // logColumnSwitch.
    for (int c : showColumnItemOrder())
        addItem(window, m_showColumn, logColumnItemName(c), logColumnSwitch(c))->setCheckable(true);
}

void LogPopups::prepareRun(int run, bool reference)
{
    // Actions are matched by object name. For run 5, for example, Delete becomes "Delete Run# 5";
    // before any prepareRun it shows the table's bare "Delete Run#".
    for (QAction* item : m_row->actions()) {
        if (item->objectName() == QLatin1String("miReferenceRun"))
            item->setChecked(reference);
        else if (item->objectName() == QLatin1String("miDelete"))
            item->setText(QStringLiteral("Delete Run# ") + QString::number(run));
    }
}

void LogPopups::tickColumns(const RaceLogModel& log)
{
    // Columns that have no Show Column item make findChild return null and are skipped.
    for (int c = 1; c < kLogCols; ++c)
        if (auto* item = m_showColumn->findChild<QAction*>(logColumnItemName(c)); item)
            item->setChecked(log.columnItemChecked(c));
}

QString LogPopups::caption(const QString& name) const
{
    // The menus are searched in the order run, column, Show Column, and the first action whose
    // object name matches wins; an unknown name comes back as itself.
    for (const QMenu* menu : {m_row, m_column, m_showColumn})
        for (const QAction* item : menu->actions())
            if (item->objectName() == name)
                return item->text();
    return name;
}
