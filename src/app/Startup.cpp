#include "app/Startup.h"

#include "app/frmMain.h"
#include "app/frmSplash.h"
#include "live/Globals.h"
#include "platform/DataFolder.h"
#include "platform/Desktop.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Monitors.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignals.h"
#include "racelog/LeftSaves.h"
#include "racelog/UnsavedRaceLogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QScreen>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>
#include <unistd.h>

QString commandLineOf(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString wholePathOf(const QString& commandLine, const QString& folder)
{
    if (commandLine.isEmpty() || QDir::isAbsolutePath(commandLine))
        return commandLine;
    // Without the start's folder the file is not known: relative to any other folder (the
    // normal instance's) it would name another file.
    if (!QDir::isAbsolutePath(folder))
        return QString();
    // "." steps and doubled slashes go; ".." stays, for the system to follow past links.
    QStringList steps = commandLine.split(QLatin1Char('/'));
    steps.removeAll(QStringLiteral("."));
    steps.removeAll(QString());
    return QDir(folder).filePath(steps.join(QLatin1Char('/')));
}

QString nubiloPath()
{
    return programFile(QStringLiteral("nubilo"));
}

const clsMonitor* secondMonitor(const clsMonitors& monitors, const QPoint& normalInstanceAt)
{
    if (monitors.Monitors.size() < 2)
        return nullptr;
    for (const clsMonitor& m : monitors.Monitors)
        if (!m.rect().contains(normalInstanceAt))
            return &m;
    return &monitors.Monitors[1];
}

bool PlaceOnSecondMonitor(QWidget* window)
{
    const clsMonitors oMonitors;
    // Where the normal instance stands, when one answers; else where it opens, which is where
    // this window opened: centred on the primary screen.
    const QRect normal = askWhereNormalInstanceStands().value_or(window->frameGeometry());
    const QPoint normalAt = normal.center();
    const clsMonitor* target = secondMonitor(oMonitors, normalAt);
    if (!target) {
        // One screen: beside the normal instance's window, not over it, so that both are seen.
        if (const clsMonitor* only =
                oMonitors.GetMonitorFromXYPoint(normalAt.x(), normalAt.y(), true))
            window->move(
                besideRect(normal, window->frameGeometry().size(), only->workArea()).topLeft());
        return true;
    }
    window->setWindowState(Qt::WindowNoState);
    const QSize size = window->frameGeometry().size();
    window->move(target->Left + (target->Width - size.width()) / 2,
                 target->Top + (target->Height - size.height()) / 2);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry() == target->rect() && window->windowHandle())
            window->windowHandle()->setScreen(screen);
    window->setWindowState(Qt::WindowMaximized);
    return true;
}

namespace {
// The main window's first text needs the font database, and the style's own pictures (the
// arrows of bars too narrow for their tools) need the image plugins: reading the system's font
// configuration is the longest step before the window shows. Threads of their own read both
// while the splash comes up and the settings store opens. Both are kept for the whole program
// and guarded by Qt: text the main thread lays out meanwhile waits for the fonts to be read.
class StartReadAhead {
public:
    StartReadAhead()
        : m_fonts([] { QFontDatabase::families(); }),
          m_images([] { QImageReader::supportedImageFormats(); })
    {
    }
    StartReadAhead(const StartReadAhead&) = delete;
    StartReadAhead& operator=(const StartReadAhead&) = delete;
    ~StartReadAhead()
    {
        m_fonts.join();
        m_images.join();
    }

private:
    std::thread m_fonts;
    std::thread m_images;
};

// Nubilo needs a moment before it listens; a connect sent before would fail for good, since
// nothing reconnects. A relay that is not up after a few seconds is left to the connect's own
// error report.
void waitForRelay(const QString& host, const QString& port)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QTcpSocket probe;
        probe.connectToHost(host, quint16(port.toUInt()));
        if (probe.waitForConnected(250)) {
            probe.disconnectFromHost();
            return;
        }
        QThread::msleep(50);
    }
}
// What the settings store did with a file it could not use. Said on stderr too: a box may have
// nobody to read it.
void saySettingsStoreNotice()
{
    const QString notice = takeSettingsStoreNotice();
    if (notice.isEmpty())
        return;
    std::fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
    std::fflush(stderr);
    MsgBox(notice, vbExclamation, "Cirrodyn - Settings");
}
} // namespace

bool startDisplayOnly(frmMain& window)
{
    const QString server = nubiloPath();
    const QFileInfo info(server);
    if (!info.isFile() || !info.isExecutable()) {
        MsgBox("Nubilo, the weather relay, was not found:\n" + server
                   + "\nThe display-only instance needs it and ends now.",
               vbCritical, "Cirrodyn - Startup");
        return false;
    }
    if (!startDetachedProgram(server)) {
        MsgBox("Nubilo, the weather relay, could not be started:\n" + server, vbCritical,
               "Cirrodyn - Startup");
        return false;
    }
    waitForRelay(window.state().link.sServerHost, window.state().link.sServerPort);
    if (!window.link().connectRelay(window.state().link.sServerHost,
                                    window.state().link.sServerPort))
        return false;
    if (!PlaceOnSecondMonitor(&window))
        MsgBox("Unable to determine how many monitors are in use.", vbInformation,
               "Cirrodyn - Startup");
    return true;
}

int Main(QApplication& app, const QString& commandLine, const StartOptions& options)
{
    // The start's folder reads empty when it was removed after the shell entered it.
    const QString path = wholePathOf(commandLine, QDir::currentPath());
    if (path.isEmpty() && !commandLine.isEmpty()) {
        MsgBox("The folder Cirrodyn was started in no longer exists.\n"
               "The race log was not opened:\n"
                   + commandLine,
               vbExclamation, "Cirrodyn - Startup");
        return 1;
    }
    const InstanceLock instances;
    NormalInstanceClaim claim;
    bool displayMode = false;
    if (!path.isEmpty()) {
        // Another normal instance, even one still behind its splash or at a box of its start,
        // takes the path; only when none holds the claim does this start become it.
        switch (claimOrHandOff(claim, path, options.handoffWaitMs)) {
        case StartRole::HandedOver:
            return 0;
        case StartRole::NoAnswer:
            MsgBox("Cirrodyn runs already but did not answer in time.\n"
                   "The race log was not opened:\n"
                       + path,
                   vbExclamation, "Cirrodyn - Startup");
            return 1;
        case StartRole::OtherVersion:
            MsgBox("Another version of Cirrodyn runs already.\n"
                   "The race log was not opened:\n"
                       + path + "\nClose the running Cirrodyn and open the race log again.",
                   vbExclamation, "Cirrodyn - Startup");
            return 1;
        case StartRole::Normal:
            break;
        }
    } else if (instances.othersRunning() || !claim.tryTake()) {
        const int answer = MsgBox("A previous instance of Cirrodyn has been detected.\n"
                                  "Cirrodyn is being configured with display options!",
                                  vbInformation | vbOKCancel, "Cirrodyn");
        if (answer != vbOK)
            return 0;
        displayMode = true;
    }
    // The normal instance listens before it shows or loads anything: the paths of later starts
    // wait here, in the order they came, until the window is there to open them.
    QStringList arrived;
    const HandoffServer::Receiver takeArrived = [&arrived](const QString& later) {
        arrived << later;
    };
    std::unique_ptr<HandoffServer> handoff;
    if (!displayMode) {
        handoff = std::make_unique<HandoffServer>(takeArrived);
        if (options.stopWhenReady)
            handoff->setOnReady([] { ::raise(SIGTERM); });
        handoff->listen();
    }
    StartReadAhead readAhead;

    CirrodynState state;
    state.switches.bDisplayMode = displayMode;

    auto splash = std::make_unique<frmSplash>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();
    QElapsedTimer splashUp;
    splashUp.start();

    // The main window is built and loaded behind the splash, which stays up for its second
    // all the same: the racer waits no longer than the splash. The store opens while the
    // fonts are read ahead.
    openSettingsStore();
    frmMain window(state);
    bool stopRequested = false;
    // The paths taken while the window was not there yet: their starts were told they open.
    const auto openArrived = [&window, &arrived] {
        while (!arrived.isEmpty())
            window.OpenFile(arrived.takeFirst());
    };
    // Nobody is there to answer what a stop asks: each box takes its default button (a race
    // log that has a file is saved to it), a file dialog is cancelled, and a race log without
    // a file is kept in a file of its own. Gives back the boxes' handler before.
    const auto answerForNobody = [] {
        MsgBoxHandler boxes = msgBoxHandler();
        setMsgBoxHandler([](const MsgBoxCall& call) { return defaultAnswer(call); });
        setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
        return boxes;
    };
    // Stopped by the system: close as the user would, so that the close steps still run.
    onTermSignals([&] {
        // A stop takes no more paths (the window's close sees to it once it has the listener).
        if (handoff)
            handoff->setReceiver(nullptr);
        if (window.isVisible()) {
            state.switches.stoppedBySystem = true;
            const MsgBoxHandler boxes = answerForNobody();
            openArrived();
            window.close();
            if (window.isVisible()) {
                state.switches.stoppedBySystem = false;
                setMsgBoxHandler(boxes);
                setFileDialogHandler(nullptr);
                if (handoff)
                    handoff->setReceiver(takeArrived);
            }
        } else {
            stopRequested = true; // still loading
        }
        // A box still up (one of the load, or one that no window owns) would wait for an
        // answer nobody gives; every loop ends, and boxes shown later return at once. A close
        // that was refused keeps the program running, as it would for the user.
        if (stopRequested || !window.isVisible())
            QCoreApplication::exit(0);
    });
    // A box of the load comes while the splash is up: the splash makes way for it.
    const MsgBoxHandler boxes = msgBoxHandler();
    setMsgBoxHandler([&splash, &boxes](const MsgBoxCall& call) {
        if (splash)
            splash->hide();
        return boxes ? boxes(call) : defaultAnswer(call);
    });
    const bool loaded = window.load();
    setMsgBoxHandler(boxes);
    if (!loaded)
        return 1;
    // What showing the window would lay out and polish is done behind the splash too.
    window.ensurePolished();
    QCoreApplication::processEvents();
    const qint64 rest = options.splashPauseMs - splashUp.elapsed();
    if (rest > 0)
        QThread::msleep(ulong(rest));
    QCoreApplication::processEvents();
    splash.reset();
    if (stopRequested) {
        state.switches.stoppedBySystem = true;
        answerForNobody();
        openArrived();
        window.close();
        return 0;
    }
    window.show();
    // What saves killed with an earlier Cirrodyn left beside their race logs goes now, in a
    // thread that nothing waits for: a folder that no longer answers holds up nothing.
    std::optional<LeftSavesSweep> leftSaves;
    if (!state.switches.bDisplayMode) {
        // Tests of the real program: the noted folder named here never answers.
        if (const QByteArray never = qgetenv("CIRRODYN_TEST_FOLDER_NEVER_ANSWERS");
            !never.isEmpty())
            setLeftSavesSweepHook([never = never.toStdString()](const std::string& folder) {
                while (folder == never)
                    ::pause();
            });
        leftSaves.emplace();
    }
    if (options.shown) {
        options.shown();
        return 0;
    }

    if (!state.switches.bDisplayMode) {
        // Paths that come while these open join the queue, behind those already there.
        if (!path.isEmpty())
            window.OpenFile(path);
        openArrived();
        // Stopped meanwhile: the window has closed, and the listener it never had refuses.
        if (window.isVisible())
            window.HookWindow(handoff.release());
    }

    if (state.switches.bDisplayMode && !startDisplayOnly(window))
        return 1;

    if (!state.switches.bDisplayMode)
        showUnsavedRaceLogs();

    saySettingsStoreNotice();
    // A store that turns unreadable from here on is put aside at once: said when it happens.
    setSettingsStoreNoticeListener([] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &saySettingsStoreNotice,
                                  Qt::QueuedConnection);
    });
    const struct Unset {
        ~Unset() { setSettingsStoreNoticeListener(nullptr); }
    } unset;
    // Stopped while a box of the start was up: the window has closed already.
    if (!window.isVisible())
        return 0;
    const int status = app.exec();
    // Put aside by the writes of the close, when no event loop is left to say it.
    saySettingsStoreNotice();
    return status;
}
