// The main window's race log commands: slots, the New Race Log list, opening files, the file
// commands, Close All, Predict for all, printing routed to the active window.
#include "app/frmMain.h"
#include "graphs/RaceChartFrame.h"
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/frmWeather.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/Database.h"
#include "racelog/Racepak.h"
#include "racelog/UnsavedRaceLogs.h"
#include "racelog/frmLog.h"
#include "racelog/frmRaceLogs.h"
#include "support/ErrorOutput.h"
#include "support/FileReplacement.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/RaceLogWidgets.h"
#include "support/SampleRaceLog.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RaceLogDeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegistryKey(kDefaultsKey, "Drag");
        DeleteRegistryKey(kDefaultsKey, "Street");
        // Logs never saved close through a cancelled Save As.
        setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
        main = std::make_unique<frmMain>(state);
        desk = &RaceLogDesk::of(*main);
        main->show();
    }
    void TearDown() override
    {
        boxes.setAnswer(vbNo);
        setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
        main->mdiArea()->closeAllSubWindows();
        main.reset();
        setFileDialogHandler(nullptr);
    }
    frmLog* logIn(int slot) const
    {
        return slot < int(state.raceLogs.RaceLogs.size())
                   ? dynamic_cast<frmLog*>(state.raceLogs.RaceLogs[size_t(slot)])
                   : nullptr;
    }
    // Makes window the active race log, as a click on it does.
    void activate(frmLog* window) const
    {
        main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    }
    QString savedLog(const QString& name)
    {
        const QString path = dir.filePath(name);
        setFileDialogHandler([path](const FileDialogRequest&) { return path; });
        frmLog* window = desk->NewRaceLog(QString());
        window->log().setTextMatrix(1, 4, "0.5");
        EXPECT_TRUE(window->saveLog(QString()));
        setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
        boxes.setAnswer(vbNo);
        qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
        return path;
    }

    // The runs in a race log file; -1 when it does not load.
    static int runsIn(const QString& file)
    {
        RaceLogModel log = testenv::loadedLog();
        return loadLog(file, log) ? log.Rows() - 1 : -1;
    }
    static QByteArray bytesOf(const QString& file)
    {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }
    // The race log files of the folder that a stop kept aside.
    QStringList unsavedIn(const QString& folder) const
    {
        return QDir(folder).entryList({"Unsaved race log *.qrl"}, QDir::Files);
    }
    // The reaction time of run 1 in the one race log the stop kept aside in the test's folder.
    QString keptAsideRunOneRT() const
    {
        const QStringList kept = unsavedIn(dir.path());
        EXPECT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
        RaceLogModel back = testenv::loadedLog();
        if (kept.size() != 1 || !loadLog(dir.filePath(kept.first()), back))
            return QString();
        return back.cellText(1, LogCol::RT);
    }
    // Runs the tool with "Do you want to save" answered Yes and a question of saving over a
    // file that is there answered overwrite.
    void clickAnsweringOverwrite(const QString& tool, int overwrite)
    {
        const MsgBoxHandler recorder = msgBoxHandler();
        setMsgBoxHandler([recorder, overwrite](const MsgBoxCall& call) {
            recorder(call);
            return call.title == "Cirrodyn - Save Race Log" ? overwrite : vbYes;
        });
        main->toolClick(tool);
        setMsgBoxHandler(recorder);
    }
    // Stops the main window as the system does: each box takes its default button, and no file
    // dialog names a file. Returns what the next start says of the race logs kept apart (empty:
    // nothing), which it clears.
    QString stopBySystem()
    {
        const MsgBoxHandler recorder = msgBoxHandler();
        setMsgBoxHandler([recorder](const MsgBoxCall& call) {
            recorder(call);
            return call.answers()[size_t(call.defaultButton())];
        });
        setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
        state.switches.stoppedBySystem = true;
        EXPECT_TRUE(main->close());
        setMsgBoxHandler(recorder);
        const size_t shown = boxes.calls().size();
        showUnsavedRaceLogs();
        return boxes.calls().size() > shown ? boxes.calls().back().prompt : QString();
    }

    CirrodynState state;
    MsgBoxRecorder boxes{vbNo};
    std::unique_ptr<frmMain> main;
    RaceLogDesk* desk = nullptr;
    QTemporaryDir dir;
};

TEST_F(RaceLogDeskTest, NewWindowsTakeTheLowestFreeSlotAndItsCaption)
{
    for (int i = 0; i < 3; ++i)
        main->toolClick("miNewRaceLog");
    ASSERT_EQ(state.raceLogs.RaceLogs.size(), 3u);
    EXPECT_EQ(logIn(2)->windowTitle(), "Race Log# 3");
    qobject_cast<QMdiSubWindow*>(logIn(1)->parentWidget())->close();
    EXPECT_EQ(state.raceLogs.RaceLogs[1], nullptr);
    main->toolClick("miNewRaceLog");
    ASSERT_NE(logIn(1), nullptr);
    EXPECT_EQ(logIn(1)->windowTitle(), "Race Log# 2");
    main->toolClick("miNewRaceLog");
    EXPECT_EQ(state.raceLogs.RaceLogs.size(), 4u);
    EXPECT_EQ(logIn(3)->iIndex(), 3);

    // Close All closes every race log and starts the slots afresh.
    main->toolClick("miCloseAll");
    EXPECT_EQ(state.raceLogs.RaceLogs.size(), 1u);
    main->toolClick("miNewRaceLog");
    EXPECT_EQ(logIn(0)->windowTitle(), "Race Log# 1");
}

TEST_F(RaceLogDeskTest, EachTypeToolOpensARaceLogOfItsType)
{
    SetRegistryValue(kDefaultsKey + "Drag\\", "PF", "1");
    SetRegistryValue(kDefaultsKey + "Street\\", "TSR", "0.5");
    CirrodynState otherState;
    frmMain other(otherState);
    other.CreateRaceLogListing();
    QAction* tool = other.findChild<QAction*>("newStreet");
    ASSERT_NE(tool, nullptr);
    tool->trigger();
    auto* street = dynamic_cast<frmLog*>(otherState.raceLogs.RaceLogs[0]);
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->sRaceLogType(), "Street");
    EXPECT_EQ(street->windowTitle(), "Street");
    EXPECT_EQ(fixture::RaceLogWidgets(*street).ui.txtTSR->text(), "0.5");
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    other.mdiArea()->closeAllSubWindows();
}

TEST_F(RaceLogDeskTest, OpeningAFileShowsItAndAMissingOneIsSaid)
{
    const QString path = savedLog("open.qrl");
    ASSERT_TRUE(QFile::exists(path));
    main->OpenFile(path);
    frmLog* opened = logIn(0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->sFilePath(), path);
    EXPECT_EQ(fixture::RaceLogWidgets(*opened).ui.txtFileName->text(), "open.qrl");
    EXPECT_EQ(opened->log().cellText(1, 4), ".5000");
    EXPECT_TRUE(opened->isVisible());

    const struct {
        const char* name;
        QString path;
    } missing[] = {
        {"no file", dir.filePath("gone.qrl")}, {"no title", dir.path() + "/"}, {"short", "ab"}};
    for (const auto& m : missing) {
        SCOPED_TRACE(m.name);
        const size_t windows = main->mdiArea()->subWindowList().size();
        main->OpenFile(m.path);
        const QString there =
            QFileInfo(m.path).isDir() ? "\n" + m.path + " is a folder, not a race log file." : "";
        EXPECT_EQ(boxes.calls().back().prompt, "Not able to load Race Log...\n" + m.path + there);
        EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - Load Race Log");
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), windows);
    }

    // A race log of another installation is refused with its own message and leaves no window.
    const size_t windows = main->mdiArea()->subWindowList().size();
    const size_t before = boxes.calls().size();
    main->OpenFile(testenv::dataPath("racelog_jet4.qrl"));
    ASSERT_EQ(boxes.calls().size(), before + 1);
    EXPECT_EQ(boxes.calls().back().prompt, kJetRefusedText);
    QApplication::processEvents();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), windows);
    EXPECT_EQ(logIn(1), nullptr);

    // The open dialog remembers the folder of the file chosen.
    const QString another = savedLog("another.qrl");
    DeleteRegistryValue(kRaceLogPathKey, "0"); // as the save left it, it would show nothing
    FileDialogRequest asked;
    setFileDialogHandler([&](const FileDialogRequest& r) {
        asked = r;
        return another;
    });
    main->toolClick("miOpenRaceLog");
    EXPECT_EQ(asked.title, "Open Race Log");
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(GetRegistryValue(kRaceLogPathKey, "0"), dir.path() + "/");
    EXPECT_NE(logIn(1), nullptr);
}

TEST_F(RaceLogDeskTest, FirstDialogsStartInRaceLogsOfTheDataFolder)
{
    DeleteRegistryValue(kRaceLogPathKey, "0");
    const QString raceLogs = testenv::dataDir() + "/Cirrodyn/Race Logs";
    QStringList folders;
    setFileDialogHandler([&](const FileDialogRequest& r) {
        folders << r.title + ": " + r.folder;
        return QString();
    });
    main->toolClick("miOpenRaceLog");
    main->toolClick("miNewRaceLog");
    main->toolClick("miSaveAs");
    main->toolClick("miExcelExport");
    EXPECT_EQ(folders,
              QStringList({"Open Race Log: " + raceLogs, "Save Race Log - Race Log# 1: " + raceLogs,
                           "Save Excel File: " + raceLogs}));
    EXPECT_TRUE(QDir(raceLogs).exists());
}

TEST_F(RaceLogDeskTest, TheRacepakExportSaysInTheStatusBarWhereItWroteTheFile)
{
    frmLog* log = desk->NewRaceLog(QString());
    ASSERT_NE(log, nullptr);
    log->log().setTextMatrix(1, LogCol::ABP, "29.92");
    log->log().setTextMatrix(1, LogCol::Temp, "60");
    log->log().setTextMatrix(1, LogCol::VP, "0");
    ASSERT_TRUE(log->prepareRunPopup(1));
    log->command("miRacepak");
    EXPECT_EQ(main->lblStatus->text(), "Run 1 exported to Racepak: " + racepakFilePath());
    EXPECT_TRUE(QFile::exists(racepakFilePath()));
}

TEST_F(RaceLogDeskTest, AnExportSaysWhereItsFileWentForTenSecondsOfReadings)
{
    const QString workbook = dir.filePath("log.xls");
    const struct {
        const char* name;
        std::function<void(frmLog*)> run;
        QString said;
        QString file;
    } exports[] = {
        {"Racepak",
         [](frmLog* log) {
             ASSERT_TRUE(log->prepareRunPopup(1));
             log->command("miRacepak");
         },
         "Run 1 exported to Racepak: " + racepakFilePath(), racepakFilePath()},
        {"Excel",
         [&](frmLog*) {
             setFileDialogHandler([&](const FileDialogRequest&) { return workbook; });
             main->toolClick("miExcelExport");
         },
         "Race log exported to Excel: " + workbook, workbook},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        setClockSteps(QDateTime(QDate(2026, 12, 10), QTime(10, 15, 30)));
        frmLog* log = desk->NewRaceLog(QString());
        ASSERT_NE(log, nullptr);
        log->log().setTextMatrix(1, LogCol::ABP, "29.92");
        log->log().setTextMatrix(1, LogCol::Temp, "60");
        log->log().setTextMatrix(1, LogCol::VP, "0");
        ParseWeatherRecord(state, QString::fromLatin1(linktest::kRecord));
        e.run(log);
        EXPECT_TRUE(QFile::exists(e.file));
        EXPECT_EQ(main->lblStatus->text(), e.said);
        const QDateTime start = clockNow();
        // A reading a second, as the station sends them: the line stands for ten seconds.
        for (int second = 1; second < kLastingStatusSeconds; ++second) {
            setClockSteps(start.addSecs(second));
            ParseWeatherRecord(state, QString::fromLatin1(linktest::kRecord));
            EXPECT_EQ(main->lblStatus->text(), e.said) << second;
        }
        setClockSteps(start.addSecs(kLastingStatusSeconds));
        ParseWeatherRecord(state, QString::fromLatin1(linktest::kRecord));
        EXPECT_EQ(main->lblStatus->text(), state.reading.sWeatherStatus);
        EXPECT_TRUE(main->lblStatus->text().startsWith("ABP=29.92"));
    }
    // The computer's clock set back an hour after an export: the next reading shows.
    main->showLastingStatus("Run 1 exported to Racepak: " + racepakFilePath());
    setClockSteps(clockNow().addSecs(-3600));
    ParseWeatherRecord(state, QString::fromLatin1(linktest::kRecord));
    EXPECT_TRUE(main->lblStatus->text().startsWith("ABP=29.92"));
    setClockNow(QDateTime());
}

TEST_F(RaceLogDeskTest, RaceLogsOfOnePageIdentifierAreToldApartByTheirFiles)
{
    const struct {
        QString identifier;
        QString file; // empty: never saved
    } logs[] = {{"PRO", "run1.qrl"}, {"PRO", "run2.qrl"}, {"STREET", "run3.qrl"}, {"PRO", ""}};
    for (const auto& l : logs) {
        frmLog* log = desk->NewRaceLog(QString());
        ASSERT_NE(log, nullptr);
        log->log().txtPageIdentifier = l.identifier;
        log->log().validatePageIdentifier(); // the caption follows, as when the field is left
        if (!l.file.isEmpty())
            log->logFile(dir.filePath(l.file), l.file);
        log->refresh();
    }
    const QStringList expected{"PRO (run1.qrl)", "PRO (run2.qrl)", "STREET", "PRO (Race Log# 4)"};

    // The Window List, after each window's caption.
    auto* list = main->findChild<QMenu*>("WindowList");
    ASSERT_NE(list, nullptr);
    emit list->aboutToShow();
    QStringList listed;
    for (QAction* entry : list->actions())
        listed << entry->text();
    EXPECT_EQ(listed, QStringList({"&1 PRO (run1.qrl)", "&2 PRO (run2.qrl)", "&3 STREET",
                                   "&4 PRO (Race Log# 4)"}));

    // The charts' race log lists.
    main->toolClick("miGraphTS");
    auto* chart = main->findChild<RaceChartFrame*>("frmGraphTS");
    ASSERT_NE(chart, nullptr);
    QStringList charted;
    for (int i = 0; i < chart->cboRaceLogs()->count(); ++i)
        charted << chart->cboRaceLogs()->itemText(i);
    EXPECT_EQ(charted, expected);
}

TEST_F(RaceLogDeskTest, FileCommandsActOnRaceLogsOnly)
{
    // With the weather panel active, Save does nothing and Print says it cannot.
    main->toolClick("miNewRaceLog");
    main->toolClick("miWeather");
    const size_t before = boxes.calls().size();
    setFileDialogHandler([](const FileDialogRequest&) -> QString {
        ADD_FAILURE() << "no dialog expected";
        return QString();
    });
    main->toolClick("miSave");
    EXPECT_EQ(boxes.calls().size(), before);
    main->toolClick("miPrint");
    ASSERT_EQ(boxes.calls().size(), before + 1);
    EXPECT_EQ(boxes.calls().back().prompt, "The Active Form does not support this feature.");
    EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - Print");

    // A race log active: print is refused alike, PDF export too.
    activate(logIn(0));
    main->toolClick("miPDFExport");
    EXPECT_EQ(boxes.calls().back().prompt, "The Active Form does not support this feature.");
}

TEST_F(RaceLogDeskTest, PredictForAllRenewsEveryCaption)
{
    main->toolClick("miNewRaceLog");
    main->toolClick("miNewRaceLog");
    for (int slot : {0, 1}) {
        frmLog* w = logIn(slot);
        w->log().setTextMatrix(1, 12, "10.5");
        w->log().setTextMatrix(1, 19, "2000");
        w->setTxtAA("2000");
    }
    main->toolClick("btnPredict");
    EXPECT_EQ(logIn(0)->windowTitle(), "Race Log# 1  ET: 10.5001");
    EXPECT_EQ(logIn(1)->windowTitle(), "Race Log# 2  ET: 10.5001");
}

TEST_F(RaceLogDeskTest, CloseAllStopsAtALogWhoseSaveFails)
{
    main->toolClick("miNewRaceLog");
    main->toolClick("miNewRaceLog");
    // The first save goes to a folder that is not there: that log stays.
    int dialogs = 0;
    setFileDialogHandler([&](const FileDialogRequest&) {
        return ++dialogs == 1 ? dir.filePath("none/x.qrl") : QString();
    });
    boxes.setAnswer(vbYes);
    main->toolClick("miCloseAll");
    EXPECT_NE(logIn(0), nullptr);
    EXPECT_EQ(logIn(1), nullptr);
    EXPECT_EQ(state.raceLogs.RaceLogs.size(), 2u);
    EXPECT_EQ(boxes.calls().back().prompt, "Unable to create log database!\r\nThe folder of "
                                               + dir.filePath("none/x.qrl") + " does not exist.");
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
}

// One race log file is open in one window, whatever road and name lead to it: a second, stale
// window would save over the edit saved in the first when they close in slot order.
TEST_F(RaceLogDeskTest, AFileOpenInAWindowComesToTheFrontInsteadOfOpeningAgain)
{
    const QString path = dir.filePath("held.qrl");
    ASSERT_TRUE(writeLogFile(path, testenv::sampleLog()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(path, dir.filePath("link.qrl")));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(dir.filePath("hard.qrl")).constData()),
              0);
    main->OpenFile(path);
    frmLog* held = logIn(0);
    ASSERT_NE(held, nullptr);
    auto* heldSub = qobject_cast<QMdiSubWindow*>(held->parentWidget());
    main->toolClick("miNewRaceLog");
    frmLog* other = logIn(1);
    auto* otherSub = qobject_cast<QMdiSubWindow*>(other->parentWidget());

    const struct {
        const char* road;
        QString path;
        bool dialog; // File -> Open rather than a path handed over
        bool minimised;
    } roads[] = {
        {"the same path", path, false, false},
        {"another path", dir.path() + "/sub/../held.qrl", false, true},
        {"a symbolic link", dir.filePath("link.qrl"), false, false},
        {"a hard link", dir.filePath("hard.qrl"), false, false},
        {"File -> Open of a link", dir.filePath("link.qrl"), true, true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        main->mdiArea()->setActiveSubWindow(otherSub);
        if (road.minimised)
            heldSub->showMinimized();
        const size_t boxesBefore = boxes.calls().size();
        if (road.dialog) {
            setFileDialogHandler([&road](const FileDialogRequest&) { return road.path; });
            main->toolClick("miOpenRaceLog");
            setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
        } else {
            main->OpenFile(road.path);
        }
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), heldSub);
        EXPECT_FALSE(heldSub->isMinimized());
        EXPECT_EQ(boxes.calls().size(), boxesBefore);
    }
    EXPECT_EQ(held->sFilePath(), path);

    // Save As onto the held file from the other window is refused, and so is its close through
    // a Save As onto it: its runs would go over the held window's, or the held window's over them.
    other->log().setTextMatrix(1, LogCol::RT, "0.75");
    boxes.setAnswer(vbOK);
    setFileDialogHandler([&](const FileDialogRequest&) { return dir.filePath("hard.qrl"); });
    main->mdiArea()->setActiveSubWindow(otherSub);
    const QString refused = "The race log was not saved:\r\n  " + dir.filePath("hard.qrl")
                            + "\r\nThat file is open in the race log window " + held->windowTitle()
                            + ".\r\nChoose another file, or close that window first.";
    for (const char* step : {"miSaveAs", "miClose"}) {
        SCOPED_TRACE(step);
        const size_t boxesBefore = boxes.calls().size();
        main->toolClick(step);
        ASSERT_EQ(boxes.calls().size(), boxesBefore + 1);
        EXPECT_EQ(boxes.calls().back().prompt, refused);
        EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - Save Race Log");
        EXPECT_EQ(boxes.calls().back().icon(), vbExclamation);
        EXPECT_EQ(logIn(1), other);
        EXPECT_EQ(other->sFilePath(), "");
    }
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });

    // Run 3's 60 ft typed and saved in the held window stays in the file when every window saves
    // as the program closes.
    held->log().setTextMatrix(3, LogCol::ft60, "1.234");
    held->refresh();
    main->mdiArea()->setActiveSubWindow(heldSub);
    boxes.setAnswer(vbYes);
    main->toolClick("miSave");
    main->toolClick("miCloseAll");
    RaceLogModel saved = testenv::loadedLog();
    ASSERT_TRUE(loadLog(path, saved));
    EXPECT_EQ(saved.cellText(3, LogCol::ft60), "1.2340");
    EXPECT_EQ(saved.cellText(1, LogCol::RT), ".5123");
}

// A race log file that another program replaced since its window read it is that window's no
// more: asked for again, it opens as it now is, in a window of its own; the old window's Save
// asks before it goes over the new file, and No writes nothing.
TEST_F(RaceLogDeskTest, AFileAnotherProgramReplacedOpensAsItIsNowAndIsNotSavedOverUnasked)
{
    const QString synced = dir.filePath("synced.qrl");
    ASSERT_TRUE(writeLogFile(synced, testenv::sampleSeason(20)));
    const QString path = dir.filePath("X.qrl");
    const MsgBoxHandler recorder = msgBoxHandler();
    int overwriteAnswer = vbNo;
    // "Do you want to save" is answered Yes; the question of the changed file as the round says.
    const MsgBoxHandler answering = [&](const MsgBoxCall& call) {
        recorder(call);
        return call.prompt.startsWith("Another program") ? overwriteAnswer : vbYes;
    };
    // The recorder alone answers again however the test ends: answering lives no longer.
    struct Restore {
        MsgBoxHandler handler;
        ~Restore() { setMsgBoxHandler(handler); }
    } restore{recorder};
    for (const auto& way : testenv::kReplacements) {
        SCOPED_TRACE(way.what);
        setMsgBoxHandler(answering);
        QFile::remove(path);
        ASSERT_TRUE(writeLogFile(path, testenv::sampleLog()));
        ASSERT_TRUE(testenv::agedFile(path).isValid());
        main->OpenFile(path);
        frmLog* old = logIn(0);
        ASSERT_NE(old, nullptr);
        const int oldRuns = old->log().Rows() - 1;
        const int newRuns = runsIn(synced);
        ASSERT_NE(oldRuns, newRuns);
        auto* oldSub = qobject_cast<QMdiSubWindow*>(old->parentWidget());

        ASSERT_TRUE(testenv::replaceFile(path, synced, way.how));
        main->OpenFile(path);
        ASSERT_EQ(main->mdiArea()->subWindowList().size(), 2);
        frmLog* fresh = logIn(1);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->log().Rows() - 1, newRuns);
        EXPECT_EQ(old->log().Rows() - 1, oldRuns);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), fresh->parentWidget());
        EXPECT_EQ(state.raceLogs.holding(path), fresh);
        // Asked again, the window that read it as it is now comes forward.
        main->mdiArea()->setActiveSubWindow(oldSub);
        main->OpenFile(path);
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), fresh->parentWidget());

        // The old window's Save and its close ask; No leaves the new file and the window be.
        const QByteArray replaced = bytesOf(path);
        const QString asked =
            "Another program changed this race log file since it was opened here:\r\n  " + path
            + "\r\nSaving the race log window " + old->windowTitle()
            + " to it replaces what that program wrote.\r\nSave over it? No saves nothing; Save "
              "As can save to another file.";
        overwriteAnswer = vbNo;
        for (const char* step : {"miSave", "miClose"}) {
            SCOPED_TRACE(step);
            main->mdiArea()->setActiveSubWindow(oldSub);
            const size_t boxesBefore = boxes.calls().size();
            main->toolClick(step);
            ASSERT_EQ(boxes.calls().size(), boxesBefore + 2);
            const MsgBoxCall& box = boxes.calls().back();
            EXPECT_EQ(box.prompt, asked);
            EXPECT_EQ(box.title, "Cirrodyn - Save Race Log");
            EXPECT_EQ(box.icon(), vbExclamation);
            EXPECT_EQ(box.buttonSet(), vbYesNo);
            EXPECT_EQ(box.answers()[size_t(box.defaultButton())], vbNo);
            EXPECT_EQ(bytesOf(path), replaced);
            EXPECT_EQ(logIn(0), old);
        }
        // Yes saves over it; the old window holds the file it wrote from then on.
        overwriteAnswer = vbYes;
        main->mdiArea()->setActiveSubWindow(oldSub);
        main->toolClick("miSave");
        EXPECT_EQ(runsIn(path), oldRuns);
        EXPECT_EQ(state.raceLogs.holding(path), old);
        main->mdiArea()->setActiveSubWindow(oldSub);
        main->toolClick("miSave");
        EXPECT_EQ(boxes.calls().back().prompt.left(20), "Do you want to save ");

        boxes.setAnswer(vbNo);
        setMsgBoxHandler(recorder);
        main->mdiArea()->closeAllSubWindows();
        ASSERT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    }
    // A file removed since holds nothing of another program's: Save makes it again, unasked.
    ASSERT_TRUE(writeLogFile(path, testenv::sampleLog()));
    main->OpenFile(path);
    const int runs = runsIn(path);
    ASSERT_TRUE(QFile::remove(path));
    const size_t boxesBefore = boxes.calls().size();
    boxes.setAnswer(vbYes);
    main->toolClick("miSave");
    ASSERT_EQ(boxes.calls().size(), boxesBefore + 1);
    EXPECT_EQ(boxes.calls().back().title, "Save Race Log?");
    EXPECT_EQ(runsIn(path), runs);
}

// Save As onto a file that is there asks first, whatever dialog named it: No writes nothing and
// leaves the window's own file as it was; Yes saves. The window's own file, as it last read or
// wrote it, is saved over unasked; changed by another program since, the box says so.
TEST_F(RaceLogDeskTest, SaveAsOntoAFileThatIsThereAsksFirst)
{
    const QString there = dir.filePath("Z.qrl");
    ASSERT_TRUE(QFile::link(there, dir.filePath("to Z.qrl")));
    const QString own = savedLog("own.qrl");
    const int runs = runsIn(own);
    frmLog* window = nullptr;
    const auto saveAs = [&](const QString& chosen, int answer) {
        activate(window);
        setFileDialogHandler([chosen](const FileDialogRequest&) { return chosen; });
        boxes.setAnswer(answer);
        main->toolClick("miSaveAs");
        setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    };
    for (const QString& named : {there, dir.filePath("to Z.qrl")}) {
        SCOPED_TRACE(named.toStdString());
        ASSERT_TRUE(writeLogFile(there, testenv::sampleSeason(20)));
        main->OpenFile(own);
        window = logIn(0);
        ASSERT_NE(window, nullptr);
        const QByteArray before = bytesOf(there);
        const size_t boxesBefore = boxes.calls().size();
        saveAs(named, vbNo);
        ASSERT_EQ(boxes.calls().size(), boxesBefore + 1);
        const MsgBoxCall& box = boxes.calls().back();
        EXPECT_EQ(box.prompt, "This file exists already:\r\n  " + named
                                  + "\r\nSaving the race log window " + window->windowTitle()
                                  + " to it replaces what that file holds.\r\nSave over it? No "
                                    "saves nothing.");
        EXPECT_EQ(box.title, "Cirrodyn - Save Race Log");
        EXPECT_EQ(box.icon(), vbExclamation);
        EXPECT_EQ(box.buttonSet(), vbYesNo);
        EXPECT_EQ(box.answers()[size_t(box.defaultButton())], vbNo);
        EXPECT_EQ(bytesOf(there), before);
        EXPECT_EQ(window->sFilePath(), own);
        EXPECT_EQ(state.raceLogs.holding(own), window);

        saveAs(named, vbYes);
        EXPECT_EQ(runsIn(there), runs);
        EXPECT_EQ(state.raceLogs.holding(there), window);
        boxes.setAnswer(vbNo);
        main->mdiArea()->closeAllSubWindows();
        ASSERT_EQ(logIn(0), nullptr);
    }
    main->OpenFile(there);
    window = logIn(0);
    ASSERT_NE(window, nullptr);
    // Its own file as it read it: no box.
    const size_t boxesBefore = boxes.calls().size();
    saveAs(there, vbNo);
    EXPECT_EQ(boxes.calls().size(), boxesBefore);
    // Its own file, replaced by another program: asked as Save asks; No leaves it.
    const QString synced = dir.filePath("synced.qrl");
    ASSERT_TRUE(writeLogFile(synced, testenv::sampleSeason(20)));
    ASSERT_TRUE(testenv::replaceFile(there, synced, testenv::Replacement::MovedOver));
    const QByteArray replaced = bytesOf(there);
    saveAs(there, vbNo);
    ASSERT_EQ(boxes.calls().size(), boxesBefore + 1);
    EXPECT_TRUE(boxes.calls().back().prompt.startsWith(
        "Another program changed this race log file since it was opened here:\r\n  " + there))
        << boxes.calls().back().prompt.toStdString();
    EXPECT_EQ(bytesOf(there), replaced);
    // A file that another window holds stays refused, unasked.
    main->OpenFile(own);
    ASSERT_NE(logIn(1), nullptr);
    const QByteArray ownBefore = bytesOf(own);
    saveAs(own, vbYes);
    EXPECT_TRUE(boxes.calls().back().prompt.startsWith("The race log was not saved:\r\n  " + own));
    EXPECT_EQ(bytesOf(own), ownBefore);
}

// What a window knows of its file changes only when it read or wrote the file: a Save over a
// replaced file that fails (a full disk; not a race log) leaves the window not holding that file,
// asked for again it opens as it is, the next Save asks again, and the system's stop keeps the
// window's runs apart and the other program's file as it is.
TEST_F(RaceLogDeskTest, AFailedSaveLeavesTheWindowKnowingItsFileAsBefore)
{
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    const QString path = dir.filePath("X.qrl");
    const QString synced = dir.filePath("synced.qrl");
    // The window's log outgrows the file put there, so that a full disk refuses the save.
    ASSERT_TRUE(writeLogFile(synced, testenv::sampleSeason(3)));
    ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(20)));
    main->OpenFile(path);
    frmLog* old = logIn(0);
    ASSERT_NE(old, nullptr);
    auto* oldSub = qobject_cast<QMdiSubWindow*>(old->parentWidget());
    ASSERT_TRUE(testenv::replaceFile(path, synced, testenv::Replacement::MovedOver));
    const QByteArray replaced = bytesOf(path);
    boxes.setAnswer(vbYes);
    {
        struct FullDisk {
            FullDisk() { setRaceLogPageLimit(1); }
            ~FullDisk() { setRaceLogPageLimit(0); }
        } full;
        main->toolClick("miSave");
    }
    EXPECT_TRUE(boxes.calls().back().prompt.startsWith("Unable to save race log table data!"));
    EXPECT_EQ(bytesOf(path), replaced);
    EXPECT_EQ(state.raceLogs.holding(path), nullptr);
    main->OpenFile(path);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 2);
    ASSERT_NE(logIn(1), nullptr);
    EXPECT_EQ(logIn(1)->log().Rows() - 1, 3);
    boxes.setAnswer(vbNo);
    qobject_cast<QMdiSubWindow*>(logIn(1)->parentWidget())->close();
    ASSERT_EQ(logIn(1), nullptr);

    // A failed Save As over a file that is not a race log: the window keeps its own file (its
    // Save still goes there) and does not hold that one, and the next save onto it asks again.
    const QString notes = dir.filePath("notes.qrl");
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("just some text\r\n");
    }
    const QString own = savedLog("own.qrl");
    main->OpenFile(own);
    frmLog* fresh = logIn(1);
    ASSERT_NE(fresh, nullptr);
    fresh->log().setTextMatrix(1, LogCol::RT, "0.5");
    setFileDialogHandler([notes](const FileDialogRequest&) { return notes; });
    clickAnsweringOverwrite("miSaveAs", vbYes);
    EXPECT_TRUE(boxes.calls().back().prompt.startsWith("Unable to save race log table data!"));
    EXPECT_EQ(state.raceLogs.holding(notes), nullptr);
    EXPECT_EQ(fresh->sFilePath(), own);
    EXPECT_EQ(state.raceLogs.holding(own), fresh);
    clickAnsweringOverwrite("miSaveAs", vbNo);
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    EXPECT_TRUE(boxes.calls().back().prompt.startsWith("This file exists already:\r\n  " + notes));
    EXPECT_EQ(bytesOf(notes), "just some text\r\n");
    clickAnsweringOverwrite("miSave", vbNo);
    EXPECT_EQ(runsIn(own), 1);
    EXPECT_EQ(state.raceLogs.holding(own), fresh);

    // With room again the stop writes neither file over.
    main->mdiArea()->setActiveSubWindow(oldSub);
    stopBySystem();
    EXPECT_EQ(bytesOf(path), replaced);
    EXPECT_EQ(bytesOf(notes), "just some text\r\n");
    const QStringList kept = unsavedIn(dir.path());
    ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
    EXPECT_EQ(runsIn(dir.filePath(kept.first())), 20);
}

// A race log is known by its bytes, not its times: rewritten in place at the same size with its
// time set back (a copy that keeps times, a coarse clock), it is another file: asked for again it
// opens as it is, Save asks, and the stop keeps the window's runs apart and the other program's
// bytes as they are. Only touched, moved away and back, or copied over with the same bytes, it is
// still the window's file: asked again, that window comes forward, and the stop keeps no copy.
TEST_F(RaceLogDeskTest, ARaceLogIsKnownByItsBytesNotByItsTimes)
{
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    const QString path = dir.filePath("X.qrl");
    const QString other = dir.filePath("other.qrl");
    RaceLogModel theirs = testenv::sampleSeason(3);
    theirs.setTextMatrix(2, LogCol::RT, "0.7777");
    ASSERT_TRUE(writeLogFile(other, theirs));
    ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
    ASSERT_EQ(QFileInfo(path).size(), QFileInfo(other).size());
    ASSERT_NE(bytesOf(path), bytesOf(other));

    const struct {
        const char* what;
        std::function<void()> change;
    } untouched[] = {
        {"touched", [&] { ASSERT_TRUE(testenv::agedFile(path).isValid()); }},
        {"moved away and back",
         [&] {
             ASSERT_TRUE(QFile::rename(path, path + ".away"));
             ASSERT_TRUE(QFile::rename(path + ".away", path));
         }},
        {"the same bytes copied over",
         [&] {
             ASSERT_TRUE(QFile::copy(path, path + ".copy"));
             ASSERT_TRUE(testenv::replaceFile(path, path + ".copy",
                                              testenv::Replacement::RemovedAndCopied));
         }},
    };
    main->OpenFile(path);
    frmLog* window = logIn(0);
    ASSERT_NE(window, nullptr);
    for (const auto& way : untouched) {
        SCOPED_TRACE(way.what);
        way.change();
        main->OpenFile(path);
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(state.raceLogs.holding(path), window);
    }
    // Rewritten in place at the same size, its times set back as they were.
    ASSERT_TRUE(testenv::replaceFile(path, other, testenv::Replacement::CopiedTimesKept));
    const QByteArray rewritten = bytesOf(path);
    EXPECT_EQ(state.raceLogs.holding(path), nullptr);
    main->OpenFile(path);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 2);
    ASSERT_NE(logIn(1), nullptr);
    EXPECT_EQ(logIn(1)->log().cellText(2, LogCol::RT), ".7777");
    boxes.setAnswer(vbNo);
    qobject_cast<QMdiSubWindow*>(logIn(1)->parentWidget())->close();
    activate(window);
    clickAnsweringOverwrite("miSave", vbNo);
    EXPECT_TRUE(boxes.calls().back().prompt.startsWith("Another program changed"));
    EXPECT_EQ(bytesOf(path), rewritten);

    stopBySystem();
    EXPECT_EQ(bytesOf(path), rewritten);
    const QStringList kept = unsavedIn(dir.path());
    ASSERT_EQ(kept.size(), 1);
    RaceLogModel back = testenv::loadedLog();
    ASSERT_TRUE(loadLog(dir.filePath(kept.first()), back));
    EXPECT_EQ(back.cellText(2, LogCol::RT), testenv::sampleSeason(3).cellText(2, LogCol::RT));
}

// A sync client renaming versions over X while it opens: the window knows exactly the bytes it
// shows, never one version while showing the other.
TEST_F(RaceLogDeskTest, AnOpenWhileASyncRenamesVersionsKnowsExactlyWhatItShows)
{
    const QString path = dir.filePath("X.qrl");
    const QString first = dir.filePath("first.qrl");
    const QString second = dir.filePath("second.qrl");
    ASSERT_TRUE(writeLogFile(first, testenv::sampleSeason(500)));
    ASSERT_TRUE(writeLogFile(second, testenv::sampleSeason(501)));
    const std::optional<FileContent> firstContent = raceLogContent(first);
    const std::optional<FileContent> secondContent = raceLogContent(second);
    ASSERT_TRUE(firstContent && secondContent);
    ASSERT_TRUE(QFile::copy(first, path));
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        {
            testenv::SyncRenames sync(path, {bytesOf(first), bytesOf(second)});
            main->OpenFile(path);
        }
        frmLog* window = logIn(0);
        ASSERT_NE(window, nullptr);
        const int runs = window->log().Rows() - 1;
        EXPECT_TRUE(runs == 500 ? window->fileAsKnown() == firstContent
                                : runs == 501 && window->fileAsKnown() == secondContent)
            << runs << " runs shown";
        window->discard();
        QApplication::processEvents();
    }
}

// A sync client renaming its version over X at any moment of a Save: a Save that says it saved
// left its runs at X and knows them; one that did not says so and knows no version. Either way,
// the sync's version at X is never taken for the window's own: the next Save asks, and No
// leaves it.
TEST_F(RaceLogDeskTest, ASaveWhileASyncRenamesItsFileIsTrueAndWritesOverNothingUnasked)
{
    const QString path = dir.filePath("X.qrl");
    const QString base = dir.filePath("base.qrl");
    const QString synced = dir.filePath("synced.qrl");
    ASSERT_TRUE(writeLogFile(base, testenv::sampleSeason(500)));
    RaceLogModel theirs = testenv::sampleSeason(500);
    theirs.setTextMatrix(1, LogCol::RT, "0.7777");
    ASSERT_TRUE(writeLogFile(synced, theirs));
    const QByteArray sync = bytesOf(synced);
    // One round: X opened and changed in a window, then saved while the sync puts its version
    // after `after`.
    const auto saveRound = [&](std::chrono::microseconds after) {
        testenv::SyncRenames::putOver(path, bytesOf(base));
        main->OpenFile(path);
        frmLog* window = logIn(0);
        window->log().setTextMatrix(1, LogCol::RT, "0.4444");
        const size_t before = boxes.calls().size();
        {
            testenv::SyncRenames renames(path, {sync}, after, 1);
            clickAnsweringOverwrite("miSave", vbNo);
        }
        bool saved = true;
        for (size_t i = before; i < boxes.calls().size(); ++i)
            saved = saved && !boxes.calls()[i].prompt.startsWith("Unable to save");
        return std::make_pair(window, saved);
    };
    QElapsedTimer timer;
    timer.start();
    saveRound(std::chrono::hours(0)).first->discard();
    // Spread over the whole open and save, and a little after.
    const auto whole = std::chrono::microseconds(timer.nsecsElapsed() / 1000);
    constexpr int kRounds = 24;
    int sayingNotSaved = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const auto [window, saved] = saveRound(whole * round / (kRounds - 4));
        ASSERT_NE(window, nullptr);
        if (bytesOf(path) != sync) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(window->fileAsKnown(), raceLogContent(path));
            RaceLogModel back = testenv::loadedLog();
            ASSERT_TRUE(loadLog(path, back));
            EXPECT_EQ(back.cellText(1, LogCol::RT), ".4444");
        } else {
            EXPECT_NE(window->fileAsKnown(), raceLogContent(path));
            if (!saved) {
                ++sayingNotSaved;
                EXPECT_FALSE(window->fileAsKnown());
            }
            const size_t before = boxes.calls().size();
            clickAnsweringOverwrite("miSave", vbNo);
            ASSERT_GT(boxes.calls().size(), before + 1);
            const QString asked = boxes.calls()[before + 1].prompt;
            EXPECT_TRUE(asked.startsWith(saved ? "Another program changed this race log file"
                                               : "Another program replaced this race log file "
                                                 "while it was being saved here:"))
                << asked.toStdString();
            EXPECT_EQ(bytesOf(path), sync);
        }
        window->discard();
        QApplication::processEvents();
    }
    // Nothing a save builds beside X is left there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"X.qrl", "base.qrl", "synced.qrl"}));
    std::printf("saves that said the sync replaced their file: %d of %d\n", sayingNotSaved,
                kRounds);
}

// The question before a Save over the window's own file says what is known of it: that this
// Cirrodyn's other window saved it, that it could not be read, or that it is only a file that is
// there. The window's own file is its own by any name.
TEST_F(RaceLogDeskTest, TheSaveQuestionSaysWhatIsKnownOfTheFile)
{
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    const QString path = dir.filePath("X.qrl");
    const QString other = dir.filePath("other.qrl");
    ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
    ASSERT_TRUE(writeLogFile(other, testenv::sampleSeason(4)));
    const auto lastQuestion = [this] {
        for (auto call = boxes.calls().rbegin(); call != boxes.calls().rend(); ++call)
            if (call->title == "Cirrodyn - Save Race Log")
                return call->prompt;
        return QString();
    };

    // Another window of this Cirrodyn saved it.
    main->OpenFile(path);
    frmLog* first = logIn(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(testenv::replaceFile(path, other, testenv::Replacement::MovedOver));
    main->OpenFile(path);
    frmLog* second = logIn(1);
    ASSERT_NE(second, nullptr);
    second->log().setTextMatrix(1, LogCol::RT, "0.4444");
    activate(second);
    clickAnsweringOverwrite("miSave", vbNo);
    const QByteArray secondSaved = bytesOf(path);
    EXPECT_EQ(runsIn(path), 4);
    activate(first);
    clickAnsweringOverwrite("miSave", vbNo);
    EXPECT_EQ(lastQuestion().toStdString(),
              ("The race log window " + second->windowTitle()
               + " of this Cirrodyn saved this race log file since it was opened here:\r\n  " + path
               + "\r\nSaving the race log window " + first->windowTitle()
               + " to it replaces what that window saved.\r\nSave over it? No saves nothing; "
                 "Save As can save to another file.")
                  .toStdString());
    EXPECT_EQ(bytesOf(path), secondSaved);
    second->discard();

    // It cannot be read, its bytes unchanged. Root reads any file: the check runs as another
    // user then, through a folder that user may enter.
    ASSERT_TRUE(testenv::replaceFile(path, other, testenv::Replacement::MovedOver));
    first->discard();
    QApplication::processEvents();
    main->OpenFile(path);
    frmLog* unread = logIn(0);
    ASSERT_NE(unread, nullptr);
    const QByteArray unchanged = bytesOf(path);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        ::setfsuid(65534);
    if (QFile(path).open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the file can still be read";
    } else {
        clickAnsweringOverwrite("miSave", vbNo);
    }
    if (root)
        ::setfsuid(0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_TRUE(lastQuestion().startsWith("Cirrodyn cannot read this race log file to see "
                                          "whether it changed since it was opened here:\r\n  "
                                          + path + "\r\n"))
        << lastQuestion().toStdString();
    EXPECT_EQ(bytesOf(path), unchanged);

    // Its own file, by another name or through a link: no question.
    const QString link = dir.filePath("link to X.qrl");
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString& name : {dir.path() + "/./X.qrl", link}) {
        SCOPED_TRACE(name.toStdString());
        const QString asked = lastQuestion();
        const size_t shown = boxes.calls().size();
        unread->log().setTextMatrix(1, LogCol::RT, "0.5555");
        setFileDialogHandler([name](const FileDialogRequest&) { return name; });
        clickAnsweringOverwrite("miSaveAs", vbNo);
        EXPECT_EQ(boxes.calls().size(), shown) << lastQuestion().toStdString();
        EXPECT_EQ(lastQuestion(), asked);
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    RaceLogModel back = testenv::loadedLog();
    ASSERT_TRUE(loadLog(path, back));
    EXPECT_EQ(back.cellText(1, LogCol::RT), ".5555");

    // A name the window never opened (a failed Save As kept it), where a file came since.
    const QString later = dir.filePath("later/N.qrl");
    frmLog* fresh = desk->NewRaceLog(QString());
    setFileDialogHandler([later](const FileDialogRequest&) { return later; });
    clickAnsweringOverwrite("miSaveAs", vbNo);
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    EXPECT_EQ(fresh->sFilePath(), later);
    ASSERT_TRUE(QDir(dir.path()).mkdir("later"));
    ASSERT_TRUE(QFile::copy(other, later));
    clickAnsweringOverwrite("miSave", vbNo);
    EXPECT_TRUE(lastQuestion().startsWith("This file exists already:\r\n  " + later))
        << lastQuestion().toStdString();
    EXPECT_EQ(runsIn(later), 4);
}

// Another program's version landing while the window saves: the next Save's question, and what
// its No says, call a change in place "changed" and another file put at the path "replaced".
TEST_F(RaceLogDeskTest, TheSaveQuestionSaysChangedOrReplacedForWhatLandedWhileItSaved)
{
    const QString other = dir.filePath("other.qrl");
    ASSERT_TRUE(writeLogFile(other, testenv::sampleSeason(4)));
    const QByteArray theirs = bytesOf(other);
    const struct {
        const char* what;
        testenv::Replacement how;
        QString heading;
        QString replaces;
        QString no;
    } cases[] = {
        {"written in place", testenv::Replacement::CopiedInPlace,
         "Another program changed this race log file while it was being saved here:",
         "what that program wrote",
         "Another program changed the file while it was being saved here; it was left as it "
         "is."},
        {"another file moved over it", testenv::Replacement::MovedOver,
         "Another program replaced this race log file while it was being saved here:",
         "what that program put there",
         "Another program replaced the file while it was being saved here; it was left as it "
         "is."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString(c.what) + ".qrl");
        ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
        main->OpenFile(path);
        auto* window = dynamic_cast<frmLog*>(main->mdiArea()->activeSubWindow()->widget());
        ASSERT_NE(window, nullptr);
        window->log().setTextMatrix(1, LogCol::RT, "0.4444");
        setRaceLogBuiltHook([&] { EXPECT_TRUE(testenv::replaceFile(path, other, c.how)); });
        boxes.setAnswer(vbYes);
        EXPECT_FALSE(window->saveLog(path));
        setRaceLogBuiltHook(nullptr);
        ASSERT_EQ(bytesOf(path), theirs);

        QString why;
        const MsgBoxHandler recorder = msgBoxHandler();
        setMsgBoxHandler([recorder](const MsgBoxCall& call) {
            recorder(call);
            return call.title == "Cirrodyn - Save Race Log" ? vbNo : vbYes;
        });
        EXPECT_FALSE(window->saveLog(path, &why));
        setMsgBoxHandler(recorder);
        EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
                  (c.heading + "\r\n  " + path + "\r\nSaving the race log window "
                   + window->windowTitle() + " to it replaces " + c.replaces
                   + ".\r\nSave over it? No saves nothing; Save As can save to another file.")
                      .toStdString());
        EXPECT_EQ(why.toStdString(), c.no.toStdString());
        EXPECT_EQ(bytesOf(path), theirs);
        window->discard();
        QApplication::processEvents();
    }
}

// The question names a window of this Cirrodyn as the one that saved the file only for a save
// made after the asking window last read or wrote it, however many saves of other files came
// between; the same version saved before its open, put back since, is another program's doing.
TEST_F(RaceLogDeskTest, TheSaveQuestionNamesAWindowOnlyForASaveMadeSinceItsOwnOpen)
{
    const QString other = dir.filePath("other.qrl");
    const QString keptCopy = dir.filePath("copy.qrl");
    ASSERT_TRUE(writeLogFile(other, testenv::sampleSeason(4)));
    const QString elsewhere = savedLog("elsewhere.qrl");
    const auto question = [this] {
        for (auto call = boxes.calls().rbegin(); call != boxes.calls().rend(); ++call)
            if (call->title == "Cirrodyn - Save Race Log")
                return call->prompt;
        return QString();
    };
    const auto openIn = [this](const QString& path) {
        main->OpenFile(path);
        return dynamic_cast<frmLog*>(main->mdiArea()->activeSubWindow()->widget());
    };
    const auto save = [this](frmLog* window, const QString& rt) {
        window->log().setTextMatrix(1, LogCol::RT, rt);
        activate(window);
        clickAnsweringOverwrite("miSave", vbNo);
    };
    const struct {
        const char* what;
        bool savedBeforeTheOpen;
        int savesBetween; // of another file, by another window
    } cases[] = {
        {"a save since the open", false, 0},
        {"a save since the open, then saves of another file", false, 10},
        {"the same version saved before the open and put back since", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("X.qrl");
        ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
        frmLog* saver = nullptr;
        frmLog* asking = nullptr;
        if (c.savedBeforeTheOpen) {
            saver = openIn(path);
            save(saver, "0.4111");
            ASSERT_TRUE(QFile::copy(path, keptCopy));
            ASSERT_TRUE(testenv::replaceFile(path, other, testenv::Replacement::MovedOver));
            asking = openIn(path);
            ASSERT_TRUE(testenv::replaceFile(path, keptCopy, testenv::Replacement::MovedOver));
        } else {
            asking = openIn(path);
            ASSERT_TRUE(testenv::replaceFile(path, other, testenv::Replacement::MovedOver));
            saver = openIn(path);
            save(saver, "0.4111");
        }
        ASSERT_TRUE(saver && asking && saver != asking);
        if (c.savesBetween > 0) {
            frmLog* another = openIn(elsewhere);
            for (int n = 0; n < c.savesBetween; ++n)
                save(another, QString("0.43%1").arg(n, 2, 10, QChar('0')));
        }
        const QByteArray before = bytesOf(path);
        save(asking, "0.4222");
        EXPECT_EQ(bytesOf(path), before);
        const QString expected =
            c.savedBeforeTheOpen
                ? "Another program changed this race log file since it was opened here:"
                : "The race log window " + saver->windowTitle()
                      + " of this Cirrodyn saved this race log file since it was opened here:";
        EXPECT_TRUE(question().startsWith(expected + "\r\n  " + path + "\r\n"))
            << question().toStdString();
        boxes.setAnswer(vbNo);
        main->mdiArea()->closeAllSubWindows();
        ASSERT_TRUE(main->mdiArea()->subWindowList().isEmpty());
        QFile::remove(keptCopy);
    }
}

// Yes to the question lets the save write over the content the racer was asked about and no
// other: a version that lands between the question and the save is left as it is, and the save
// says so. A name that had no file when it was chosen lets it write over no file: one put
// there while it saves is left as it is.
TEST_F(RaceLogDeskTest, ASaveWritesOverOnlyWhatTheRacerAgreedTo)
{
    const QString other = dir.filePath("other.qrl");
    const QString third = dir.filePath("third.qrl");
    ASSERT_TRUE(writeLogFile(other, testenv::sampleSeason(4)));
    ASSERT_TRUE(writeLogFile(third, testenv::sampleSeason(5)));
    const QString path = dir.filePath("X.qrl");
    const QString fresh = dir.filePath("new.qrl");
    const struct {
        const char* what;
        QString file; // where the third version lands
        std::function<void()> save;
        QString said;
    } cases[] = {
        {"a version landing between the question and the save", path,
         [&] {
             ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
             main->OpenFile(path);
             ASSERT_TRUE(testenv::replaceFile(path, other, testenv::Replacement::MovedOver));
             const MsgBoxHandler recorder = msgBoxHandler();
             setMsgBoxHandler([&, recorder](const MsgBoxCall& call) {
                 recorder(call);
                 if (call.title == "Cirrodyn - Save Race Log") {
                     EXPECT_TRUE(
                         testenv::replaceFile(path, third, testenv::Replacement::MovedOver));
                 }
                 return vbYes;
             });
             main->toolClick("miSave");
             setMsgBoxHandler(recorder);
         },
         "Unable to save race log table data!\r\nAnother program replaced " + path
             + " while the race log was being saved; what that program put there was left as "
               "it is."},
        {"a file put at a new name while it is saved", fresh,
         [&] {
             desk->NewRaceLog(QString())->log().setTextMatrix(1, LogCol::RT, "0.4444");
             setFileDialogHandler([&](const FileDialogRequest&) { return fresh; });
             setRaceLogBuiltHook([&] { EXPECT_TRUE(QFile::copy(third, fresh)); });
             clickAnsweringOverwrite("miSaveAs", vbYes);
             setRaceLogBuiltHook(nullptr);
             setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
         },
         "Unable to create log database!\r\nAnother program put a file at " + fresh
             + " while the race log was being saved; that file was left as it is."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.save();
        EXPECT_EQ(boxes.calls().back().prompt.toStdString(), c.said.toStdString());
        EXPECT_EQ(bytesOf(c.file), bytesOf(third));
        boxes.setAnswer(vbNo);
        main->mdiArea()->closeAllSubWindows();
    }
}

// A pipe put at the window's file: a Save and an Open say so with the path, the stop keeps the
// runs apart, and nothing opens the pipe or waits on it.
TEST_F(RaceLogDeskTest, APipeInTheFilesPlaceIsNeverOpened)
{
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    const QString path = dir.filePath("X.qrl");
    ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
    main->OpenFile(path);
    frmLog* window = logIn(0);
    ASSERT_NE(window, nullptr);
    window->log().setTextMatrix(1, LogCol::RT, "0.4444");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    testenv::PipeWatch watch(path);
    const QString pipe = path + " is a pipe, not a race log file.";

    clickAnsweringOverwrite("miSave", vbYes);
    EXPECT_EQ(boxes.calls().back().prompt, "Unable to create log database!\r\n" + pipe);
    main->OpenFile(path);
    EXPECT_EQ(boxes.calls().back().prompt, "Not able to load Race Log...\n" + path + "\n" + pipe);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);

    stopBySystem();
    EXPECT_FALSE(watch.opened());
    EXPECT_EQ(fileKindAt(path), FileKind::Pipe);
    EXPECT_EQ(keptAsideRunOneRT(), ".4444");
}

// Another program keeps its commits in the write-ahead log beside X and stays open: X's bytes
// are as the window read them, yet the race log changed. The Save asks, No keeps their runs, and
// the stop keeps the window's apart.
TEST_F(RaceLogDeskTest, ACommitInTheWriteAheadLogIsAChange)
{
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    const QString path = dir.filePath("X.qrl");
    ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
    const auto other = [&path](const QString& name) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        return db;
    };
    {
        QSqlDatabase db = other("wal-mode");
        EXPECT_TRUE(QSqlQuery(db).exec("PRAGMA journal_mode=WAL"));
        db.close();
    }
    QSqlDatabase::removeDatabase("wal-mode");
    main->OpenFile(path);
    frmLog* window = logIn(0);
    ASSERT_NE(window, nullptr);
    window->log().setTextMatrix(1, LogCol::RT, "0.4444");
    const QByteArray read = bytesOf(path);
    {
        QSqlDatabase db = other("stays-open");
        // Their run 4: run 3 again, in another lane.
        QSqlQuery their(db);
        EXPECT_TRUE(their.exec("CREATE TEMP TABLE Run AS SELECT * FROM Log WHERE GeneralID=3"));
        EXPECT_TRUE(their.exec("UPDATE Run SET GeneralID=4, Lane='Theirs'"));
        EXPECT_TRUE(their.exec("INSERT INTO Log SELECT * FROM Run"));
        their.finish();
        ASSERT_EQ(bytesOf(path), read);
        ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
        EXPECT_EQ(state.raceLogs.holding(path), nullptr);
        clickAnsweringOverwrite("miSave", vbNo);
        EXPECT_TRUE(boxes.calls().back().prompt.startsWith(
            "Another program changed this race log file since it was opened here:"));
        EXPECT_EQ(runsIn(path), 4);
        stopBySystem();
        EXPECT_EQ(runsIn(path), 4);
        db.close();
    }
    QSqlDatabase::removeDatabase("stays-open");
    RaceLogModel theirs = testenv::loadedLog();
    ASSERT_TRUE(loadLog(path, theirs));
    EXPECT_EQ(theirs.cellText(4, LogCol::Lane), "Theirs");
    EXPECT_EQ(keptAsideRunOneRT(), ".4444");
}

// Only touched, the window's file is still its own through the stop: no copy is kept.
TEST_F(RaceLogDeskTest, ARaceLogOnlyTouchedIsSavedToItsFileAtTheStopAndNoCopyIsKept)
{
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    const QString path = dir.filePath("X.qrl");
    ASSERT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
    main->OpenFile(path);
    ASSERT_NE(logIn(0), nullptr);
    logIn(0)->log().setTextMatrix(1, LogCol::RT, "0.4444");
    ASSERT_TRUE(testenv::agedFile(path).isValid());
    stopBySystem();
    EXPECT_TRUE(unsavedIn(dir.path()).isEmpty());
    RaceLogModel back = testenv::loadedLog();
    ASSERT_TRUE(loadLog(path, back));
    EXPECT_EQ(back.cellText(1, LogCol::RT), ".4444");
}

// Stopped by the system, each race log kept apart from its file is listed once in the next
// start's box, with the file it came from (or that it had none) and why its runs were not
// saved there; the file of each is left as it is.
TEST_F(RaceLogDeskTest, TheStartAfterTheStopSaysWhichFileEachKeptRaceLogCameFromAndWhy)
{
    const QString other = dir.filePath("other.qrl");
    ASSERT_TRUE(writeLogFile(other, testenv::sampleSeason(4)));
    // Run 1's reaction time tells the windows' runs apart in the files kept.
    int windows = 0;
    const auto typed = [&](frmLog* window) {
        const QString rt = QString(".41%1").arg(++windows, 2, 10, QChar('0'));
        window->log().setTextMatrix(1, LogCol::RT, "0" + rt);
        return rt;
    };
    const auto opened = [&](const QString& name) {
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(writeLogFile(path, testenv::sampleSeason(3)));
        }
        main->OpenFile(path);
        return dynamic_cast<frmLog*>(main->mdiArea()->activeSubWindow()->widget());
    };
    // A Save of the window during which the file is changed as change does.
    const auto savedWhile = [&](frmLog* window, testenv::Replacement how) {
        setRaceLogBuiltHook(
            [&] { EXPECT_TRUE(testenv::replaceFile(window->sFilePath(), other, how)); });
        activate(window);
        clickAnsweringOverwrite("miSave", vbNo);
        setRaceLogBuiltHook(nullptr);
        EXPECT_EQ(bytesOf(window->sFilePath()), bytesOf(other));
    };
    const QString theirs = "; the file keeps that program's version.";
    const struct {
        const char* what;
        std::function<QString(frmLog*&)> make; // the window, and the file its runs came from
        QString why;
    } cases[] = {
        {"no file was named",
         [&](frmLog*& window) {
             window = desk->NewRaceLog(QString());
             return QString();
         },
         "no file was named for it."},
        {"changed by another program since it was opened",
         [&](frmLog*& window) {
             window = opened("changed.qrl");
             QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "another program");
             db.setDatabaseName(window->sFilePath());
             EXPECT_TRUE(db.open());
             EXPECT_TRUE(QSqlQuery(db).exec("UPDATE Log SET ft60=9.876"));
             db.close();
             db = QSqlDatabase();
             QSqlDatabase::removeDatabase("another program");
             return window->sFilePath();
         },
         "another program changed that file since it was opened here" + theirs},
        {"changed in place by another program while it was saved",
         [&](frmLog*& window) {
             window = opened("changed while saved.qrl");
             savedWhile(window, testenv::Replacement::CopiedInPlace);
             return window->sFilePath();
         },
         "another program changed that file while it was being saved here" + theirs},
        {"replaced by another program while it was saved",
         [&](frmLog*& window) {
             window = opened("replaced while saved.qrl");
             savedWhile(window, testenv::Replacement::MovedOver);
             return window->sFilePath();
         },
         "another program replaced that file while it was being saved here" + theirs},
        {"saved by another window of this Cirrodyn since it was opened",
         [&](frmLog*& window) {
             window = opened("saved here.qrl");
             const QString path = window->sFilePath();
             EXPECT_TRUE(testenv::replaceFile(path, other, testenv::Replacement::MovedOver));
             frmLog* saver = opened("saved here.qrl");
             EXPECT_NE(saver, window);
             saver->log().setTextMatrix(1, LogCol::RT, "0.3999");
             clickAnsweringOverwrite("miSave", vbNo);
             const QString caption = saver->windowTitle();
             saver->discard();
             return path + "\n" + caption;
         },
         "the race log window %1 of this Cirrodyn saved that file since it was opened here; the "
         "file keeps what that window saved."},
        {"a pipe in its place",
         [&](frmLog*& window) {
             window = opened("pipe.qrl");
             const QString path = window->sFilePath();
             EXPECT_TRUE(QFile::remove(path));
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
             return path;
         },
         "that file could not be written. %1 is a pipe, not a race log file."},
        {"a folder in its place",
         [&](frmLog*& window) {
             window = opened("folder.qrl");
             const QString path = window->sFilePath();
             EXPECT_TRUE(QFile::remove(path));
             EXPECT_TRUE(QDir(dir.path()).mkdir("folder.qrl"));
             return path;
         },
         "that file could not be written. %1 is a folder, not a race log file."},
        {"a file it never wrote at the name chosen for it",
         [&](frmLog*& window) {
             window = desk->NewRaceLog(QString());
             const QString later = dir.filePath("later/N.qrl");
             setFileDialogHandler([later](const FileDialogRequest&) { return later; });
             clickAnsweringOverwrite("miSaveAs", vbNo);
             setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
             EXPECT_TRUE(QDir(dir.path()).mkdir("later"));
             EXPECT_TRUE(QFile::copy(other, later));
             return later;
         },
         "a file that this race log did not write is there now; it was left as it is."},
    };
    struct Expected {
        QString rt;   // run 1 of the window
        QString from; // what the box says of it
        QString file; // empty: none
        QByteArray bytes;
    };
    std::vector<Expected> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmLog* window = nullptr;
        const QStringList made = c.make(window).split('\n');
        ASSERT_NE(window, nullptr);
        const QString file = made.first();
        const QString rt = typed(window);
        QString why = c.why;
        if (why.contains("%1"))
            why = why.arg(made.size() > 1 ? made[1] : file);
        expected.push_back(
            {rt,
             file.isEmpty() ? "from a race log with no file: " + why : "from " + file + ": " + why,
             file, fileKindAt(file) == FileKind::Regular ? bytesOf(file) : ""});
    }
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    const QString box = stopBySystem();

    // The box: the heading, then each kept file once with where its runs came from and why,
    // a blank line between two.
    QStringList entries = box.split("\r\n\r\n");
    ASSERT_GE(entries.size(), 2) << box.toStdString();
    EXPECT_EQ(entries.takeFirst(), "The system stopped Cirrodyn before these race logs were "
                                   "saved; their runs were kept in:");
    EXPECT_EQ(entries.takeLast(), "File -> Open Race Log... opens them.");
    ASSERT_EQ(entries.size(), qsizetype(std::size(cases))) << box.toStdString();
    QStringList kept = unsavedIn(dir.path());
    for (QString& name : kept)
        name = dir.filePath(name);
    QStringList listed;
    for (const QString& entry : entries) {
        const QStringList lines = entry.split("\r\n");
        ASSERT_EQ(lines.size(), 2) << entry.toStdString();
        ASSERT_TRUE(lines[0].startsWith("  ")) << lines[0].toStdString();
        const QString path = lines[0].mid(2);
        listed << path;
        RaceLogModel back = testenv::loadedLog();
        ASSERT_TRUE(loadLog(path, back)) << path.toStdString();
        const QString rt = back.cellText(1, LogCol::RT);
        const auto match = std::find_if(expected.begin(), expected.end(),
                                        [&rt](const Expected& e) { return e.rt == rt; });
        ASSERT_NE(match, expected.end()) << rt.toStdString();
        EXPECT_EQ(lines[1].toStdString(), ("    " + match->from).toStdString());
        // What the stop found at the file is left as it is.
        if (!match->bytes.isEmpty()) {
            EXPECT_EQ(bytesOf(match->file), match->bytes) << match->file.toStdString();
        }
    }
    listed.sort();
    kept.sort();
    EXPECT_EQ(listed, kept);
}

TEST_F(RaceLogDeskTest, RaceLogWindowsTakeTheMainWindowsBackgroundWhenTheyOpen)
{
    const QString path = savedLog("colour.qrl");
    const QColor usual = QApplication::palette().color(QPalette::Window);
    const QColor red(192, 0, 0);
    main->toolClick("miRed");
    main->toolClick("miNewRaceLog");
    main->OpenFile(path);
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot == 0 ? "new" : "opened");
        frmLog* w = logIn(slot);
        ASSERT_NE(w, nullptr);
        const fixture::RaceLogWidgets parts(*w);
        EXPECT_EQ(w->palette().color(QPalette::Window), red);
        EXPECT_EQ(parts.tabLog->palette().color(QPalette::Window), red);
        QWidget* outside = parts.gridLog->viewport();
        EXPECT_EQ(outside->palette().color(outside->backgroundRole()), red);
        // The run cells stay white, the panel's pages keep the colour their labels read on.
        EXPECT_EQ(parts.gridModel->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
                  QColor(Qt::white));
        for (const char* page : {"fraSettings", "fraPredict"})
            EXPECT_EQ(w->findChild<QWidget*>(page)->palette().color(QPalette::Window), usual);
    }
    // The next one takes the colour chosen since.
    main->toolClick("miBlue");
    main->toolClick("miNewRaceLog");
    ASSERT_NE(logIn(2), nullptr);
    EXPECT_EQ(logIn(2)->palette().color(QPalette::Window), QColor(0, 0, 192));
}

// Stopped by the system, nobody names a file: a race log never saved, and one whose save to its
// file fails, go each to a file of their own in the race log folder ("Race Logs" in the data
// folder when that one is gone), recorded for the next start; a log with nothing typed leaves no
// file, and a log saved to its file takes the question's default answer.
TEST(UnsavedRaceLogs, StoppedByTheSystemTheirRunsGoToAFileOfTheirOwn)
{
    setClockSteps(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 30)));
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString raceLogFolder;
        QString keptIn;
    } cases[] = {
        {"in the race log folder", dir.filePath("logs"), dir.filePath("logs")},
        {"the race log folder gone", dir.filePath("gone"),
         testenv::dataDir() + "/Cirrodyn/Race Logs"},
    };
    ASSERT_TRUE(QDir().mkpath(dir.filePath("logs")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxRecorder boxes(vbYes);
        CirrodynState state;
        frmMain main(state);
        main.show();
        RaceLogDesk& desk = RaceLogDesk::of(main);
        auto saveTo = [&](frmLog* log, const QString& path) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            setFileDialogHandler([path](const FileDialogRequest&) { return path; });
            ASSERT_TRUE(log->saveLog(QString()));
        };
        frmLog* typed = desk.NewRaceLog(QString());
        typed->log().setTextMatrix(1, LogCol::RT, "0.4512");
        typed->log().txtNotes = "Headwind";
        desk.NewRaceLog(QString()); // nothing typed
        frmLog* cut = desk.NewRaceLog(QString());
        saveTo(cut, dir.filePath("stick/cut.qrl"));
        cut->log().setTextMatrix(1, LogCol::RT, "0.5");
        ASSERT_TRUE(QDir(dir.filePath("stick")).removeRecursively()); // the stick is pulled
        frmLog* kept = desk.NewRaceLog(QString());
        const QString keptPath = dir.filePath("kept " + QString(c.name) + ".qrl");
        saveTo(kept, keptPath);
        kept->log().setTextMatrix(1, LogCol::RT, "0.6");
        SetRegistryValue(kRaceLogPathKey, "0", c.raceLogFolder + "/");

        int dialogs = 0;
        setFileDialogHandler([&](const FileDialogRequest&) {
            ++dialogs;
            return QString();
        });
        boxes.setAnswer(0); // the default buttons, as at a stop
        state.switches.stoppedBySystem = true;
        EXPECT_TRUE(main.close());
        setFileDialogHandler(nullptr);
        EXPECT_EQ(dialogs, 0);

        QStringList names = QDir(c.keptIn).entryList({"*.qrl"}, QDir::Files, QDir::Name);
        EXPECT_EQ(names, (QStringList{"Unsaved race log 2026-12-13 14-05 (2).qrl",
                                      "Unsaved race log 2026-12-13 14-05.qrl"}));
        QStringList rescued;
        QStringList rts;
        for (const QString& name : names) {
            rescued << QDir(c.keptIn).filePath(name);
            RaceLogModel back;
            back.load();
            EXPECT_TRUE(loadLog(rescued.last(), back));
            rts << back.cellText(1, LogCol::RT) + " " + back.txtNotes;
        }
        rts.sort();
        EXPECT_EQ(rts, (QStringList{".4512 Headwind", ".5000 "}));
        RaceLogModel back;
        back.load();
        EXPECT_TRUE(loadLog(keptPath, back));
        EXPECT_EQ(back.cellText(1, LogCol::RT), ".6000");

        QStringList recorded = takeUnsavedRaceLogs();
        recorded.sort();
        EXPECT_EQ(recorded, rescued);
        EXPECT_TRUE(takeUnsavedRaceLogs().isEmpty());
        for (const QString& path : rescued)
            QFile::remove(path);
    }
    setClockNow(QDateTime());
}

// Stopped by the system with no place left to keep a race log (its file, the race log folder and
// the data folder all on a full disk): the stop is not refused; the error output names each log
// that is lost, with its file and runs, and why each place failed.
TEST(UnsavedRaceLogs, StoppedByTheSystemWithNoPlaceToKeepThemItEndsAndSaysWhatIsLost)
{
    setClockSteps(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 30)));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("logs")));
    MsgBoxRecorder boxes(vbYes);
    CirrodynState state;
    frmMain main(state);
    main.show();
    RaceLogDesk& desk = RaceLogDesk::of(main);
    const QString filed = dir.filePath("logs/filed.qrl");
    frmLog* withFile = desk.NewRaceLog(QString());
    withFile->log().txtPageIdentifier = "Drag";
    setFileDialogHandler([filed](const FileDialogRequest&) { return filed; });
    ASSERT_TRUE(withFile->saveLog(QString()));
    withFile->log().setTextMatrix(1, LogCol::RT, "0.5");
    withFile->log().txtNotes = QString(20000, 'n'); // the file must grow
    const QByteArray before = [&] {
        QFile file(filed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    frmLog* typed = desk.NewRaceLog(QString());
    typed->log().setTextMatrix(1, LogCol::RT, "0.4512");
    desk.NewRaceLog(QString()); // nothing typed: nothing to lose
    SetRegistryValue(kRaceLogPathKey, "0", dir.filePath("logs") + "/");
    const QString dataFolder = testenv::dataDir() + "/Cirrodyn";

    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    boxes.setAnswer(0); // the default buttons, as at a stop
    state.switches.stoppedBySystem = true;
    QString said;
    {
        // No page more than a file has: every write fails as on a full disk.
        struct FullDisk {
            FullDisk() { setRaceLogPageLimit(1); }
            ~FullDisk() { setRaceLogPageLimit(0); }
        } full;
        ErrorOutput errors;
        EXPECT_TRUE(main.close());
        said = errors.text();
    }
    setFileDialogHandler(nullptr);
    setClockNow(QDateTime());
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    const QString unsavedName = "Unsaved race log 2026-12-13 14-05.qrl";
    const auto lost = [&unsavedName](const QString& folder) {
        const QString file = folder + "/" + unsavedName;
        return "  " + file
               + ": Unable to create log database! There is no room left on the disk for " + file
               + " (No space left on device).";
    };
    const QStringList lostWithFile{
        "Cirrodyn: the race log Drag (" + filed
            + ", 1 run) could not be kept anywhere; its runs are lost:",
        "  " + filed
            + ": Unable to save race log table data! There is no room left on the disk for " + filed
            + " (No space left on device).",
        lost(dir.filePath("logs")),
        lost(dataFolder),
    };
    EXPECT_TRUE(said.contains(lostWithFile.join('\n') + '\n')) << said.toStdString();
    const QStringList lostWithoutFile{
        "Cirrodyn: the race log Race Log# 2 (no file, 1 run) could not be kept anywhere; its "
        "runs are lost:",
        lost(dir.filePath("logs")),
        lost(dataFolder),
    };
    EXPECT_TRUE(said.contains(lostWithoutFile.join('\n') + '\n')) << said.toStdString();
    EXPECT_FALSE(said.contains("Race Log# 3")) << said.toStdString();
    // Nothing half written is left behind, and the file keeps its last save.
    EXPECT_EQ(QDir(dir.filePath("logs")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"filed.qrl"});
    EXPECT_TRUE(QDir(dataFolder).entryList({"*.qrl"}, QDir::Files).isEmpty());
    QFile file(filed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(takeUnsavedRaceLogs().isEmpty());
}

// What a stop records stays readable by an earlier build: the paths, as values "0", "1", ...;
// where each came from and why stand beside them under another key. An earlier build takes the
// paths and leaves those behind: a reason is said only beside the file it was recorded with, as
// that stop wrote it, and every one left is cleared with the next start's take.
TEST(UnsavedRaceLogs, AReasonIsSaidOnlyBesideTheFileItWasRecordedWith)
{
    QTemporaryDir dir;
    MsgBoxRecorder boxes(vbOK);
    const QString whyKey = "SOFTWARE\\Borvenn\\RaceLog\\UnsavedFrom";
    const KeptApart changed{KeptApart::Why::Changed, dir.filePath("Season.qrl"), {}};
    const QString said = "from " + changed.file
                         + ": another program changed that file since it was opened here; the "
                           "file keeps that program's version.";
    // An earlier build's start: it reads each path and deletes it, and nothing else.
    const auto earlierBuildTakes = [] {
        QStringList names;
        int type = 0;
        GetRegistryValueNames(kUnsavedRaceLogsKey, names, type);
        for (const QString& name : names)
            DeleteRegistryValue(kUnsavedRaceLogsKey, name);
    };
    const struct {
        const char* what;
        // After the stop that recorded path with its reason; returns the path recorded now.
        std::function<QString(const QString& path)> then;
        bool reasonSaid;
    } cases[] = {
        {"the next start", [](const QString& path) { return path; }, true},
        {"an earlier build's start and stop, keeping another file",
         [&](const QString&) {
             earlierBuildTakes();
             const QString path = dir.filePath("kept by an earlier build.qrl");
             EXPECT_TRUE(writeLogFile(path, testenv::sampleSeason(4)));
             SetRegistryValue(kUnsavedRaceLogsKey, "0", path);
             return path;
         },
         false},
        {"an earlier build's start and stop, keeping another file by the same name",
         [&](const QString& path) {
             earlierBuildTakes();
             EXPECT_TRUE(QFile::remove(path));
             EXPECT_TRUE(writeLogFile(path, testenv::sampleSeason(4)));
             SetRegistryValue(kUnsavedRaceLogsKey, "0", path);
             return path;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(takeUnsavedRaceLogs().isEmpty());
        const QString path =
            saveUnsavedRaceLog(testenv::sampleSeason(3), {dir.path()}, nullptr, changed);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(GetRegistryValue(kUnsavedRaceLogsKey, "0"), path);
        const QString recorded = c.then(path);
        const size_t shown = boxes.calls().size();
        showUnsavedRaceLogs();
        ASSERT_EQ(boxes.calls().size(), shown + 1);
        EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
                  ("The system stopped Cirrodyn before these race logs were saved; their runs "
                   "were kept in:\r\n\r\n  "
                   + recorded + (c.reasonSaid ? "\r\n    " + said : QString())
                   + "\r\n\r\nFile -> Open Race Log... opens them.")
                      .toStdString());
        QStringList left;
        int type = 0;
        EXPECT_FALSE(GetRegistryValueNames(whyKey, left, type)) << left.join(", ").toStdString();
        QFile::remove(path);
        QFile::remove(recorded);
    }
}

// Cirrodyn started from the build with a race log path opens it in a window: the window's
// load restores, and so first writes, the race log windows' placement. Stopped by the system,
// it saves the log to its file (the question's default answer) and ends.
TEST(RaceLogFromTheCommandLine, OpensInAWindowAndIsSavedWhenTheSystemStopsIt)
{
    linktest::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    linktest::storeLink(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("from the line.qrl");
    {
        MsgBoxRecorder boxes(vbYes);
        CirrodynState state;
        frmLog log(state.raceLogs, state.reading, state.switches);
        log.setAttribute(Qt::WA_DeleteOnClose, false);
        log.load();
        log.logFile(path, "from the line.qrl");
        ASSERT_TRUE(log.saveLog(path));
    }
    const struct {
        const char* name;
        QStringList arguments;
        bool opens;
    } cases[] = {
        {"no such file", {dir.filePath("gone.qrl")}, false},
        {"a path with a blank, unquoted", {dir.filePath("from"), "the", "line.qrl"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteRegistryKey("SOFTWARE\\Borvenn\\RaceLog", "ScreenSettings");
        const QDateTime saved = testenv::agedFile(path);
        ASSERT_TRUE(saved.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CIRRODYN_ANSWER_BOXES", "1");
        QProcess cirrodyn;
        cirrodyn.setProcessEnvironment(env);
        cirrodyn.start(testenv::buildPath("cirrodyn"), c.arguments);
        ASSERT_TRUE(cirrodyn.waitForStarted());
        // The open was tried once the race log window has written its placement or the box
        // says the log was not loaded; the program listens to the system's stop by then.
        QByteArray said;
        ASSERT_TRUE(linktest::waitFor([&] {
            said += cirrodyn.readAllStandardError();
            return GetRegistryValue(kRaceLogScreenKey, "Width") != kNoKeyValue
                   || said.contains("Not able to load Race Log");
        })) << said.constData();
        EXPECT_EQ(said.contains("Not able to load Race Log"), !c.opens) << said.constData();
        EXPECT_EQ(GetRegistryValue(kRaceLogScreenKey, "Width") != kNoKeyValue, c.opens);
        ::kill(pid_t(cirrodyn.processId()), SIGTERM);
        ASSERT_TRUE(cirrodyn.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(cirrodyn.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(QFileInfo(path).lastModified() > saved, c.opens);
    }
}

// A second start with another race log hands it to the running Cirrodyn: both open there, and
// both are saved to their files when the system stops it.
TEST(RaceLogFromTheCommandLine, ASecondStartHandsItsLogToTheFirst)
{
    linktest::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    linktest::storeLink(1);
    QTemporaryDir dir;
    const QString first = dir.filePath("first.qrl");
    const QString second = dir.filePath("second.qrl");
    for (const QString& path : {first, second}) {
        MsgBoxRecorder boxes(vbYes);
        CirrodynState state;
        frmLog log(state.raceLogs, state.reading, state.switches);
        log.setAttribute(Qt::WA_DeleteOnClose, false);
        log.load();
        log.logFile(path, QFileInfo(path).fileName());
        ASSERT_TRUE(log.saveLog(path));
    }
    const QDateTime savedFirst = testenv::agedFile(first);
    const QDateTime savedSecond = testenv::agedFile(second);
    ASSERT_TRUE(savedFirst.isValid() && savedSecond.isValid());
    DeleteRegistryKey("SOFTWARE\\Borvenn\\RaceLog", "ScreenSettings");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CIRRODYN_ANSWER_BOXES", "1");
    QProcess running;
    running.setProcessEnvironment(env);
    running.start(testenv::buildPath("cirrodyn"), {first});
    ASSERT_TRUE(running.waitForStarted());
    ASSERT_TRUE(linktest::waitFor(
        [] { return GetRegistryValue(kRaceLogScreenKey, "Width") != kNoKeyValue; }));
    // Handed-over paths open in the order they came: once a file that is no race log has said
    // so, the second log is open too.
    const QString marker = dir.filePath("marker.qrl");
    QFile markerFile(marker);
    ASSERT_TRUE(markerFile.open(QIODevice::WriteOnly));
    markerFile.write("not a race log\n");
    markerFile.close();
    for (const QString& path : {second, marker}) {
        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(testenv::buildPath("cirrodyn"), {path});
        ASSERT_TRUE(later.waitForFinished(testenv::kPatienceMs))
            << "the start did not end after its handoff";
        EXPECT_EQ(later.exitCode(), 0);
    }
    QByteArray said;
    ASSERT_TRUE(linktest::waitFor([&] {
        said += running.readAllStandardError();
        return said.contains(QFile::encodeName(marker));
    })) << said.constData();
    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(testenv::kPatienceMs));
    EXPECT_GT(QFileInfo(first).lastModified(), savedFirst);
    EXPECT_GT(QFileInfo(second).lastModified(), savedSecond);
}

// The program stopped by the system with the runs of a race log that has no file (its file was
// not read completely, so it is no longer bound to it): they are kept in a file of their own in
// the race log folder, and the next start says where.
TEST(RaceLogFromTheCommandLine, RunsWithoutAFileOutliveTheSystemsStopAndTheNextStartSaysWhere)
{
    linktest::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    linktest::storeLink(1);
    QTemporaryDir dir;
    const QString partial = dir.filePath("no properties.qrl");
    ASSERT_TRUE(createLogDatabase(partial));
    ASSERT_TRUE(saveLogTable(partial, testenv::sampleLog()));
    SetRegistryValue(kRaceLogPathKey, "0", dir.path() + "/");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CIRRODYN_ANSWER_BOXES", "1");

    QProcess stopped;
    stopped.setProcessEnvironment(env);
    stopped.start(testenv::buildPath("cirrodyn"), {partial});
    ASSERT_TRUE(stopped.waitForStarted());
    ASSERT_TRUE(linktest::waitFor(
        [&] { return stopped.readAllStandardError().contains("not read completely"); }));
    ::kill(pid_t(stopped.processId()), SIGTERM);
    ASSERT_TRUE(stopped.waitForFinished(testenv::kPatienceMs));
    EXPECT_EQ(stopped.exitStatus(), QProcess::NormalExit);
    const QStringList kept = QDir(dir.path()).entryList({"Unsaved race log *.qrl"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = dir.filePath(kept[0]);
    RaceLogModel back;
    back.load();
    loadLog(keptPath, back);
    RaceLogModel expected;
    expected.load();
    loadLog(partial, expected);
    ASSERT_EQ(back.Rows(), expected.Rows());
    for (int r = 1; r < back.Rows(); ++r)
        for (int c = 1; c < kLogCols; ++c)
            EXPECT_EQ(back.cellText(r, c), expected.cellText(r, c)) << r << " " << c;

    QProcess next;
    next.setProcessEnvironment(env);
    next.start(testenv::buildPath("cirrodyn"));
    ASSERT_TRUE(next.waitForStarted());
    QByteArray said;
    EXPECT_TRUE(linktest::waitFor([&] {
        said += next.readAllStandardError();
        return said.contains("Cirrodyn box [Cirrodyn - Unsaved Race Logs]");
    }));
    EXPECT_TRUE(QString::fromLocal8Bit(said).contains(keptPath)) << said.toStdString();
    ::kill(pid_t(next.processId()), SIGTERM);
    ASSERT_TRUE(next.waitForFinished(testenv::kPatienceMs));
    EXPECT_TRUE(takeUnsavedRaceLogs().isEmpty());
}

// Stopped by the system while its race log's disk, which holds the data folder too, is full:
// Cirrodyn ends within the stop's patience and its error output names the lost log and why; its
// file keeps its last save. Needs a disk of its own (root).
TEST(RaceLogFromTheCommandLine, StoppedOnAFullDiskItEndsAndSaysWhichRaceLogIsLost)
{
    testenv::SmallDisk disk(2048);
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of its own needs root";
    linktest::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    linktest::storeLink(1);
    ASSERT_TRUE(QDir().mkpath(disk.filePath("logs")));
    ASSERT_TRUE(QDir().mkpath(disk.filePath("data")));
    const QString path = disk.filePath("logs/season.qrl");
    RaceLogModel season = testenv::sampleSeason(20);
    season.txtPageIdentifier = "Drag";
    {
        MsgBoxRecorder boxes;
        ASSERT_TRUE(writeLogFile(path, season));
    }
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    SetRegistryValue(kRaceLogPathKey, "0", disk.filePath("logs") + "/");
    DeleteRegistryKey("SOFTWARE\\Borvenn\\RaceLog", "ScreenSettings");
    ASSERT_TRUE(disk.fillLeaving(0));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", disk.filePath("data"));
    env.insert("CIRRODYN_ANSWER_BOXES", "1");
    QProcess cirrodyn;
    cirrodyn.setProcessEnvironment(env);
    cirrodyn.start(testenv::buildPath("cirrodyn"), {path});
    ASSERT_TRUE(cirrodyn.waitForStarted());
    ASSERT_TRUE(linktest::waitFor(
        [] { return GetRegistryValue(kRaceLogScreenKey, "Width") != kNoKeyValue; }));
    ::kill(pid_t(cirrodyn.processId()), SIGTERM);
    ASSERT_TRUE(cirrodyn.waitForFinished(testenv::kPatienceMs))
        << "the stop did not end the program";
    EXPECT_EQ(cirrodyn.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromLocal8Bit(cirrodyn.readAllStandardError());
    EXPECT_TRUE(said.contains("Cirrodyn: the race log Drag (" + path
                              + ", 20 runs) could not be kept anywhere; its runs are lost:\n  "
                              + path
                              + ": Unable to save race log table data! There is no room left on "
                                "the disk for "
                              + path + " (No space left on device).\n"))
        << said.toStdString();
    EXPECT_TRUE(said.contains(disk.filePath("data") + "/Cirrodyn/Unsaved race log "))
        << said.toStdString();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
}

} // namespace
