// The main window's load and close steps, its status bar and the commands it has so far.
#include "app/frmMain.h"
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/Properties.h"
#include "live/Serial.h"
#include "live/frmProperties.h"
#include "live/frmWeather.h"
#include "platform/Clock.h"
#include "platform/ComPorts.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "shared/WeatherLog.h"
#include "support/ErrorOutput.h"
#include "support/HeldLock.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace linktest;

class MainWindowTest : public ::testing::Test {
protected:
    CirrodynState state;
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        storeLink(1);
        DeleteRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\", "PagerFrequency");
    }
    void TearDown() override
    {
        state.switches.bDisplayMode = false;
        state.switches.bLoggingWeather = false;
    }
    PseudoTerminal pty;
    MsgBoxRecorder boxes{vbOK};
};

TEST_F(MainWindowTest, LoadsWithItsToolsStatusBarAndTimers)
{
    SetRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\", "PagerFrequency", "12");
    frmMain window(state);
    ASSERT_TRUE(window.load());
    EXPECT_EQ(window.windowTitle(), "Cirrodyn");
    EXPECT_TRUE(boxes.calls().empty());
    // Where a tool has two hints, the first is its description and the second its tool tip.
    const struct {
        const char* name;
        const char* caption;
        const char* description;
        const char* tip;
    } tools[] = {
        {"miExit", "E&xit", "Exit Software", "Exit Software"},
        {"miWeather", "Weather...", "Large Weather Variable Display",
         "Large Weather Variable Display"},
        {"miSetDateTime", "Set Date / Time...", "Set Pluvex Date and Time",
         "Set Pluvex Date and Time"},
        {"miProperties", "Properties...", "(Serial) / (TCP/IP) Port Properties",
         "(Serial) / (TCP/IP) Port Properties"},
        {"btnSendPage", "Page", "Force Page", "Send default page"},
        {"btnSend", "Send", "Send Custom Page", "Send custom message to pager"},
    };
    for (const auto& t : tools) {
        const QAction* action = window.tool(t.name);
        ASSERT_NE(action, nullptr) << t.name;
        EXPECT_EQ(action->text(), t.caption) << t.name;
        EXPECT_EQ(action->statusTip(), t.description) << t.name;
        EXPECT_EQ(action->toolTip(), t.tip) << t.name;
    }
    const auto* page = window.findChild<QLineEdit*>("txtPageMessage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->placeholderText(), "Pager Message");
    EXPECT_EQ(page->statusTip(), "Custom Page Message");
    EXPECT_EQ(page->toolTip(), "Custom message to pager");
    EXPECT_EQ(window.lblStatus->toolTip(), "Current Weather");
    EXPECT_EQ(window.lblPluvex->toolTip(), "Pluvex Online Status");
    EXPECT_FALSE(window.tool("miSetDateTime")->isEnabled());
    EXPECT_TRUE(window.tool("miProperties")->isEnabled());
    EXPECT_EQ(window.lblStatus->objectName(), "lblStatus");
    EXPECT_EQ(window.lblStatus->text(), "Waiting for Weather Update...");
    EXPECT_EQ(window.lblPluvex->text(), "Pluvex");
    EXPECT_EQ(window.tmrSend.interval(), 4000);
    EXPECT_EQ(window.tmrMain.interval(), 20000);
    EXPECT_TRUE(window.tmrSend.isActive());
    EXPECT_TRUE(window.tmrMain.isActive());
    EXPECT_EQ(window.pager().iPagerFrequency, 12);
    EXPECT_TRUE(window.link().portOpen());
    EXPECT_TRUE(window.link().serialFramer().waiting());

    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.tmrSend.isActive());
    EXPECT_FALSE(window.tmrMain.isActive());
    EXPECT_FALSE(window.link().portOpen());
}

TEST_F(MainWindowTest, HoveringAToolLeavesTheWeatherInTheStatusBar)
{
    frmMain window(state);
    ASSERT_TRUE(window.load());
    window.show();
    window.lblStatus->setText("ABP=29.92 Temp=75.3");
    auto* tbMain = window.findChild<QToolBar*>("tbMain");
    ASSERT_NE(tbMain, nullptr);
    for (const char* name : {"miWeather", "btnSendPage", "btnSend"}) {
        QWidget* button = tbMain->widgetForAction(window.tool(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_FALSE(button->statusTip().isEmpty()) << name;
        // The mouse enters the tool: Qt sends the tool's status tip up to the main window.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(button, &enter);
        EXPECT_TRUE(window.lblStatus->isVisible()) << name;
        EXPECT_TRUE(window.lblPluvex->isVisible()) << name;
        EXPECT_EQ(window.lblStatus->text(), "ABP=29.92 Temp=75.3") << name;
        EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty()) << name;
    }
    // Nor does a message of the bar itself hide them.
    window.statusBar()->showMessage("Large Weather Variable Display");
    EXPECT_TRUE(window.lblStatus->isVisible());
    EXPECT_TRUE(window.lblPluvex->isVisible());

    // A long status text is cut at the window's edge; it does not hold the window wide.
    window.lblStatus->setText("ABP=29.92 Temp=75.3 RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 "
                              "ADR=0.9876 DA=2345 PA=456 WD=270 WS=5 WG=8 AL=1023");
    EXPECT_LT(window.minimumSizeHint().width(), 640);
    window.resize(640, 480);
    QApplication::processEvents();
    EXPECT_EQ(window.width(), 640);
    EXPECT_TRUE(window.lblPluvex->isVisible());
    EXPECT_LE(window.lblPluvex->geometry().right(), window.statusBar()->width());
}

// The events of one type that a widget receives, with the area of each paint.
struct EventCount : QObject {
    EventCount(QWidget* widget, QEvent::Type type) : type(type)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == type) {
            ++count;
            if (type == QEvent::Paint)
                region += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
    QEvent::Type type;
    int count = 0;
    QRegion region;
};

void settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

TEST_F(MainWindowTest, AStatusTextChangeRepaintsTheTextAloneWithoutALayout)
{
    // The clock stands still, so that the time field paints nothing meanwhile.
    setClockSteps(QDateTime(QDate(2026, 12, 10), QTime(10, 15, 30)));
    frmMain window(state);
    ASSERT_TRUE(window.load());
    // Nor do the poll and page timers: a poll turns the indicator off, a slow run sees one.
    window.tmrSend.stop();
    window.tmrMain.stop();
    window.resize(1024, 720);
    window.show();
    QStatusBar* bar = window.statusBar();
    window.link().receiveSerial(kRecord);
    settle();
    const QRect field = window.lblStatus->geometry();
    const QSize barSize = bar->size();
    EXPECT_EQ(window.lblStatus->height(), window.lblPluvex->height());
    EventCount windowLayouts(&window, QEvent::LayoutRequest);
    EventCount barLayouts(bar, QEvent::LayoutRequest);
    EventCount barPaints(bar, QEvent::Paint);
    EventCount pluvexPaints(window.lblPluvex, QEvent::Paint);
    EventCount statusPaints(window.lblStatus, QEvent::Paint);
    const QString longLine =
        "ABP=29.92 Temp=75.3 RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 ADR=0.9876 DA=2345 PA=456 "
        "WD=270 WS=5 WG=8 AL=1023 ABP=29.92 Temp=75.3 RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 "
        "ADR=0.9876 DA=2345 PA=456 WD=270 WS=5 WG=8 AL=1023";
    // A reading, a line longer than the bar, an empty one, a short message.
    const std::function<void()> changes[] = {
        [&] {
            window.link().receiveSerial(" 12/10/2026 10:15:32 29.93 75.4 45.0 1235 5.8 78 0.4355 "
                                        "52 0.9876 2346 456 280 6 9 1023\r");
        },
        [&] { window.showStatus(longLine); },
        [&] { window.showStatus(QString()); },
        [&] { window.showStatus("Comm Error: Break"); },
    };
    // The text as a label draws it, cut with "…" where it does not fit.
    auto expectDrawnAsALabel = [&] {
        QLabel* text = window.lblStatus;
        QImage drawn(text->size(), QImage::Format_RGB32);
        drawn.fill(text->palette().color(QPalette::Window));
        QPainter painter(&drawn);
        painter.setFont(text->font());
        painter.setPen(text->palette().color(QPalette::WindowText));
        const QRect area = text->contentsRect();
        painter.drawText(
            area, Qt::AlignLeft | Qt::AlignVCenter,
            text->fontMetrics().elidedText(text->text(), Qt::ElideRight, area.width()));
        painter.end();
        EXPECT_EQ(text->grab().toImage().convertToFormat(QImage::Format_RGB32), drawn)
            << text->width() << " " << text->text().toStdString();
    };
    int n = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(n++);
        const QString before = window.lblStatus->text();
        change();
        settle();
        EXPECT_NE(window.lblStatus->text(), before);
        EXPECT_EQ(statusPaints.count, 1);
        EXPECT_TRUE(window.lblStatus->rect().contains(statusPaints.region.boundingRect()));
        EXPECT_EQ(windowLayouts.count, 0);
        EXPECT_EQ(barLayouts.count, 0);
        // The bar paints its background under the text only.
        EXPECT_TRUE(QRect(window.lblStatus->mapTo(bar, QPoint(0, 0)), window.lblStatus->size())
                        .contains(barPaints.region.boundingRect()));
        EXPECT_EQ(pluvexPaints.count, 0);
        EXPECT_EQ(window.lblStatus->geometry(), field);
        EXPECT_EQ(bar->size(), barSize);
        // The bar on screen, built from those paints, is the bar painted whole.
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        EXPECT_EQ(screen.copy(QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size()))
                      .convertToFormat(QImage::Format_RGB32),
                  bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
        expectDrawnAsALabel();
        for (EventCount* paints : {&barPaints, &pluvexPaints, &statusPaints}) {
            paints->count = 0;
            paints->region = QRegion();
        }
    }
    // The same text again paints nothing.
    window.showStatus("Comm Error: Break");
    settle();
    EXPECT_EQ(statusPaints.count, 0);
    // A reading's line whole, and cut at every width down to a few letters.
    window.showStatus(
        "ABP=29.92 Temp=75.3 RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 ADR=0.9876 DA=2345 PA=456 "
        "WD=270 WS=5 WG=8 AL=1023");
    for (int width : {1600, 1024, 800, 640, 500, 420}) {
        window.resize(width, 720);
        settle();
        expectDrawnAsALabel();
    }
    setClockNow(QDateTime());
}

TEST_F(MainWindowTest, NoPortChosenAsksForOneAtLoad)
{
    storeLink(0);
    frmMain window(state);
    ASSERT_TRUE(window.load());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt,
              "Please go to Pluvex->Properties\nand select a port that Pluvex\nis connected to.");
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Communications");
    EXPECT_EQ(boxes.calls()[0].icon(), vbInformation);
    EXPECT_FALSE(window.link().portOpen());
    EXPECT_EQ(window.lblStatus->text(), "Waiting for Weather Update...");
}

TEST_F(MainWindowTest, APortThatCannotOpenIsNamedInTheStatusBar)
{
    SetRegistryValue(kDevicesKey, "1", "/dev/ttyUSB-pluvex-gone");
    frmMain window(state);
    ASSERT_TRUE(window.load());
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(window.link().portOpen());
    EXPECT_EQ(
        window.lblStatus->text(),
        "Serial port Com1 (/dev/ttyUSB-pluvex-gone) could not be opened: the device is missing");
}

TEST_F(MainWindowTest, TheDisplayOnlyInstanceOpensNoPort)
{
    state.switches.bDisplayMode = true;
    // Com1 stored, or no port: the port box comes in the display-only instance too.
    for (int commPort : {1, 0}) {
        storeLink(commPort, "", "None");
        const size_t boxesBefore = boxes.calls().size();
        frmMain window(state);
        ASSERT_TRUE(window.load());
        EXPECT_EQ(window.windowTitle(), "Lumenfold");
        EXPECT_FALSE(window.tool("miProperties")->isEnabled());
        EXPECT_FALSE(window.link().portOpen());
        EXPECT_EQ(boxes.calls().size() - boxesBefore, commPort == 0 ? 1u : 0u) << commPort;
        EXPECT_EQ(state.link.sServerHost, "localhost");
        EXPECT_EQ(state.link.sServerPort, "5555");
        window.tmrMainTick(); // only the indicator goes off
        EXPECT_FALSE(window.pluvexOnline());
        EXPECT_EQ(pty.readAvailable(), "");
    }
}

TEST_F(MainWindowTest, LumenfoldSaysWhatItWaitsForUntilTheFirstReading)
{
    state.switches.bDisplayMode = true;
    const struct {
        const char* host;
        const char* port;
        QString hint;
    } cases[] = {
        {"None", "None",
         "Waiting for Weather Update: in the Cirrodyn at the station, Pluvex -> Properties, Host "
         "localhost, Port 5555, OK"},
        {"racepc", "6000",
         "Waiting for Weather Update: in the Cirrodyn at the station, Pluvex -> Properties, Host "
         "racepc, Port 6000, OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        storeLink(1, c.host, c.port);
        frmMain window(state);
        ASSERT_TRUE(window.load());
        EXPECT_EQ(window.lblStatus->text(), c.hint);
        // Whole in the status bar of the window as it first opens.
        window.show();
        QApplication::processEvents();
        EXPECT_LE(window.lblStatus->fontMetrics().horizontalAdvance(c.hint),
                  window.lblStatus->contentsRect().width());
        window.tmrMainTick(); // a silent Nubilo changes nothing
        EXPECT_EQ(window.lblStatus->text(), c.hint);
        ParseWeatherRecord(state, testenv::kSampleRecord);
        EXPECT_TRUE(window.lblStatus->text().startsWith("ABP=29.92 Temp=75.3"))
            << window.lblStatus->text().toStdString();
    }
    // The normal instance reads the station itself: nothing to tell.
    state.switches.bDisplayMode = false;
    storeLink(1);
    frmMain normal(state);
    ASSERT_TRUE(normal.load());
    EXPECT_EQ(normal.lblStatus->text(), "Waiting for Weather Update...");
}

// Every value in the settings store, as "key path\value name" = text, and every key.
QStringList wholeStore()
{
    QStringList entries;
    const std::function<void(const QString&)> walk = [&](const QString& key) {
        entries << key + "\\";
        QStringList names;
        int type = 0;
        GetRegistryValueNames(key, names, type);
        for (const QString& name : names)
            entries << key + "\\" + name + " = " + GetRegistryValue(key, name);
        QStringList subKeys;
        if (GetRegistrySubKeys(key, subKeys))
            for (const QString& subKey : subKeys)
                walk(key + "\\" + subKey);
    };
    walk("SOFTWARE");
    entries.sort();
    return entries;
}

TEST_F(MainWindowTest, TheDisplayOnlyInstanceLeavesTheStoredSettingsAlone)
{
    state.switches.bDisplayMode = true;
    const struct {
        const char* what;
        std::function<void()> store;
    } cases[] = {
        {"Com1 on a device, as the normal instance left it", [] { storeLink(1); }},
        {"no link settings stored yet", [] { clearStoredLink(); }},
        {"TCP/IP to a relay of its own", [] { storeLink(kTcpIpPort, "192.0.2.7", "6000"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.store();
        const QStringList before = wholeStore();
        frmMain window(state);
        ASSERT_TRUE(window.load());
        window.show();
        // A window of its own, placed when it opens and again when it closes with Lumenfold.
        window.toolClick("miWeather");
        ASSERT_NE(weatherPanel(state), nullptr);
        EXPECT_EQ(wholeStore().join('\n').toStdString(), before.join('\n').toStdString());

        // The normal instance closes first and writes its settings: Lumenfold's close keeps them.
        storeLink(2, "None", "None");
        SetRegistryValue(kDevicesKey, "2", "/dev/ttyUSB-pluvex");
        const QStringList normalLeft = wholeStore();
        EXPECT_TRUE(window.close());
        EXPECT_EQ(wholeStore().join('\n').toStdString(), normalLeft.join('\n').toStdString());
        DeleteRegistryValue(kDevicesKey, "2");
    }

    // A normal instance places its windows and writes its settings again.
    state.switches.bDisplayMode = false;
    storeLink(1);
    frmMain window(state);
    ASSERT_TRUE(window.load());
    window.show();
    window.toolClick("miWeather");
    EXPECT_TRUE(window.close());
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Weather\\ScreenSettings", "WindowState"), "0");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\", "DeltaVP"), "0");
}

TEST_F(MainWindowTest, CloseWaitsForTheWeatherLog)
{
    frmMain window(state);
    ASSERT_TRUE(window.load());
    state.switches.bLoggingWeather = true;
    EXPECT_FALSE(window.close());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Please wait a second so the log file can close!");
    EXPECT_EQ(boxes.calls()[0].title, "Logging Weather Data");
    // The program runs on: polls, pages and the online indicator go on.
    EXPECT_TRUE(window.tmrSend.isActive());
    EXPECT_TRUE(window.tmrMain.isActive());
    EXPECT_TRUE(window.link().portOpen());
    state.switches.bLoggingWeather = false;
    EXPECT_TRUE(window.close());
}

// A reading kept for a day's log that another program holds locked does not hold the close up:
// the close tries it once more and says on the error output what could not be written.
TEST_F(MainWindowTest, CloseWithAReadingKeptForALockedLogSaysWhatCouldNotBeWritten)
{
    const QDate day(2026, 12, 10);
    setClockSteps(QDateTime(day, QTime(10, 15, 30)));
    frmMain window(state);
    ASSERT_TRUE(window.load());
    HeldLock lock(weatherLogPath(day));
    ASSERT_TRUE(lock.held());
    ParseWeatherRecord(state, kRecord);
    EXPECT_FALSE(lock.gaveUp()) << "the reading waited for the lock";
    ErrorOutput output;
    EXPECT_TRUE(window.close());
    const QString said = output.text();
    setClockNow(QDateTime());
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(said, "Cirrodyn: 1 reading of 2026-12-10 10:15:30am could not be written to the "
                    "weather log "
                        + weatherLogPath(day) + ": another program holds it locked.\n");
    EXPECT_EQ(state.weatherLog.keptLines(), 0);
}

TEST_F(MainWindowTest, CommandsOpenThePortSettingsAndTheWeatherPanel)
{
    frmMain window(state);
    ASSERT_TRUE(window.load());
    window.show();

    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<frmProperties*>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle();
            EXPECT_EQ(dialog->parentWidget(), &window);
            dialog->reject();
        }
    });
    window.toolClick("miProperties");
    EXPECT_EQ(shown, "Port Settings");

    window.toolClick("miWeather");
    ASSERT_NE(weatherPanel(state), nullptr);
    EXPECT_TRUE(state.views.bWeatherOpen);
    window.toolClick("miWeather");
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(state.views.bWeatherOpen);
}

// A later start hands path over while this thread serves the window's listener by hand, as the
// event loop would, but runs nothing else: what the window left queued for later is still
// queued when this returns.
HandoffResult handOverServedHere(frmMain& window, const QString& path)
{
    auto* listener = window.findChild<QLocalServer*>();
    if (!listener)
        return HandoffResult::NoListener;
    std::atomic<HandoffResult> result{HandoffResult::NoListener};
    std::thread start([&] { result = handOffPath(path, testenv::kPatienceMs); });
    // Its own handler takes the connection; the newest one is this start's.
    listener->waitForNewConnection(testenv::kPatienceMs);
    const auto sockets = listener->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
    QPointer<QLocalSocket> socket = sockets.isEmpty() ? nullptr : sockets.last();
    while (socket && socket->state() == QLocalSocket::ConnectedState
           && socket->waitForReadyRead(testenv::kPatienceMs)) {
    }
    start.join();
    return result;
}

// Loads the window, has it listen for later starts and keeps in opened each path it opens.
::testing::AssertionResult listensKeepingWhatItOpens(frmMain& window, QStringList& opened)
{
    if (!window.load())
        return ::testing::AssertionFailure() << "not loaded";
    window.LoadRaceLog = [&opened](const QString& path, const QString&) {
        opened << path;
        return true;
    };
    if (!window.HookWindow(true))
        return ::testing::AssertionFailure() << "not listening";
    return ::testing::AssertionSuccess();
}

// A child window that asks before it closes, as a race log with changes does; Cancel keeps it.
class AskingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (MsgBox("Save the changes?", vbYesNoCancel + vbQuestion, "Asking") == vbCancel)
            event->ignore();
    }
};

// While a close is under way (here: a box of it is up) a later start's path is refused; it
// would be lost with the window. A refused close takes paths again.
TEST_F(MainWindowTest, AClosePutOffByABoxTakesNoPathAndARefusedOneTakesThemAgain)
{
    const struct {
        const char* refusal;
        bool childAsks;      // a child window asks and is answered Cancel
        bool loggingWeather; // the weather log is being written
    } cases[] = {
        {"a child window answered Cancel", true, false},
        {"the weather log being written", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        frmMain window(state);
        QStringList opened;
        ASSERT_TRUE(listensKeepingWhatItOpens(window, opened));
        if (c.childAsks)
            window.mdiArea()->addSubWindow(new AskingWindow)->show();
        state.switches.bLoggingWeather = c.loggingWeather;
        std::vector<HandoffResult> during;
        setMsgBoxHandler([&](const MsgBoxCall& call) {
            during.push_back(handOverServedHere(window, "/home/racer/during.qrl"));
            return call.buttonSet() == vbYesNoCancel ? vbCancel : vbOK;
        });
        EXPECT_FALSE(window.close());
        EXPECT_EQ(during, std::vector<HandoffResult>{HandoffResult::Refused});

        // Refused: it takes paths again, and opens only those it took.
        EXPECT_EQ(handOverServedHere(window, "/home/racer/after.qrl"), HandoffResult::Taken);
        EXPECT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
        EXPECT_EQ(opened.join('|').toStdString(), "/home/racer/after.qrl");

        setMsgBoxHandler([](const MsgBoxCall&) { return vbNo; });
        state.switches.bLoggingWeather = false;
        EXPECT_TRUE(window.close());
        EXPECT_EQ(handOffPath("/home/racer/closed.qrl", 500), HandoffResult::NoListener);
    }
}

// A path taken just before the close, its open still queued: its start was told it opens, so
// the close opens it first; once.
TEST_F(MainWindowTest, AClosePutsOffNoPathTakenBeforeIt)
{
    frmMain window(state);
    QStringList opened;
    ASSERT_TRUE(listensKeepingWhatItOpens(window, opened));
    EXPECT_EQ(handOverServedHere(window, "/home/racer/taken.qrl"), HandoffResult::Taken);
    ASSERT_TRUE(opened.isEmpty()) << "opened before the close came";
    EXPECT_TRUE(window.close());
    EXPECT_EQ(opened.join('|').toStdString(), "/home/racer/taken.qrl");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.join('|').toStdString(), "/home/racer/taken.qrl");
}

} // namespace
