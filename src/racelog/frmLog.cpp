#include "frmLog.h"

#include "Database.h"
#include "Prediction.h"
#include "UnsavedRaceLogs.h"
#include "frmLogGrid.h"
#include "frmLogPanel.h"
#include "frmSupport.h"
#include "platform/BusyCursor.h"
#include "platform/DataFolder.h"
#include "platform/FileDialog.h"
#include "platform/FileIdentity.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/LiveReading.h"
#include "shared/Support.h"
#include "shared/TextRules.h"
#include "shared/ToolTable.h"
#include "shared/WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

std::function<void(frmLog&, const QString&, const QString&)> frmLog::previewHandler;
std::function<void(frmLog&)> frmLog::annotationsHandler;

namespace {
constexpr int kFirstWidth = 820;
constexpr int kFirstHeight = 440;
} // namespace

frmLog::frmLog(RaceLogList& raceLogs, const LiveReading& reading, Switches& switches,
               QWidget* parent)
    : QWidget(parent), m_raceLogs(raceLogs), m_reading(reading), m_switches(switches),
      m_panel(new LogPanel(m_log, raceLogs, this)), m_grid(new LogGrid(m_log, this)),
      m_popups(*this), m_placement(this, kRaceLogScreenKey)
{
    setObjectName(QStringLiteral("frmLog"));
    setAttribute(Qt::WA_DeleteOnClose);

    // The window's focus is the grid's: a race log opened or activated takes typed runs.
    setFocusProxy(m_grid);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    m_panel->hide();

    m_panel->commitEdit = [this] { commitEdit(); };
    m_panel->predict = [this] { updatePredictions(); };
    m_panel->refresh = [this] { refresh(); };
    m_panel->showCaption = [this] { showCaption(); };
    m_grid->commandKey = [this](const QString& name) { command(name); };
    m_grid->cornerPressed = [this] { togglePanel(); };

    // A run number opens the run pop-up, the rest of the grid the column pop-up.
    QHeaderView* runNumbers = m_grid->verticalHeader();
    connect(runNumbers, &QWidget::customContextMenuRequested, this,
            [this, runNumbers](const QPoint& at) {
                commitEdit();
                const int section = runNumbers->logicalIndexAt(at);
                if (section < 0 || !prepareRunPopup(section + 1))
                    return;
                m_popups.runPopup()->exec(runNumbers->mapToGlobal(at));
            });
    auto columnPopup = [this](QWidget* over, const QPoint& at) {
        commitEdit();
        m_popups.columnPopup()->exec(over->mapToGlobal(at));
    };
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, columnPopup](const QPoint& at) { columnPopup(m_grid->viewport(), at); });
    connect(m_grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this, columnPopup](const QPoint& at) { columnPopup(m_grid->horizontalHeader(), at); });

    resize(kFirstWidth, kFirstHeight);
}

frmLog::~frmLog()
{
    m_raceLogs.releaseRaceLogSlot(this);
    // The children outlive this object's members: nothing they say while they go may reach it.
    cutChildrenTies(this);
    // The grid and the panel read the race log until they go.
    delete m_grid;
    delete m_panel;
}

// ---- keeping the parts and the race log in step --------------------------------------------

void frmLog::showCaption()
{
    if (windowTitle() != m_log.caption)
        setWindowTitle(m_log.caption);
}

void frmLog::setTxtPF(const QString& text)
{
    m_panel->setTxtPF(text);
}

void frmLog::setTxtTSR(const QString& text)
{
    m_panel->setTxtTSR(text);
}

void frmLog::refresh()
{
    m_grid->reload();
    m_popups.tickColumns(m_log);
    m_panel->pushFields();
    m_grid->syncViewFromCurrent();
    showCaption();
    m_grid->viewport()->update();
    m_grid->updateCorner();
}

void frmLog::editCell(int keyAscii)
{
    m_grid->editCell(keyAscii);
}

void frmLog::commitEdit()
{
    m_grid->commitEdit();
}

QWidget* frmLog::openEditor() const
{
    return m_grid->openEditor();
}

// ---- lifecycle -----------------------------------------------------------------------------

void frmLog::setBackColor(const QColor& color)
{
    m_panel->setBackColor(color);
    QPalette back = palette();
    back.setColor(QPalette::Window, color);
    setPalette(back);
    setAutoFillBackground(true);
    m_grid->setOutsideColor(color);
}

QMdiSubWindow* frmLog::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void frmLog::load()
{
    BusyCursor busy;
    if (QMdiSubWindow* sub = subWindow()) {
        // The first size, before any placement is stored.
        sub->resize(kFirstWidth, kFirstHeight);
        m_placement.load();
    }
    m_log.load();
    m_panel->fillTracks();
    refresh();
    m_log.Row = 1;
    m_log.Col = 1;
    m_grid->syncViewFromCurrent();
}

void frmLog::logFile(const QString& sPath, const QString& sFile)
{
    m_log.logFile(sPath, sFile);
    m_panel->pushFields();
}

bool frmLog::loadFile(const QString& path)
{
    QString why;
    bool loaded;
    LoadEnd end = LoadEnd::Loaded;
    {
        BusyCursor busy;
        // The window knows exactly the bytes it loaded from; a file not read whole leaves it
        // bound to no file.
        loaded = loadLog(path, m_log, &why, &m_fileAsKnown, &end);
        m_knownAfter = m_raceLogs.lastSaveNumber();
        m_whileSaving = WhileSaving::Unchanged;
        m_log.stripeGrid();
        m_log.Row = 1;
        m_log.Col = 1;
        refresh();
    }
    // A Jet file has said so already. A file another program holds is whole: its window goes,
    // and the racer opens it again once that program lets go.
    m_refused = !loaded && (why == kJetRefusedText || end == LoadEnd::Held);
    if (end == LoadEnd::Held)
        MsgBox(QStringLiteral("The race log could not be read now:\r\n  ") + path
                   + QStringLiteral("\r\n") + why,
               vbExclamation, QStringLiteral("Cirrodyn - Load Race Log"));
    else if (!loaded && !m_refused) {
        const bool nothing = end == LoadEnd::NothingRead;
        MsgBox((nothing ? QStringLiteral("The race log could not be read:\r\n  ")
                        : QStringLiteral("The race log was not read completely:\r\n  "))
                   + path + QStringLiteral("\r\n") + why
                   + (nothing ? QStringLiteral("\r\nNothing of it could be read")
                              : QStringLiteral("\r\nWhat was read is shown"))
                   + QStringLiteral("; Save will ask for a file name."),
               vbExclamation, QStringLiteral("Cirrodyn - Load Race Log"));
    }
    return loaded;
}

bool frmLog::saveLog(const QString& sPath, QString* whyNot)
{
    BusyCursor busy;
    commitEdit();
    QString path = sPath;
    QString previousPath, previousName; // the window's file before a Save As
    SaveOver over;
    if (!path.isEmpty()) {
        const int answer =
            MsgBox(QStringLiteral("Do you want to save the information for:\r\n  ") + windowTitle(),
                   vbYesNo + vbQuestion, QStringLiteral("Save Race Log?"));
        if (answer != vbYes)
            return true;
        if (!saveOverFile(path, whyNot, over))
            return false;
    } else {
        FileDialogRequest request;
        request.save = true;
        request.title = QStringLiteral("Save Race Log - ") + windowTitle();
        const QString track = m_panel->raceTrack();
        request.fileName = GetTodayString()
                           + (track.isEmpty() ? QString() : QStringLiteral(" ") + track)
                           + QStringLiteral(".qrl");
        request.filter = kRaceLogFilter;
        request.folder = raceLogFolder();
        const QString chosen = chooseFile(this, request);
        QCoreApplication::processEvents();
        if (chosen.isEmpty())
            return true; // Cancel: nothing written, the window keeps its file
        // The other window would save its own runs over these, or these over its own.
        if (const RaceLogWindow* other = m_raceLogs.holding(chosen, this)) {
            const auto* shown = dynamic_cast<const QWidget*>(other);
            const QString caption =
                shown ? shown->windowTitle()
                      : QStringLiteral("Race Log# ") + QString::number(other->iIndex() + 1);
            const QString why =
                QStringLiteral("The race log was not saved:\r\n  ") + chosen
                + QStringLiteral("\r\nThat file is open in the race log window ") + caption
                + QStringLiteral(".\r\nChoose another file, or close that window first.");
            if (whyNot)
                *whyNot = why;
            m_notSaved = {KeptApart::Why::NotWritten, chosen,
                          QStringLiteral("That file is open in the race log window ") + caption
                              + QLatin1Char('.')};
            MsgBox(why, vbExclamation, QStringLiteral("Cirrodyn - Save Race Log"));
            return false;
        }
        // Whatever dialog named the file, one that is there is not replaced unasked.
        if (!saveOverFile(chosen, whyNot, over))
            return false;
        const QString title = QFileInfo(chosen).fileName();
        SetRegistryValue(kRaceLogPathKey, QStringLiteral("0"), GetTextBefore(chosen, title));
        previousPath = m_log.sFilePath;
        previousName = m_log.sFileName;
        logFile(chosen, title);
        path = chosen;
    }
    SaveResult result;
    QString why;
    if (!writeLogFile(path, m_log, &why, over, &result)) {
        if (whyNot)
            *whyNot = why;
        m_notSaved = {result.replaced ? (result.inPlace ? KeptApart::Why::ChangedWhileSaving
                                                        : KeptApart::Why::ReplacedWhileSaving)
                                      : KeptApart::Why::NotWritten,
                      path, failureCause(why)};
        // Nothing was written, and what this window knows of its file stays. After a Save As a
        // window with a file stays with it, so that its Save and the stop still go there; one
        // without keeps the name chosen, where Save tries again.
        if (!previousPath.isEmpty()) {
            logFile(previousPath, previousName);
        } else if (result.replaced) {
            // Another program's version is there now: the window knows none, and asks.
            m_fileAsKnown.reset();
            m_whileSaving = result.inPlace ? WhileSaving::ChangedInPlace : WhileSaving::Replaced;
        }
        return false;
    }
    m_fileAsKnown = result.written;
    m_whileSaving = WhileSaving::Unchanged;
    m_knownAfter = m_fileAsKnown ? m_raceLogs.noteSaved(path, *m_fileAsKnown, windowTitle())
                                 : m_raceLogs.lastSaveNumber();
    return true;
}

bool frmLog::saveOverFile(const QString& path, QString* whyNot, SaveOver& over)
{
    const FileKind kind = fileKindAt(path);
    // No file there (or one removed since): nothing of anyone's is replaced, nor one put there
    // meanwhile.
    if (kind == FileKind::Missing) {
        over = {SaveOver::What::NoFile, {}};
        return true;
    }
    // A folder or a pipe is never opened: the save says what is there.
    if (kind != FileKind::Regular) {
        over = {};
        return true;
    }
    const std::optional<FileContent> now = raceLogContent(path);
    const bool own = sameFile(path, m_log.sFilePath);
    if (own && m_fileAsKnown && now == m_fileAsKnown) {
        over = {SaveOver::What::Content, *m_fileAsKnown};
        return true;
    }
    // What the racer agrees to replace, and no other version that lands meanwhile.
    over = now ? SaveOver{SaveOver::What::Content, *now} : SaveOver{};
    // Say what is known of the file: who changed it, if anyone this program knows of. Only a
    // save made here after the window last read or wrote the file can be what changed it.
    QString heading, replaces, no;
    const QString savedBy =
        own && m_fileAsKnown && now ? m_raceLogs.savedHereBy(path, *now, m_knownAfter) : QString();
    KeptApart::Why why = KeptApart::Why::NotItsOwn;
    if (own && m_fileAsKnown && !now) {
        why = KeptApart::Why::Unreadable;
        heading = QStringLiteral("Cirrodyn cannot read this race log file to see whether it "
                                 "changed since it was opened here:");
        replaces = QStringLiteral("what that file holds");
        no = QStringLiteral("The file could not be read to check it; it was left as it is.");
    } else if (!savedBy.isEmpty()) {
        why = KeptApart::Why::SavedByWindow;
        heading = QStringLiteral("The race log window ") + savedBy
                  + QStringLiteral(" of this Cirrodyn saved this race log file since it was "
                                   "opened here:");
        replaces = QStringLiteral("what that window saved");
        no = QStringLiteral("Another race log window saved the file since it was opened here; it "
                            "was left as it is.");
    } else if (own && m_fileAsKnown) {
        why = KeptApart::Why::Changed;
        heading = QStringLiteral("Another program changed this race log file since it was opened "
                                 "here:");
        replaces = QStringLiteral("what that program wrote");
        no = QStringLiteral("Another program changed the file since it was opened here; it was "
                            "left as it is.");
    } else if (own && m_whileSaving != WhileSaving::Unchanged) {
        // Written into where it is, or another file put at its path.
        const bool inPlace = m_whileSaving == WhileSaving::ChangedInPlace;
        const QString did = inPlace ? QStringLiteral("changed") : QStringLiteral("replaced");
        why = inPlace ? KeptApart::Why::ChangedWhileSaving : KeptApart::Why::ReplacedWhileSaving;
        heading = QStringLiteral("Another program ") + did
                  + QStringLiteral(" this race log file while it was being saved here:");
        replaces = inPlace ? QStringLiteral("what that program wrote")
                           : QStringLiteral("what that program put there");
        no = QStringLiteral("Another program ") + did
             + QStringLiteral(" the file while it was being saved here; it was left as it is.");
    }
    const QString prompt =
        heading.isEmpty()
            ? QStringLiteral("This file exists already:\r\n  ") + path
                  + QStringLiteral("\r\nSaving the race log window ") + windowTitle()
                  + QStringLiteral(" to it replaces what that file holds.\r\nSave over it? "
                                   "No saves nothing.")
            : heading + QStringLiteral("\r\n  ") + path
                  + QStringLiteral("\r\nSaving the race log window ") + windowTitle()
                  + QStringLiteral(" to it replaces ") + replaces
                  + QStringLiteral(".\r\nSave over it? No saves nothing; Save As can save to "
                                   "another file.");
    if (MsgBox(prompt, vbYesNo + vbExclamation + vbDefaultButton2,
               QStringLiteral("Cirrodyn - Save Race Log"))
        == vbYes)
        return true;
    m_notSaved = {why, path, savedBy};
    if (whyNot)
        *whyNot =
            no.isEmpty() ? QStringLiteral("The file exists already; it was left as it is.") : no;
    return false;
}

void frmLog::discard()
{
    m_closing = true;
    m_raceLogs.releaseRaceLogSlot(this);
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void frmLog::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    bool closes;
    QStringList failures;
    KeptApart keptApart; // why the runs go to a file of their own, said at the next start
    if (m_switches.stoppedBySystem && m_log.sFilePath.isEmpty()) {
        commitEdit(); // nobody is there to name a file: no dialog
        closes = false;
    } else {
        QString why;
        closes = saveLog(m_log.sFilePath, &why);
        if (!closes) {
            failures << failureLine(m_log.sFilePath, why);
            keptApart = m_notSaved;
        }
    }
    // Stopped by the system, what was not saved to a file of the racer's own goes to one of its
    // own rather than being lost with the program.
    if (!closes && m_switches.stoppedBySystem) {
        closes = !m_log.holdsEntries()
                 || !saveUnsavedRaceLog(m_log, {raceLogFolder(), GetDataFolder("Cirrodyn")},
                                        &failures, keptApart)
                         .isEmpty();
        // The system's stop is never refused (it would only kill the program later, holding up
        // the logout meanwhile): a log that no place took is said lost where the stop is logged.
        if (!closes) {
            sayRaceLogLost(m_log, failures);
            closes = true;
        }
    }
    if (!closes) {
        event->ignore();
        return;
    }
    m_placement.unload();
    m_raceLogs.releaseRaceLogSlot(this);
    m_closing = true;
    event->accept();
}

// ---- the live feed -------------------------------------------------------------------------

void frmLog::setTxtAA(const QString& text)
{
    m_panel->setTxtAA(text);
}

void frmLog::setTxtVP(const QString& text)
{
    m_panel->setTxtVP(text);
}

void frmLog::updatePredictions()
{
    QPointer<frmLog> alive(this);
    ::updatePredictions(m_log, m_switches.bDeltaVP);
    // The failure box lets events run: the window may have closed meanwhile.
    if (alive)
        showCaption();
}

int frmLog::chkPagerPredictions() const
{
    return m_panel->pagerPredictionsChecked() ? 1 : 0;
}

// ---- side panel ----------------------------------------------------------------------------

bool frmLog::panelOpen() const
{
    return m_log.cellText(0, 0) != QLatin1String(">>>");
}

void frmLog::openPanel(int page)
{
    if (!panelOpen()) {
        commitEdit();
        m_log.setTextMatrix(0, 0, QStringLiteral("<<<"));
        m_panel->setCurrentIndex(page);
        m_panel->show();
        refresh();
    } else {
        m_panel->setCurrentIndex(page);
    }
}

void frmLog::togglePanel()
{
    if (panelOpen()) {
        m_grid->setFocus();
        m_panel->hide();
        commitEdit();
        m_log.setTextMatrix(0, 0, QStringLiteral(">>>"));
    } else {
        commitEdit();
        m_log.setTextMatrix(0, 0, QStringLiteral("<<<"));
        m_panel->show();
    }
    m_grid->updateCorner();
}

// ---- pop-ups and their commands ------------------------------------------------------------

bool frmLog::prepareRunPopup(int run)
{
    if (run < 1 || run >= m_log.Rows())
        return false;
    m_grid->selectRun(run);
    m_log.Row = run;
    m_popups.prepareRun(run, m_panel->refRunText() == QString::number(run));
    return true;
}

void frmLog::command(const QString& name)
{
    commitEdit();
    m_grid->syncCurrentFromView();
    QPointer<frmLog> alive(this);
    if (const LogCommand* run = findLogCommand(name)) {
        const LogCommandScope scope{*this, *m_panel, m_log, m_raceLogs, m_reading, m_switches};
        runReported(m_popups.caption(name), [&] { (*run)(scope); });
    }
    // Boxes of the commands let events run: the window may have been closed meanwhile.
    if (alive)
        refresh();
}
