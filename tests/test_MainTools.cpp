// The main window's bars and the commands of its tools, driven by tool name.
#include "app/MainTools.h"
#include "app/frmAbout.h"
#include "app/frmMain.h"
#include "graphs/WeatherWindows.h"
#include "live/Globals.h"
#include "live/Serial.h"
#include "live/frmWeather.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/FileDialog.h"
#include "platform/KeyboardState.h"
#include "platform/MessageBox.h"
#include "platform/Monitors.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "racelog/RaceLogs.h"
#include "racelog/frmLog.h"
#include "reports/frmVPE.h"
#include "shared/PlacementKeys.h"
#include "shared/PrintableWindow.h"
#include "shared/WeatherFields.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWindow>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace linktest;

namespace {
// A child window that prints, as the trend windows, the wind rose and the previews do.
class PrintingWindow : public QWidget, public PrintableWindow {
public:
    // Records each print command that reaches this window, in order, so a test can check that
    // miPrint and miPDFExport were routed to the active window and not elsewhere.
    QStringList calls;
    void PrintDocument() override { calls << "PrintDocument"; }
    void SaveAsPDF() override { calls << "SaveAsPDF"; }
};

// A trend view that only writes its name to a shared log when cleared. Its other calls do nothing,
// so the order of names in the log shows the order in which miClearViews reached the views. The
// log must outlive the fake.
struct FakeTrend : TrendView {
    QStringList* log;
    QString name;
    FakeTrend(QStringList* l, QString n) : log(l), name(std::move(n)) {}
    void setCaption(const QString&) override {}
    void chart(const QString&, double, double) override {}
    void clearGraph() override { *log << name; }
};
// The same for the wind rose: clearing it writes "rose" into the shared log, so the rose can be
// placed among the trends in the clearing order.
struct FakeRose : RosePlotView {
    QStringList* log;
    explicit FakeRose(QStringList* l) : log(l) {}
    void setCaption(const QString&) override {}
    void setValue(float&, qint16&) override {}
    void clearValues() override { *log << "rose"; }
};
// Stands in for a race log window. slot is handed back as iIndex, and predictions counts calls to
// updatePredictions, so btnPredict can be checked window by window. The other getters return empty
// text or zero.
struct FakeRaceLog : RaceLogWindow {
    int slot = 0;
    int predictions = 0;
    int iIndex() const override { return slot; }
    void setTxtAA(const QString&) override {}
    void setTxtVP(const QString&) override {}
    void updatePredictions() override { ++predictions; }
    QString sPagerMessage() const override { return {}; }
    int chkPagerPredictions() const override { return 0; }
    QString txtPageIdentifier() const override { return {}; }
};

// Registry paths under which the main window keeps its defaults and its screen settings. The
// trailing backslash on the defaults path lets a test append a race log type to name a subkey, as
// kMainDefaults + "Drag".
const QString kMainDefaults = "SOFTWARE\\Borvenn\\Main\\Defaults\\";
const QString kMainScreen = "SOFTWARE\\Borvenn\\Main\\ScreenSettings";

class MainToolsTest : public ::testing::Test {
protected:
    // Runs before each test: it clears the stored Background and DeltaVP values so every test
    // starts from defaults, and it swaps the desktop launcher and the open-file dialog for
    // recorders. All of this comes before load(), because load reads the stored settings and keeps
    // the hooks it finds.
    void SetUp() override
    {
        storeLink(kTcpIpPort); // nothing to open, nothing to connect
        DeleteRegistryValue(kMainScreen, "Background");
        DeleteRegistryValue(kMainDefaults, "DeltaVP");
        // Returning true reports each desktop request as carried out, so the help and calculator
        // commands show no box. A test that installs a handler returning false sees the fallback
        // box instead.
        setDesktopHandler([this](const DesktopRequest& r) {
            desktop.push_back(r);
            return true;
        });
        // The dialog records its title and filter joined by "|", plus the folder it opens in, then
        // answers with chosenFile. An empty chosenFile stands for Cancel in the logged-weather
        // cases.
        window.chooseOpenFile = [this](const QString& title, const QString& folder,
                                       const QString& filter) {
            dialogs << title + "|" + filter;
            lastFolder = folder;
            return chosenFile;
        };
        // An assertion failure in SetUp ends the test before its body runs, so no test works on a
        // window that failed to load.
        ASSERT_TRUE(window.load());
        window.show();
    }
    // The desktop, keyboard and clock hooks and the view and race log tables are shared by the
    // whole process. They are reset here so that fakes living on one test's stack are never
    // reached from the next test.
    void TearDown() override
    {
        setDesktopHandler(nullptr);
        setKeyboardLocksReader(nullptr);
        setClockNow(QDateTime());
        state.views = WeatherViews();
        state.raceLogs.resetRaceLogs();
    }
    // Records every message box instead of showing it and answers vbOK, unless a test sets another
    // answer with setAnswer.
    MsgBoxRecorder boxes{vbOK};
    std::vector<DesktopRequest> desktop;
    QStringList dialogs;
    QString lastFolder;
    QString chosenFile;
    // state must be declared before window, because window is built from it and members are
    // constructed in declaration order. Swapping the two would hand the window a state that is not
    // yet constructed.
    CirrodynState state;
    frmMain window{state};
};

// The menu bar holds seven menus. The eighth entry, Race Log Options, is not on the bar: it is the
// band reached through miRaceLog, which is why it is looked up separately below.
TEST_F(MainToolsTest, TheMenusHoldTheirToolsInOrderWithSeparators)
{
    // A separator stands as "-".
    const std::vector<std::pair<QString, QStringList>> menus = {
        {"&File",
         {"miNewRaceLog", "miOpenRaceLog", "miClose", "-", "miSave", "miSaveAs", "miSaveAll", "-",
          "miPrint", "miPDFExport", "miExcelExport", "-", "miExit"}},
        {"&View",
         {"miLoadLoggedWeather", "miClearViews", "-", "miWindPlot", "miWindDirection",
          "miWindSpeed", "miVaporPressure", "miAADA", "miWeather", "miRH", "miABP", "miGR", "miADR",
          "miCF", "-", "miGraph", "miGraphTS", "miGraphET"}},
        {"&Tools",
         {"miConfiguration", "miRaceLogOptions", "-", "miCalculator", "miBackgroundColor",
          "miRefresh"}},
        {"&Pluvex", {"miSetDateTime", "-", "miProperties"}},
        {"Reports", {"miIncrementalTimes"}},
        {"&Window",
         {"miTileHorizontally", "miTileVertically", "miCascade", "-", "miCloseAll",
          "miWindowList"}},
        {"&Help", {"miHelpContents", "-", "miAbout"}},
        {"Race Log Options", {"miSelectColumns", "-", "miAutomaticUpdates", "miDeltaVP"}},
    };
    const QList<QAction*> bar = window.menuBar()->actions();
    ASSERT_EQ(bar.size(), 7);
    // Each menu is found by its caption text exactly as shown, & marks included, so a renamed
    // caption leaves menu null and fails the assertion below.
    for (const auto& [caption, expected] : menus) {
        QMenu* menu = nullptr;
        for (QAction* a : bar)
            if (a->text() == caption)
                menu = a->menu();
        if (caption == "Race Log Options")
            menu = qobject_cast<QMenu*>(window.band("miRaceLog"));
        ASSERT_NE(menu, nullptr) << caption.toStdString();
        QStringList names;
        // Separators have no object name, so they are written as "-" to match the table above.
        for (QAction* a : menu->actions())
            names << (a->isSeparator() ? "-" : a->objectName());
        EXPECT_EQ(names, expected) << caption.toStdString();
    }
    // The colour band: No Fill, the sixteen colours, More Colors.
    QStringList colors;
    // The colour band is compared by visible text. "Green" appears twice: the second is
    // miBrightGreen, which shares the caption and differs only in its status tip, as checked next.
    for (QAction* a : window.band("tbColor")->actions())
        colors << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(colors,
              QStringList({"No Fill",     "-",      "Black",    "Gray 50%", "Dark Red",
                           "Dark Yellow", "Yellow", "Green",    "Teal",     "Dark Blue",
                           "Violiet",     "White",  "Gray 25%", "Red",      "Green",
                           "Turquoise",   "Blue",   "Pink",     "-",        "More Colors..."}));
    EXPECT_EQ(window.bandTool("tbColor", "miBrightGreen")->statusTip(), "Bright Green");
    // Three tools carry a band as their submenu: Race Log Options, the background colour tool and
    // New Race Log. The new race log tool still acts when clicked itself, as the File menu test
    // shows.
    EXPECT_EQ(window.tool("miRaceLogOptions")->menu(), window.band("miRaceLog"));
    EXPECT_EQ(window.tool("miBackgroundColor")->menu(), window.band("tbColor"));
    EXPECT_EQ(window.tool("miNewRaceLog")->menu(), window.band("RaceLogType"));
}

// The same tool name can sit in two bands with different hints, as miSaveAll does in miFile and
// tbMain. bandTool therefore looks a tool up by band and name together.
TEST_F(MainToolsTest, ToolsCarryTheirCaptionsAndHints)
{
    const struct {
        const char* band;
        const char* name;
        const char* caption;
        const char* description;
        const char* tip;
    } tools[] = {
        {"miFile", "miSaveAll", "Save All", "Save All Open Log Files...",
         "Save All Open Race Log Files..."},
        {"miView", "miVaporPressure", "Vapor Pressure...", "Vapor Pressure",
         "Vapor Pressure vs. Temperature"},
        {"miView", "miGraphTS", "TS Graph...", "Throttle Stop Ratio",
         "Predict Throttle Stop Ratio [TSR] using graph"},
        {"miHelp", "miAbout", "&About Borvenn...", "About Borvenn (Ferrand & Lobb Motorsports)",
         "About Borvenn (Ferrand & Lobb Motorsports)"},
        {"miRaceLog", "miDeltaVP", "VP Variance", "VP variance",
         "Show VP variance from reference run"},
        {"tbMain", "miNewRaceLog", "&New Race Log", "Create New Race Log", "New Race Log"},
        {"tbMain", "miSaveAll", "Save All", "Save All Race Log Files",
         "Save all open log files..."},
        {"tbMain", "btnPredict", "Predict", "Force Prediction for All Race Logs",
         "Predict all open Race Logs"},
        {"tbMain", "miWindPlot", "Wind Plot", "Wind Rose Plot", "Wind Rose Plot"},
        {"tbMain", "miGR", "Grains per lb...", "Grains per lb.", "Grains per lb."},
        {"tbColor", "miMoreColors", "More Colors...", "Additional Colors...",
         "Additional Colors..."},
    };
    for (const auto& t : tools) {
        const QAction* action = window.bandTool(t.band, t.name);
        ASSERT_NE(action, nullptr) << t.band << " " << t.name;
        EXPECT_EQ(action->text(), t.caption) << t.name;
        EXPECT_EQ(action->statusTip(), t.description) << t.band << " " << t.name;
        EXPECT_EQ(action->toolTip(), t.tip) << t.band << " " << t.name;
    }
    QStringList bar;
    // An action with no object name stands for a widget placed on the toolbar and is written as
    // "widget". Here it sits just before btnSend.
    for (QAction* a : window.band("tbMain")->actions())
        bar << (a->isSeparator() ? "-" : a->objectName().isEmpty() ? "widget" : a->objectName());
    EXPECT_EQ(bar, QStringList({"miNewRaceLog",
                                "miOpenRaceLog",
                                "miSave",
                                "miSaveAll",
                                "-",
                                "btnPredict",
                                "btnSendPage",
                                "-",
                                "miWindPlot",
                                "miWindDirection",
                                "miWindSpeed",
                                "miVaporPressure",
                                "miAADA",
                                "miWeather",
                                "miRH",
                                "miABP",
                                "miGR",
                                "miADR",
                                "miCF",
                                "-",
                                "widget",
                                "btnSend"}));
    // miAutomaticUpdates starts checked, in line with a fresh state whose bAutoUpdates is true.
    // miSetDateTime starts disabled.
    EXPECT_TRUE(window.tool("miAutomaticUpdates")->isChecked());
    EXPECT_FALSE(window.tool("miSetDateTime")->isEnabled());
}

// Each of these tools exists but has no window to act on. A click must leave the main window open,
// create no child window and show no box.
TEST_F(MainToolsTest, ToolsOfLaterWindowsArePresentAndDoNothingYet)
{
    // The race log saves have nothing to act on without a race log window.
    for (const char* name : {"miSave", "miSaveAs", "miSaveAll", "miSetDateTime", "miWindowList"}) {
        if (QString(name).startsWith("mi")) {
            ASSERT_NE(window.tool(name), nullptr) << name;
        }
        window.toolClick(name);
        EXPECT_TRUE(window.isVisible()) << name;
        EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty()) << name;
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(MainToolsTest, AWeatherLineTooLongForTheBarKeepsTheClockAndShowsWholeInItsTip)
{
    const QString line = "ABP=29.92 Temp=75.3 RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 "
                         "ADR=0.9876 DA=2345 PA=456 WD=270 WS=5 WG=8 AL=1023";
    window.resize(1024, 700);
    window.show();
    // The status label gets a line wider than the label can show, at a fixed window size, so the
    // test does not depend on the screen.
    window.lblStatus->setText(line);
    QApplication::processEvents();
    QStatusBar* bar = window.statusBar();
    // The date field's right edge stays within the status bar, so the long text is cut short in
    // the label and does not push the clock fields off.
    EXPECT_LE(window.lblDATE->geometry().right(), bar->width());
    EXPECT_LT(window.lblStatus->width(), window.lblStatus->fontMetrics().horizontalAdvance(line));
    // A ToolTip help event is sent by hand at a point inside the label, as the platform sends one
    // on hover. QToolTip::text then reports what was shown.
    const QPoint at(5, window.lblStatus->height() / 2);
    QHelpEvent tip(QEvent::ToolTip, at, window.lblStatus->mapToGlobal(at));
    QApplication::sendEvent(window.lblStatus, &tip);
    EXPECT_EQ(QToolTip::text(), line);
    // The tooltip is hidden so it cannot linger into the next test.
    QToolTip::hideText();
}

TEST_F(MainToolsTest, SlipcardIncrementalTimesOpensTheRankingDialog)
{
    QString shown;
    // The dialog is modal, so toolClick blocks inside the dialog's event loop. This zero-delay
    // timer fires inside that loop, reads the title and closes the dialog, which lets toolClick
    // return. Without it the test would hang.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    window.toolClick("miIncrementalTimes");
    EXPECT_EQ(shown, "Slipcard Incremental Times");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainToolsTest, NamesDispatchExactlyAndNewTypesCreateRaceLogs)
{
    QStringList created;
    // Replaces the race log factory so no window is made, and records each requested type in
    // brackets so an empty type stays visible.
    window.tools().setNewRaceLog(
        [&](MainWindowHost&, const QString& type) { created << "[" + type + "]"; });
    // Dispatch is exact and case-sensitive. "newStreet" gives Street, "miNewRaceLog" gives no
    // type, "newDrag Radial" keeps its space, and "new" gives no type. "NewStreet", "MIEXIT" and
    // "miexit" match nothing, so the window stays open and the list holds four entries.
    for (const char* name :
         {"newStreet", "miNewRaceLog", "newDrag Radial", "NewStreet", "MIEXIT", "miexit", "new"})
        window.toolClick(name);
    EXPECT_EQ(created, QStringList({"[Street]", "[]", "[Drag Radial]", "[]"}));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainToolsTest, RaceLogTypesBecomeToolsOfTheNewRaceLogBand)
{
    const QString defaults = kMainDefaults;
    // Each subkey of the defaults that has a TSR value counts as a race log type.
    // CreateRaceLogListing turns each one into a tool named "new" plus the type, captioned with
    // the type and listed in the order read.
    for (const char* type : {"Drag", "Street"})
        SetRegistryValue(defaults + type, "TSR", "1");
    window.CreateRaceLogListing();
    QStringList created;
    window.tools().setNewRaceLog([&](MainWindowHost&, const QString& type) { created << type; });
    QStringList names;
    for (QAction* a : window.band("RaceLogType")->actions()) {
        names << a->objectName() + "=" + a->text();
        a->trigger();
    }
    EXPECT_EQ(names, QStringList({"newDrag=Drag", "newStreet=Street"}));
    EXPECT_EQ(created, QStringList({"Drag", "Street"}));
    // Registry values outlast the test process, so the type keys are removed again.
    for (const char* type : {"Drag", "Street"})
        DeleteRegistryKey(defaults, type);
}

TEST_F(MainToolsTest, GraphToolsOpenTheRaceLogChartsOnce)
{
    const struct {
        const char* tool;
        const char* window;
        QString caption;
    } charts[] = {{"miGraph", "frmGraph", "Run / Weather Information"},
                  {"miGraphTS", "frmGraphTS", "Throttle Stop Ratio"},
                  {"miGraphET", "frmGraphET", " Performance Factor"}};
    // Each graph tool is clicked twice, yet only three windows exist at the end. The second click
    // brings the existing window forward instead of making another.
    for (const auto& chart : charts) {
        window.toolClick(chart.tool);
        window.toolClick(chart.tool);
        QMdiSubWindow* active = window.mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr) << chart.tool;
        EXPECT_EQ(active->widget()->objectName(), chart.window);
        EXPECT_EQ(active->windowTitle(), chart.caption);
    }
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 3);
    EXPECT_TRUE(boxes.calls().empty());
}

// Closing with miClose only schedules the widget's deletion, so the QPointer is still set when the
// tool is clicked again. The tool must not reuse that dying widget; it has to show a new visible
// one.
TEST_F(MainToolsTest, AViewToolRightAfterItsWindowClosedShowsANewOne)
{
    for (const char* tool : {"miWindSpeed", "miWindPlot", "miWindDirection", "miGraph"}) {
        window.toolClick(tool);
        QPointer<QWidget> first = window.mdiArea()->activeSubWindow()->widget();
        window.toolClick("miClose"); // its deletion is still pending
        ASSERT_FALSE(first.isNull()) << tool;
        window.toolClick(tool);
        QMdiSubWindow* active = window.mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr) << tool;
        EXPECT_NE(active->widget(), first) << tool;
        EXPECT_TRUE(active->isVisible()) << tool;
    }
    // The open flags stay set after the reopen, so closing the old window did not clear the state
    // of the new one.
    EXPECT_TRUE(state.views.bWindSpeedOpen);
    EXPECT_TRUE(state.views.bRosePlotOpen);
    EXPECT_TRUE(state.views.bWindDirectionOpen);
}

TEST_F(MainToolsTest, ShowWindowLoadsOnceAndBringsToTheFront)
{
    int made = 0;
    // setChildWindow installs a factory under the window's name. The counter shows that the second
    // miABP click reuses the window instead of calling the factory again.
    window.setChildWindow("frmABP", [&] {
        ++made;
        auto* w = new QWidget;
        w->setWindowTitle("ABP");
        return w;
    });
    window.toolClick("miABP");
    window.toolClick("miWeather");
    ASSERT_EQ(window.mdiArea()->subWindowList().size(), 2);
    // miWeather opens the live weather panel held in the shared state, and the panel becomes the
    // active window.
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->widget(), weatherPanel(state));
    window.toolClick("miABP");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->windowTitle(), "ABP");
    // The ET graph tool shows its own window, never the weather panel.
    window.setChildWindow("frmGraphET", [] {
        auto* w = new QWidget;
        w->setWindowTitle("ET");
        return w;
    });
    window.toolClick("miGraphET");
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->windowTitle(), "ET");

    // The window list lists them; choosing one runs no command and activates it.
    QMenu* list = window.tool("miWindowList")->menu();
    ASSERT_NE(list, nullptr);
    emit list->aboutToShow();
    ASSERT_EQ(list->actions().size(), 3);
    EXPECT_TRUE(list->actions()[2]->isChecked());
    list->actions()[0]->trigger();
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->windowTitle(), "ABP");

    // Tiled one above the other, side by side, cascaded; then all closed.
    window.toolClick("miTileHorizontally");
    QList<QMdiSubWindow*> subs = window.mdiArea()->subWindowList();
    EXPECT_EQ(subs[0]->x(), subs[1]->x());
    EXPECT_LT(subs[0]->y(), subs[1]->y());
    window.toolClick("miTileVertically");
    EXPECT_EQ(subs[0]->y(), subs[1]->y());
    EXPECT_LT(subs[0]->x(), subs[1]->x());
    window.toolClick("miCascade");
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    // Closing is deferred, so the count is awaited: three windows become two, then none. Closing
    // the weather panel clears its open flag.
    window.toolClick("miClose");
    EXPECT_TRUE(waitFor([&] { return window.mdiArea()->subWindowList().size() == 2; }));
    window.toolClick("miCloseAll");
    EXPECT_TRUE(waitFor([&] { return window.mdiArea()->subWindowList().isEmpty(); }));
    EXPECT_FALSE(state.views.bWeatherOpen);
}

TEST_F(MainToolsTest, PrintAndPdfGoToTheActiveWindowOrAreRefused)
{
    // With no active window, printing does nothing and says nothing.
    window.toolClick("miPrint"); // no window: nothing
    EXPECT_TRUE(boxes.calls().empty());
    // The chart is handed over to the sub window when shown. The factory returns this same pointer
    // so its calls can be read afterwards.
    auto* chart = new PrintingWindow;
    window.setChildWindow("frmCF", [chart] { return chart; });
    window.toolClick("miCF");
    window.toolClick("miPrint");
    window.toolClick("miPDFExport");
    EXPECT_EQ(chart->calls, QStringList({"PrintDocument", "SaveAsPDF"}));
    // The weather panel, the wind dial and the race-log charts print nothing.
    for (const char* view : {"miWeather", "miWindDirection", "miGraph"}) {
        window.toolClick(view);
        for (const char* name : {"miPrint", "miPDFExport"})
            window.toolClick(name);
    }
    EXPECT_EQ(chart->calls.size(), 2);
    ASSERT_EQ(boxes.calls().size(), 6u);
    for (const MsgBoxCall& box : boxes.calls()) {
        EXPECT_EQ(box.prompt, "The Active Form does not support this feature.");
        EXPECT_EQ(box.title, "Cirrodyn - Print");
        EXPECT_EQ(box.icon(), vbInformation);
    }
}

TEST(CommandTopic, IsTheCaptionWithoutItsMarksAndDots)
{
    // The topic drops single & marks, turns "&&" into one "&", strips a trailing "..." and drops a
    // lone trailing &. It keeps "#" and digits, and an empty caption stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Save All", "Save All"},
        {"Sa&ve", "Save"},
        {"Print...", "Print"},
        {"PDF Export...", "PDF Export"},
        {"Get Slipcard && Weather...", "Get Slipcard & Weather"},
        {"&About Borvenn...", "About Borvenn"},
        {"Delete Run# 5", "Delete Run# 5"},
        {"Tile &Horizontally", "Tile Horizontally"},
        {"Odd&", "Odd"},
        {"", ""},
    };
    for (const auto& [caption, topic] : cases)
        EXPECT_EQ(commandTopic(caption), topic) << caption;
}

TEST_F(MainToolsTest, APrintOrExportThatFailsIsAnsweredAsNotSupported)
{
    // A window that has both commands, yet cannot carry one out.
    class FailingWindow : public QWidget, public PrintableWindow {
    public:
        // One throw derives from std::exception and the other is a plain int. Both must be caught
        // and answered like a window without the feature, not with the failure box used for other
        // commands.
        void PrintDocument() override { throw std::runtime_error("no printer"); }
        void SaveAsPDF() override { throw 3; }
    };
    window.setChildWindow("frmCF", [] { return new FailingWindow; });
    window.toolClick("miCF");
    for (const char* name : {"miPrint", "miPDFExport"}) {
        const size_t before = boxes.calls().size();
        window.toolClick(name);
        // Exactly one box per command: the failed print must not show a second box on top of the
        // refusal.
        ASSERT_EQ(boxes.calls().size(), before + 1) << name;
        EXPECT_EQ(boxes.calls().back().prompt, "The Active Form does not support this feature.");
        EXPECT_EQ(boxes.calls().back().title, "Cirrodyn - Print");
        EXPECT_EQ(boxes.calls().back().icon(), vbInformation);
    }
}

TEST_F(MainToolsTest, ClearViewsAndLoadLoggedWeather)
{
    QStringList cleared;
    FakeTrend ws(&cleared, "WS"), abp(&cleared, "ABP"), rh(&cleared, "RH"), gr(&cleared, "GR"),
        vp(&cleared, "VP"), aada(&cleared, "AADA"), adr(&cleared, "ADR"), cf(&cleared, "CF");
    FakeRose rose(&cleared);

    // Only views registered in the shared state are cleared, so with none registered the command
    // touches nothing.
    window.toolClick("miClearViews"); // every window closed: nothing
    EXPECT_TRUE(cleared.isEmpty());
    state.views.setRosePlot(&rose);
    window.toolClick("miClearViews");
    EXPECT_EQ(cleared, QStringList{"rose"});
    cleared.clear();
    // The expected order puts the rose between AADA and ADR. The clearing code walks the views in
    // that fixed order, and changing it changes the log.
    const std::pair<Trend, TrendView*> trends[] = {
        {Trend::WindSpeed, &ws}, {Trend::ABP, &abp},   {Trend::RH, &rh},   {Trend::GR, &gr},
        {Trend::VP, &vp},        {Trend::AADA, &aada}, {Trend::ADR, &adr}, {Trend::CF, &cf}};
    for (const auto& [trend, view] : trends)
        state.views.setTrend(trend, view);
    window.toolClick("miClearViews");
    EXPECT_EQ(cleared, QStringList({"WS", "ABP", "RH", "GR", "VP", "AADA", "rose", "ADR", "CF"}));

    QStringList replayed;
    // The replay hook is replaced so no file is read. It records each path that reaches loading.
    window.LoadLoggedWeather = [&](const QString& path) { replayed << path; };
    const struct {
        QString chosen;
        int answer;
        bool clears;
    } cases[] = {
        {"", vbYes, false}, // Cancel: nothing
        {"/logs/2026-06-01.csv", vbNo, false},
        {"/logs/2026-06-02.csv", vbYes, true},
    };
    for (const auto& c : cases) {
        cleared.clear();
        const size_t before = boxes.calls().size();
        chosenFile = c.chosen;
        boxes.setAnswer(c.answer);
        window.toolClick("miLoadLoggedWeather");
        EXPECT_EQ(!cleared.isEmpty(), c.clears) << c.chosen.toStdString();
        if (c.chosen.isEmpty()) {
            EXPECT_EQ(boxes.calls().size(), before);
            continue;
        }
        ASSERT_EQ(boxes.calls().size(), before + 1);
        const MsgBoxCall& box = boxes.calls().back();
        // The question names the chosen path on its own line, so the user sees which file would be
        // loaded.
        EXPECT_EQ(box.prompt,
                  "Do you want to clear the existing logged weather data\nfrom the graph before "
                  "loading\n"
                      + c.chosen + "?");
        EXPECT_EQ(box.title, "Load Logged Weather");
        EXPECT_EQ(box.buttons, vbQuestion | vbYesNo);
    }
    EXPECT_EQ(replayed, QStringList({"/logs/2026-06-01.csv", "/logs/2026-06-02.csv"}));
    // The first dialog opened is the logged-weather one, with a filter for csv logs and a
    // catch-all filter.
    EXPECT_EQ(dialogs.front(),
              "Load Logged Weather|Cirrodyn Weather Log Files (*.csv);;All Files (*.*)");
    EXPECT_EQ(lastFolder, testenv::dataDir() + "/Cirrodyn");
    // No override cursor may be left set once loading returns, including after the Cancel case.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainToolsTest, OptionsToggleAndDeltaVpIsKeptAcrossARestart)
{
    ASSERT_TRUE(state.switches.bAutoUpdates);
    // A toolClick and a direct trigger from the menu must both flip the switch and the check mark
    // together.
    window.toolClick("miAutomaticUpdates");
    EXPECT_FALSE(state.switches.bAutoUpdates);
    EXPECT_FALSE(window.tool("miAutomaticUpdates")->isChecked());
    window.tool("miAutomaticUpdates")->trigger(); // a click on the menu
    EXPECT_TRUE(state.switches.bAutoUpdates);
    EXPECT_TRUE(window.tool("miAutomaticUpdates")->isChecked());

    ASSERT_FALSE(state.switches.bDeltaVP);
    window.tool("miDeltaVP")->trigger();
    EXPECT_TRUE(state.switches.bDeltaVP);
    // The DeltaVP switch is written as "1" when the window closes, which is read back here.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(GetRegistryValue(kMainDefaults, "DeltaVP"), "1");

    // Only exactly "1" turns it on at load.
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"1", true}, {" 1", false}, {"true", false}, {"0", false}};
    // Each case builds a fresh state and window, so load reads the stored value anew. Leading
    // spaces, "true" and "0" all leave the switch off.
    for (const auto& c : cases) {
        SetRegistryValue(kMainDefaults, "DeltaVP", c.stored);
        CirrodynState againState;
        frmMain again(againState);
        ASSERT_TRUE(again.load());
        EXPECT_EQ(againState.switches.bDeltaVP, c.on) << c.stored;
        EXPECT_EQ(again.tool("miDeltaVP")->isChecked(), c.on) << c.stored;
    }
}

TEST_F(MainToolsTest, BackgroundColoursAreSetAndKept)
{
    const struct {
        const char* tool;
        quint32 value;
    } cases[] = {
        {"miBlack", 0x000000},       {"miGray50", 0x808080},      {"miDarkRed", 0x000080},
        {"miDarkYellow", 0x008080},  {"miYellow", 0x00FFFF},      {"miGreen", 0x008000},
        {"miTeal", 0x808000},        {"miDarkBlue", 0x800000},    {"miVioliet", 0x800080},
        {"miWhite", 0xFFFFFF},       {"miGray25", 0xC0C0C0},      {"miRed", 0x0000C0},
        {"miBrightGreen", 0x00FF00}, {"miTurquoise", 0xFFFF00},   {"miBlue", 0xC00000},
        {"miPink", 0xC000C0},        {"miNoFill", kDesktopColor},
    };
    for (const auto& c : cases) {
        window.toolClick(c.tool);
        EXPECT_EQ(window.BackColor(), c.value) << c.tool;
    }
    window.toolClick("miRed");
    EXPECT_EQ(window.mdiArea()->background().color(), QColor(192, 0, 0));
    // chooseColor stands in for the colour dialog. An empty optional means Cancel and leaves the
    // colour as it was.
    window.chooseColor = [](const QColor&) { return std::optional<QColor>(QColor(1, 2, 3)); };
    window.toolClick("miMoreColors");
    EXPECT_EQ(window.BackColor(), 0x030201u);
    window.chooseColor = [](const QColor&) { return std::optional<QColor>(); };
    window.toolClick("miMoreColors"); // Cancel
    EXPECT_EQ(window.BackColor(), 0x030201u);

    // No Fill is stored as the desktop colour and comes back at the next start.
    window.toolClick("miNoFill");
    EXPECT_TRUE(window.close());
    // No Fill is written as this signed decimal text. Reading it back at load gives kDesktopColor
    // again.
    EXPECT_EQ(GetRegistryValue(kMainScreen, "Background"), "-2147483647");
    const struct {
        const char* stored;
        quint32 value;
    } stored[] = {{"-2147483647", kDesktopColor}, {"255", 0xFF}, {"not a colour", kWorkspaceColor}};
    for (const auto& s : stored) {
        SetRegistryValue(kMainScreen, "Background", s.stored);
        CirrodynState againState;
        frmMain again(againState);
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.BackColor(), s.value) << s.stored;
    }
}

TEST_F(MainToolsTest, WithNoBrowserTheHelpCommandsNameThePageInABox)
{
    // A handler that returns false reports that no page could be opened, which makes each help
    // command fall back to a box.
    setDesktopHandler([](const DesktopRequest&) { return false; });
    // The about form is built directly from the help file path instead of through miAbout, so its
    // buttons can be clicked without a modal loop.
    frmAbout about(window.helpFile());
    const struct {
        const char* command;
        std::function<void()> run;
        QString page;
    } commands[] = {
        {"Help Contents (F1)", [this] { window.toolClick("miHelpContents"); }, window.helpFile()},
        {"About: Help", [&] { about.cmdHep->click(); }, window.helpFile()},
        {"About: EULA", [&] { about.cmdEula->click(); }, licensePageOf(window.helpFile())},
    };
    for (const auto& c : commands) {
        const size_t before = boxes.calls().size();
        c.run();
        ASSERT_EQ(boxes.calls().size(), before + 1) << c.command;
        const MsgBoxCall& box = boxes.calls().back();
        EXPECT_EQ(box.title, "Cirrodyn - Help") << c.command;
        // The page's path ends the prompt on a line of its own, so the user can open the page by
        // hand. The licence page is derived from the help file by licensePageOf.
        EXPECT_TRUE(box.prompt.endsWith("\n" + c.page))
            << c.command << ": " << box.prompt.toStdString();
    }
}

TEST_F(MainToolsTest, HelpAboutCalculatorAndPredictAll)
{
    window.activateWindow();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    // The help file is index.html in a help folder beside the application, and it is opened as a
    // local file URL through the desktop.
    EXPECT_EQ(window.helpFile(), QCoreApplication::applicationDirPath() + "/help/index.html");
    window.toolClick("miHelpContents");
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop[0].url, QUrl::fromLocalFile(window.helpFile()));
    EXPECT_TRUE(QFile::exists(window.helpFile()));
    EXPECT_TRUE(QFile::exists(licensePageOf(window.helpFile())));

    window.toolClick("miCalculator");
    const QString calculator = findCalculator();
    // Both outcomes are accepted. Without a calculator the command shows one box titled for the
    // calculator and makes no desktop request. With one, a second desktop request names its
    // program.
    if (calculator.isEmpty()) {
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Calculator");
    } else {
        ASSERT_EQ(desktop.size(), 2u);
        EXPECT_EQ(desktop[1].program, calculator);
    }

    QString about;
    // The about box is modal. The timer reads its title and version inside its loop, checks that
    // the main window is its parent, and rejects it so miAbout returns.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget())) {
            about = box->windowTitle() + "|" + box->lblVersion->text();
            EXPECT_EQ(box->parentWidget(), &window);
            box->reject();
        }
    });
    window.toolClick("miAbout");
    EXPECT_EQ(about, "About Cirrodyn|Cirrodyn  v2.9.2");

    FakeRaceLog first, third;
    // A null slot in the race log table is skipped, and each window present is told to predict
    // exactly once.
    state.raceLogs.RaceLogs = {&first, nullptr, &third};
    window.toolClick("btnPredict");
    EXPECT_EQ(first.predictions, 1);
    EXPECT_EQ(third.predictions, 1);
}

TEST_F(MainToolsTest, StatusFieldsShowTheKeyboardLocksTimeAndDate)
{
    const KeyboardLocks cases[] = {
        {false, false, false}, {true, false, true}, {false, true, false}, {true, true, true}};
    // Each label is enabled exactly when its lock is on; its text stays the same whatever the
    // lock.
    for (const KeyboardLocks& locks : cases) {
        setKeyboardLocksReader([locks] { return locks; });
        window.updateStatusFields();
        EXPECT_EQ(window.lblINS->isEnabled(), locks.insert);
        EXPECT_EQ(window.lblCAPS->isEnabled(), locks.caps);
        EXPECT_EQ(window.lblNUM->isEnabled(), locks.num);
    }
    EXPECT_EQ(window.lblINS->text(), "INS");
    EXPECT_EQ(window.lblCAPS->text(), "CAPS");
    EXPECT_EQ(window.lblNUM->text(), "NUM");
    setClockSteps(QDateTime(QDate(2008, 3, 5), QTime(14, 7, 0)));
    window.updateStatusFields();
    // The expected time and date are built from the locale's short formats, so the test passes in
    // any locale.
    EXPECT_EQ(window.lblTIME->text(), QLocale().toString(QTime(14, 7), QLocale::ShortFormat));
    EXPECT_EQ(window.lblDATE->text(), QLocale().toString(QDate(2008, 3, 5), QLocale::ShortFormat));
    // The fields follow the clock by themselves.
    setClockSteps(QDateTime(QDate(2009, 4, 6), QTime(9, 30, 0)));
    EXPECT_TRUE(waitFor([&] {
        return window.lblDATE->text()
               == QLocale().toString(QDate(2009, 4, 6), QLocale::ShortFormat);
    }));
}

} // namespace

namespace {
TEST_F(MainToolsTest, APathHandedOverOpensAsARaceLogAndBringsTheWindowForward)
{
    QStringList loaded;
    window.LoadRaceLog = [&](const QString& path, const QString& title) {
        loaded << path + "|" + title;
        return true;
    };
    // HookWindow(true) starts listening for paths handed over by a second start of the program.
    ASSERT_TRUE(window.HookWindow(true));
    window.showMinimized();
    HandoffResult result = HandoffResult::NoListener;
    std::atomic<bool> done{false};
    // handOffPath blocks until the path is taken, and the main thread must keep its event loop
    // running in waitFor for the window to take it. done is atomic for that reason, and result is
    // read only after join.
    std::thread second([&] {
        result = handOffPath("/home/racer/logs/Cedar Park.qrl");
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done.load() && !loaded.isEmpty(); }));
    second.join();
    EXPECT_EQ(result, HandoffResult::Taken);
    // The title passed along is the file name part of the path, and taking a path brings a
    // minimized window back.
    EXPECT_EQ(loaded, QStringList{"/home/racer/logs/Cedar Park.qrl|Cedar Park.qrl"});
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(boxes.calls().empty());

    // A path that does not load is said, with the path.
    window.LoadRaceLog = [](const QString&, const QString&) { return false; };
    window.OpenFile("C:\\Races\\missing.qrl");
    ASSERT_EQ(boxes.calls().size(), 1u);
    // A path that fails to load shows a box with the path on the line after the message.
    EXPECT_EQ(boxes.calls()[0].prompt, "Not able to load Race Log...\nC:\\Races\\missing.qrl");
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Load Race Log");
    // Once unhooked, a handover finds no listener and gives up after the 500 given as its last
    // argument.
    window.HookWindow(false);
    EXPECT_EQ(handOffPath("/tmp/x.qrl", 500), HandoffResult::NoListener);
}
} // namespace

namespace {
TEST_F(MainToolsTest, FileNewRaceLogMakesAnUntypedRaceLogAndOffersTheTypesBesideIt)
{
    // Only Drag is registered, so the types band holds a single tool.
    SetRegistryValue(kMainDefaults + "Drag", "TSR", "1");
    window.CreateRaceLogListing();
    QStringList created;
    window.tools().setNewRaceLog(
        [&](MainWindowHost&, const QString& type) { created << "[" + type + "]"; });
    auto* file = qobject_cast<QMenu*>(window.band("miFile"));
    auto* types = qobject_cast<QMenu*>(window.band("RaceLogType"));
    QAction* tool = window.bandTool("miFile", "miNewRaceLog");
    ASSERT_EQ(tool->menu(), types);
    // Pops a menu up and waits until it is shown. An assertion failing inside the lambda ends only
    // the lambda, not the test.
    auto open = [&](QMenu* menu) {
        menu->popup(window.mapToGlobal(QPoint(10, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    };

    // A click on the tool itself makes a race log of no type and closes the menus, also while
    // the types are offered beside it.
    const QPoint at = file->actionGeometry(tool).center();
    for (const bool typesShown : {false, true}) {
        SCOPED_TRACE(typesShown ? "types shown" : "types not shown");
        open(file);
        if (typesShown) {
            // Down selects the first entry, the new race log tool, and Right opens its band of
            // types beside it.
            QTest::keyClick(file, Qt::Key_Down);
            QTest::keyClick(file, Qt::Key_Right);
            ASSERT_TRUE(types->isVisible());
        }
        // A click on the tool itself must create an untyped race log and close both menus. A plain
        // submenu entry would only open its submenu.
        QTest::mouseClick(file, Qt::LeftButton, {}, at);
        EXPECT_FALSE(file->isVisible());
        EXPECT_FALSE(types->isVisible());
    }
    EXPECT_EQ(created, (QStringList{"[]", "[]"}));

    // From the keyboard: the right arrow offers the types, Enter on the tool makes one of no
    // type, Enter in the band one of the chosen type.
    open(file);
    QTest::keyClick(file, Qt::Key_Down);
    ASSERT_EQ(file->activeAction(), tool);
    QTest::keyClick(file, Qt::Key_Right);
    EXPECT_TRUE(types->isVisible());
    // Return in the band takes its active tool, the only type Drag. Return on the tool in File
    // makes an untyped log and closes the menu.
    QTest::keyClick(types, Qt::Key_Return);
    EXPECT_EQ(created, (QStringList{"[]", "[]", "[Drag]"}));
    open(file);
    QTest::keyClick(file, Qt::Key_Down);
    QTest::keyClick(file, Qt::Key_Return);
    EXPECT_EQ(created, (QStringList{"[]", "[]", "[Drag]", "[]"}));
    EXPECT_FALSE(file->isVisible());

    // A tool whose band is all it has only opens the band.
    auto* tools = qobject_cast<QMenu*>(window.band("miTools"));
    QAction* background = window.bandTool("miTools", "miBackgroundColor");
    open(tools);
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(background).center());
    EXPECT_TRUE(waitFor([&] { return window.band("tbColor")->isVisible(); }));
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(created.size(), 4);
    EXPECT_EQ(window.BackColor(), kWorkspaceColor);
    // The popups are hidden so they do not carry over into the next test.
    window.band("tbColor")->hide();
    tools->hide();
    DeleteRegistryKey(kMainDefaults, "Drag");
}
} // namespace

namespace {
TEST_F(MainToolsTest, ARaceLogThatCannotBeMadeIsSaidAndLeavesNoWindowBehind)
{
    // A window's number is a 16-bit integer: every slot up to the last that fits is taken.
    FakeRaceLog taken;
    // Every one of the 32768 slots, indices 0 to 32767, points to the same fake, so the next free
    // index would be 32768, one past the largest 16-bit value.
    state.raceLogs.RaceLogs.assign(32768, &taken);
    window.toolClick("miNewRaceLog");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "ERROR:\r\n  In creating new instance of race log!");
    EXPECT_EQ(boxes.calls()[0].title, "Race Log");
    EXPECT_EQ(boxes.calls()[0].icon(), vbCritical);
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());
    // The failed attempt still appended a slot and left it null, so the table grows to 32769
    // entries with no window behind the last.
    ASSERT_EQ(state.raceLogs.RaceLogs.size(), 32769u);
    EXPECT_EQ(state.raceLogs.RaceLogs.back(), nullptr);

    // The last slot that fits takes a window, numbered as its slot says.
    state.raceLogs.RaceLogs[32767] = nullptr;
    window.toolClick("miNewRaceLog");
    EXPECT_EQ(boxes.calls().size(), 1u);
    ASSERT_EQ(window.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.mdiArea()->subWindowList()[0]->widget()->windowTitle(), "Race Log# 32768");
    EXPECT_EQ(state.raceLogs.RaceLogs[32767]->iIndex(), 32767);
    // The table now holds a real window pointer besides many pointers to a stack object, so it is
    // reset before the test ends.
    state.raceLogs.resetRaceLogs();
}
} // namespace

namespace {
TEST_F(MainToolsTest, TheInsertKeyTogglesTheInsField)
{
    ASSERT_NE(window.windowHandle(), nullptr);
    const bool before = keyboardLocks().insert;
    for (int press = 1; press <= 2; ++press) {
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        // Sending the key to the QWindow follows the platform's path, so the window's own key
        // handling is what flips the lock.
        QApplication::sendEvent(window.windowHandle(), &insert); // as the keyboard delivers it
        // The first press inverts the lock, the second restores it: press 1 expects !before, press
        // 2 expects before.
        const bool expected = (press % 2 == 1) ? !before : before;
        EXPECT_EQ(keyboardLocks().insert, expected) << press;
        // The label follows the lock through the status update, not at once, so its state is
        // awaited.
        EXPECT_TRUE(waitFor([&] { return window.lblINS->isEnabled() == expected; })) << press;
    }
}
} // namespace

namespace {
TEST_F(MainToolsTest, AWindowsOwnCommandTakesOverTheMainWindowsOne)
{
    QStringList ran;
    for (const char* name : {"miCloseAll", "miPrint", "btnPredict", "miWindSpeed"})
        window.tools().add(name, [&ran, name](MainWindowHost& host) {
            ran << QString(name) + (host.window() != nullptr ? "" : "?");
        });
    for (const char* name : {"miCloseAll", "miPrint", "btnPredict", "miWindSpeed"})
        window.toolClick(name);
    EXPECT_EQ(ran, QStringList({"miCloseAll", "miPrint", "btnPredict", "miWindSpeed"}));
}
} // namespace

namespace {
TEST_F(MainToolsTest, AChildWindowPastTheEdgeStaysReachableByScrolling)
{
    window.resize(800, 600);
    window.setChildWindow("frmRH", [] {
        auto* w = new QWidget;
        w->setWindowTitle("RH");
        return w;
    });
    window.toolClick("miRH");
    QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // The sub window is moved far past an 800 by 600 main window. Both scroll bars then get a
    // positive maximum, so the workspace can scroll to reach it.
    sub->setGeometry(1500, 1200, 300, 200);
    EXPECT_TRUE(waitFor([&] {
        return window.mdiArea()->horizontalScrollBar()->maximum() > 0
               && window.mdiArea()->verticalScrollBar()->maximum() > 0;
    }));
}
} // namespace

namespace {
TEST_F(MainToolsTest, ACommandThatFailsIsSaidByItsCaptionAndTheProgramGoesOn)
{
    // Both standard and non-standard throws from a command are caught by the dispatcher and turned
    // into a box, and the main window stays open.
    window.tools().add("miSaveAll",
                       [](MainWindowHost&) { throw std::runtime_error("the disk is gone"); });
    window.tools().add("miSetDateTime", [](MainWindowHost&) { throw 42; });
    window.tools().add("miAbout", [](MainWindowHost&) { throw std::runtime_error("no help"); });
    window.tools().setNewRaceLog([](MainWindowHost&, const QString& type) {
        throw std::runtime_error("no room for " + type.toStdString());
    });
    const struct {
        const char* name;
        const char* topic; // the caption without its & marks and dots
        const char* why;
    } cases[] = {
        {"miSaveAll", "Save All", "the disk is gone"},
        {"miSetDateTime", "Set Date / Time", "an error of unknown kind"},
        {"miAbout", "About Borvenn", "no help"},
        {"miNewRaceLog", "New Race Log", "no room for "},
        {"newDrag", "New Race Log", "no room for Drag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = boxes.calls().size();
        window.toolClick(c.name);
        ASSERT_EQ(boxes.calls().size(), before + 1);
        EXPECT_EQ(boxes.calls().back().prompt,
                  QString("The command %1 was not completed:\r\n  %2").arg(c.topic, c.why));
        EXPECT_EQ(boxes.calls().back().title, QString("Cirrodyn - ") + c.topic);
        EXPECT_EQ(boxes.calls().back().icon(), vbCritical);
    }
    // The program goes on: the next command runs, and one that succeeds says nothing.
    bool ran = false;
    // "miBroken" names no built-in tool. Registering it shows that dispatch still works after the
    // failures above and that a success shows no box.
    window.tools().add("miBroken", [&ran](MainWindowHost&) { ran = true; });
    const size_t before = boxes.calls().size();
    window.toolClick("miBroken");
    EXPECT_TRUE(ran);
    EXPECT_EQ(boxes.calls().size(), before);
    EXPECT_TRUE(window.isVisible());
}
} // namespace

namespace {
// The windows whose placement is stored. forgetPlacements clears each one, and the last test
// checks that every one of them was closed and wrote its key.
const char* const kPlacedWindows[] = {
    "frmLog", "frmWindSpeed",   "frmWindDirection", "frmRosePlot", "frmWeather",
    "frmVP",  "frmAADA",        "frmABP",           "frmGR",       "frmRH",
    "frmCF",  "frmADR",         "frmGraph",         "frmGraphTS",  "frmGraphET",
    "frmVPE", "frmReportViewer"};

// No window has a placement yet: each opens where the workspace puts it.
void forgetPlacements()
{
    // All five placement values are removed for each window, so each window opens where the
    // workspace puts it.
    for (const char* name : kPlacedWindows)
        for (const char* value : {"WindowState", "Width", "Height", "Top", "Left"})
            DeleteRegistryValue(screenSettingsKey(name), value);
}

// A child window in view: wholly inside the workspace where it fits, at its top-left corner
// where it is larger.
::testing::AssertionResult inView(QMdiArea* area, const QWidget* frame)
{
    // Compares the frame's geometry with the workspace viewport's own rectangle.
    const QRect workspace = area->viewport()->rect();
    const QRect at = frame->geometry();
    // A window larger than the workspace in either direction cannot fit wholly, so for it only the
    // top-left corner is checked.
    const bool fits = at.width() <= workspace.width() && at.height() <= workspace.height();
    if (fits ? workspace.contains(at) : at.topLeft() == workspace.topLeft())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
           << " in a workspace of " << workspace.width() << "x" << workspace.height();
}

// Returns null when the click left no active window or the active one is not a race log window.
frmLog* newRaceLog(frmMain& window)
{
    window.toolClick("miNewRaceLog");
    QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
    return sub ? dynamic_cast<frmLog*>(sub->widget()) : nullptr;
}

// Every box of the weather panel shows in the workspace.
::testing::AssertionResult boxesShown(QMdiArea* area, const frmWeather& panel)
{
    const QRect workspace = area->viewport()->rect();
    // Every field of the panel has a box that must exist, be visible, lie inside the viewport and
    // be wholly uncovered. A visible region smaller than the box's rectangle means another window
    // or the edge hides part of it.
    for (const WeatherField* field : panelFields()) {
        const QLineEdit* box = panel.box(field->boxName());
        if (!box || !box->isVisible())
            return ::testing::AssertionFailure() << field->name << " is not shown";
        // The box's corner is mapped into viewport coordinates so it can be compared with the
        // workspace rectangle.
        const QRect at(box->mapTo(area->viewport(), QPoint(0, 0)), box->size());
        if (!workspace.contains(at) || box->visibleRegion().boundingRect() != box->rect())
            return ::testing::AssertionFailure()
                   << field->name << " at " << at.x() << "," << at.y() << " outside "
                   << workspace.width() << "x" << workspace.height();
    }
    return ::testing::AssertionSuccess();
}

// The main window as it first opens; a race log open, then every view tool's window and each
// preview one after the other, the earlier ones left open.
TEST_F(MainToolsTest, EveryWindowOpensInTheWorkspaceOfTheFirstMainWindow)
{
    forgetPlacements();
    // The first main window opens at 1024 by 720; SetUp only shows it and does not size it.
    ASSERT_EQ(window.size(), QSize(1024, 720));
    frmLog* log = newRaceLog(window);
    ASSERT_NE(log, nullptr);
    QMdiArea* area = window.mdiArea();
    EXPECT_TRUE(inView(area, area->activeSubWindow())) << "race log";
    // open counts the race log plus one window per view tool. The count rising on every click
    // shows that no view tool reuses another tool's window.
    int open = 1;
    for (const ViewTool& view : viewTools()) {
        window.toolClick(view.tool);
        QMdiSubWindow* active = area->activeSubWindow();
        ASSERT_NE(active, nullptr) << view.tool;
        EXPECT_EQ(active->widget()->objectName(), view.window);
        EXPECT_TRUE(inView(area, active)) << view.tool;
        EXPECT_EQ(area->subWindowList().size(), ++open) << view.tool;
    }
    // Both sheets are shown in the same viewer, so together they add a single window to the
    // workspace.
    for (const char* sheet : {"miRaceLog", "miIncrementalTimes"}) {
        log->command(sheet);
        ASSERT_NE(viewer(), nullptr) << sheet;
        EXPECT_TRUE(inView(area, windowFrame(viewer()))) << sheet;
    }
    frmReportViewer* report = loadReportViewer(area);
    ASSERT_NE(report, nullptr);
    showPreview(report);
    EXPECT_TRUE(inView(area, windowFrame(report)));
    EXPECT_EQ(area->subWindowList().size(), open + 2); // one viewer, one report viewer
    EXPECT_TRUE(boxes.calls().empty());
    log->discard();
    area->closeAllSubWindows();
}

TEST_F(MainToolsTest, StoredPlacementsOutsideTheWorkspaceAreMovedInWithTheirSize)
{
    forgetPlacements();
    // Left where a larger main window, or a second screen, had room.
    for (const char* name : {"frmGraph", "frmWindSpeed", "frmVPE"}) {
        // Stored sizes are in units of fifteen per pixel: width 7500 and height 4500 give 500 by
        // 300, while left 27000 and top 18000 give 1800 and 1200, beyond a 1024 by 720 window.
        SetRegistryValue(screenSettingsKey(name), "WindowState", "0");
        SetRegistryValue(screenSettingsKey(name), "Left", "27000");
        SetRegistryValue(screenSettingsKey(name), "Top", "18000");
        SetRegistryValue(screenSettingsKey(name), "Width", "7500");
        SetRegistryValue(screenSettingsKey(name), "Height", "4500");
    }
    frmLog* log = newRaceLog(window);
    ASSERT_NE(log, nullptr);
    QMdiArea* area = window.mdiArea();
    for (const char* tool : {"miGraph", "miWindSpeed"}) {
        window.toolClick(tool);
        EXPECT_TRUE(inView(area, area->activeSubWindow())) << tool;
        // The window is moved into view but keeps its stored 500 by 300 size.
        EXPECT_EQ(area->activeSubWindow()->size(), QSize(500, 300)) << tool;
    }
    log->command("miRaceLog");
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(inView(area, windowFrame(viewer())));
    // The viewer opened from the race log takes the frmVPE placement, as its 500 by 300 size
    // shows.
    EXPECT_EQ(windowFrame(viewer())->size(), QSize(500, 300));
    log->discard();
    area->closeAllSubWindows();
}

TEST_F(MainToolsTest, TheWeatherPanelShowsItsBoxesAloneAndAmongOtherWindows)
{
    forgetPlacements();
    QMdiArea* area = window.mdiArea();
    // First the panel alone. Its closing is awaited so the next part starts with an empty
    // workspace.
    window.toolClick("miWeather");
    ASSERT_NE(weatherPanel(state), nullptr);
    EXPECT_TRUE(boxesShown(area, *weatherPanel(state)));
    window.toolClick("miClose");
    ASSERT_TRUE(waitFor([&] { return area->subWindowList().isEmpty(); }));

    // Opened first among others, and again with its placement stored.
    forgetPlacements();
    frmLog* log = newRaceLog(window);
    ASSERT_NE(log, nullptr);
    // Then the panel is opened last among other windows, then closed so it stores a placement, and
    // opened again from that stored placement.
    for (const char* tool : {"miGraph", "miGraphTS", "miVaporPressure", "miWeather"})
        window.toolClick(tool);
    ASSERT_NE(weatherPanel(state), nullptr);
    EXPECT_TRUE(boxesShown(area, *weatherPanel(state)));
    window.toolClick("miClose");
    ASSERT_TRUE(waitFor([&] { return weatherPanel(state) == nullptr; }));
    window.toolClick("miABP");
    window.toolClick("miWeather");
    ASSERT_NE(weatherPanel(state), nullptr);
    EXPECT_TRUE(boxesShown(area, *weatherPanel(state)));
    log->discard();
    area->closeAllSubWindows();
}

// Each kind of window keeps its placement under the key the table gives it.
TEST_F(MainToolsTest, EachWindowStoresItsPlacementUnderItsKeyOfTheTable)
{
    forgetPlacements();
    frmLog* log = newRaceLog(window);
    ASSERT_NE(log, nullptr);
    for (const ViewTool& view : viewTools())
        window.toolClick(view.tool);
    log->command("miRaceLog");
    showPreview(loadReportViewer(window.mdiArea()));
    QStringList seen;
    // Saved to a file of its own as it closes.
    QTemporaryDir folder;
    // The file dialog answers with a path inside a temporary folder, which is removed when the
    // test ends.
    const QString saved = folder.filePath("placements.qrl");
    setFileDialogHandler([&saved](const FileDialogRequest&) { return saved; });
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) {
        const QString name = sub->widget()->objectName();
        const QString key = screenSettingsKey(name);
        ASSERT_FALSE(key.isEmpty()) << name.toStdString();
        // The two graphs that share a key each write it as they close.
        for (const char* value : {"WindowState", "Width", "Height", "Top", "Left"})
            DeleteRegistryValue(key, value);
        // i is the close order, giving each window a distinct position and width. Values are
        // stored times fifteen, so the first window writes 6000 as its width and 150 as its left.
        const int i = int(seen.size());
        sub->setGeometry(10 + 3 * i, 20, 400 + i, 300);
        sub->close();
        ASSERT_TRUE(waitFor([&] { return GetRegistryValue(key, "Width") != kNoKeyValue; }))
            << name.toStdString();
        EXPECT_EQ(GetRegistryValue(key, "Width"), QString::number((400 + i) * 15))
            << name.toStdString();
        EXPECT_EQ(GetRegistryValue(key, "Left"), QString::number((10 + 3 * i) * 15))
            << name.toStdString();
        seen << name;
    }
    setFileDialogHandler(nullptr);
    // Every window in the placement list was among those closed, so each one has a key and writes
    // its placement.
    for (const char* name : kPlacedWindows)
        EXPECT_TRUE(seen.contains(name)) << name;
}
} // namespace

#include "test_MainTools.moc"
