/*
 * Tests that child-window placement is saved to the registry in twips and restored from it, how
 * stored values are parsed, rounded, clamped and pulled back into view, how the zoom scale is held
 * in range, and which registry key each window name maps to. The Placement fixture clears the five
 * placement values under kKey before each test and shows a 1000 x 800 MDI area. Every window made
 * by newWindow starts at the designed 600 x 300 at (30, 45). ChildWindowLoad ties a widget to a
 * key and a name, and it registers the window as the open one while it is loaded.
 */
#include "platform/Registry.h"
#include "shared/ChildWindow.h"
#include "shared/PlacementKeys.h"
#include "shared/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kKey = "SOFTWARE\\Borvenn\\WindSpeed\\ScreenSettings";
// The five values stored per placement key; the tests read them back as strings.
const char* const kNames[] = {"WindowState", "Width", "Height", "Top", "Left"};

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kNames)
            DeleteRegistryValue(kKey, name);
        area.resize(1000, 800);
        area.show();
    }
    // A child window with its designed placement: 600 x 300 pixels at (30, 45).
    QMdiSubWindow* newWindow()
    {
        auto* sub = area.addSubWindow(new QWidget);
        // With delete-on-close off, closing never deletes the frame behind the unique_ptr in
        // windows, which is its only owner.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setGeometry(30, 45, 600, 300);
        windows.emplace_back(sub);
        return sub;
    }
    void store(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values)
            SetRegistryValue(kKey, name, value);
    }
    QString stored(const char* name) { return GetRegistryValue(kKey, name); }

    QMdiArea area;
    std::vector<std::unique_ptr<QMdiSubWindow>> windows;
};

} // namespace

// Twips at 96 dots per inch: 15 per pixel.
TEST_F(Placement, FirstLoadKeepsTheDesignAndStoresIt)
{
    QMdiSubWindow* w = newWindow();
    // The twip figures below assume 96 dots per inch, which is 15 twips per pixel.
    ASSERT_EQ(w->logicalDpiX(), 96);
    // With nothing stored, the load keeps the design and writes it: 600 x 15 = 9000, 300 x 15 =
    // 4500, 45 x 15 = 675, 30 x 15 = 450, and state 0 for a normal window.
    LoadFormSettings(kKey, w);
    EXPECT_EQ(w->geometry(), QRect(30, 45, 600, 300));
    EXPECT_EQ(stored("WindowState"), "0");
    EXPECT_EQ(stored("Width"), "9000");
    EXPECT_EQ(stored("Height"), "4500");
    EXPECT_EQ(stored("Top"), "675");
    EXPECT_EQ(stored("Left"), "450");
}

TEST_F(Placement, WhatTheLastUnloadLeftIsRestored)
{
    QMdiSubWindow* first = newWindow();
    LoadFormSettings(kKey, first);
    first->setGeometry(50, 100, 500, 200);
    // The save stores the new geometry: 500 x 15 = 7500 and 50 x 15 = 750; the next window then
    // loads it back as pixels.
    SaveFormSettings(kKey, first);
    EXPECT_EQ(stored("Width"), "7500");
    EXPECT_EQ(stored("Left"), "750");

    QMdiSubWindow* second = newWindow();
    LoadFormSettings(kKey, second);
    EXPECT_EQ(second->geometry(), QRect(50, 100, 500, 200));
}

TEST_F(Placement, MaximisedAndMinimisedStatesComeBackWithoutSizeAndPosition)
{
    // A maximised save writes state 2 but leaves the stored normal size alone. Loading state 2
    // maximises the window without reading or writing Width, so the deleted Width stays absent.
    store({{"Width", "7500"}, {"Height", "3000"}, {"Top", "1500"}, {"Left", "750"}});
    QMdiSubWindow* first = newWindow();
    first->showMaximized();
    SaveFormSettings(kKey, first);
    EXPECT_EQ(stored("WindowState"), "2");
    EXPECT_EQ(stored("Width"), "7500"); // the last normal size stays

    QMdiSubWindow* second = newWindow();
    DeleteRegistryValue(kKey, "Width");
    LoadFormSettings(kKey, second);
    EXPECT_TRUE(second->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(stored("Width"), "No Key Value"); // neither read nor written

    // Stored state 1 restores a minimised window.
    SetRegistryValue(kKey, "WindowState", "1");
    QMdiSubWindow* third = newWindow();
    LoadFormSettings(kKey, third);
    EXPECT_TRUE(third->windowState() & Qt::WindowMinimized);
}

TEST_F(Placement, StoredValuesAreReadAsNumbers)
{
    struct Case {
        const char* what;
        const char* state;
        const char* width;
        int widthPixels;
        const char* widthAfter; // what the store holds after the load
    };
    // Half twips round to the even integer before the division: 1252.5 becomes 1252, and 1252 / 15
    // rounds to 83; 1253.5 becomes 1254, and 1254 / 15 rounds to 84. A value that is not a number,
    // or is too large, is replaced by the window's own 600 pixels, written back as 9000.
    const Case cases[] = {
        {"state 3 is left alone, size still restored", "3", "7500", 500, "7500"},
        {"a half twip goes to the even neighbour, down", "0", "1252.5", 83, "1252.5"},
        {"a half twip goes to the even neighbour, up", "0", "1253.5", 84, "1253.5"},
        {"not a number: the window's value is written", "0", "wide", 600, "9000"},
        {"too large for any screen: treated as not a number", "0", "1e300", 600, "9000"},
        {"a state that is not a number is written as 0", "normal", "7500", 500, "7500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store({{"WindowState", c.state}, {"Width", c.width}});
        QMdiSubWindow* w = newWindow();
        LoadFormSettings(kKey, w);
        EXPECT_FALSE(w->isMaximized() || w->isMinimized());
        EXPECT_EQ(w->width(), c.widthPixels);
        EXPECT_EQ(stored("Width"), c.widthAfter);
        if (QString(c.state) == "normal") {
            EXPECT_EQ(stored("WindowState"), "0");
        }
    }
}

// A restored window is moved just far enough to lie inside the viewport, and its size is never
// changed. A window wider or taller than the viewport is put at (0, 0) on both axes.
TEST_F(Placement, AChildWindowOpensInsideTheWorkspaceWithItsSizeKept)
{
    // The workspace is what the area shows of its child windows.
    const QRect workspace = area.viewport()->rect();
    ASSERT_GT(workspace.width(), 600 + 100);
    ASSERT_GT(workspace.height(), 300 + 100);
    // The largest left and top at which the 600 x 300 window still fits entirely inside the
    // workspace.
    const int right = workspace.width() - 600, bottom = workspace.height() - 300;
    struct Case {
        const char* what;
        int left, top, width, height; // pixels, stored as twips
        QRect placed;
    };
    const Case cases[] = {
        {"inside: as stored", 40, 60, 600, 300, {40, 60, 600, 300}},
        {"past the right edge", right + 50, 60, 600, 300, {right, 60, 600, 300}},
        {"below the bottom", 40, bottom + 200, 600, 300, {40, bottom, 600, 300}},
        {"left of and above the corner", -200, -90, 600, 300, {0, 0, 600, 300}},
        {"taller than the workspace",
         80,
         40,
         600,
         workspace.height() + 10,
         {0, 0, 600, workspace.height() + 10}},
        {"wider than the workspace",
         80,
         40,
         workspace.width() + 10,
         300,
         {0, 0, workspace.width() + 10, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store({{"WindowState", "0"}});
        // Pixels are stored as twips, 15 per pixel, so the load must convert them back.
        SetRegistryValue(kKey, "Left", QString::number(c.left * 15));
        SetRegistryValue(kKey, "Top", QString::number(c.top * 15));
        SetRegistryValue(kKey, "Width", QString::number(c.width * 15));
        SetRegistryValue(kKey, "Height", QString::number(c.height * 15));
        QMdiSubWindow* w = newWindow();
        LoadFormSettings(kKey, w);
        EXPECT_EQ(w->geometry(), c.placed);
    }
}

// The stored scale is clamped to the range 0.25 to 4. A value that is not a number, or no stored
// value, gives 1, while 1e300 clamps to 4. SaveScale writes its value as a plain decimal string.
TEST(Scale, StoredZoomIsKeptInItsRange)
{
    const QString key = "SOFTWARE\\Borvenn\\Main\\ScreenSettings";
    const std::pair<const char*, float> cases[] = {
        {"0.1", 0.25f}, {"7", 4.0f}, {"2.5", 2.5f}, {"zoom", 1.0f}, {"1e300", 4.0f}, {"-3", 0.25f},
    };
    for (const auto& [stored, scale] : cases) {
        SetRegistryValue(key, "Scale", stored);
        EXPECT_EQ(LoadScale(), scale) << stored;
    }
    DeleteRegistryValue(key, "Scale");
    EXPECT_EQ(LoadScale(), 1.0f);
    SaveScale(0.75f);
    EXPECT_EQ(GetRegistryValue(key, "Scale"), "0.75");
}

// Names map to keys under Borvenn with ScreenSettings appended, and frmGraphET shares GraphTS. The
// lookup is case-sensitive, so frmlog gives an empty key, as do unlisted names and the empty
// string.
TEST(PlacementKeys, EveryKindOfChildWindowHasItsKey)
{
    const struct {
        const char* window;
        const char* key;
    } cases[] = {
        {"frmLog", "RaceLog"},
        {"frmWindSpeed", "WindSpeed"},
        {"frmWindDirection", "WindDirection"},
        {"frmRosePlot", "WindDirectionSpeed"},
        {"frmWeather", "Weather"},
        {"frmVP", "VaporPressure"},
        {"frmAADA", "AADA"},
        {"frmABP", "ABP"},
        {"frmGR", "GR"},
        {"frmRH", "RH"},
        {"frmCF", "CF"},
        {"frmADR", "ADR"},
        {"frmGraph", "Graph"},
        {"frmGraphTS", "GraphTS"},
        {"frmGraphET", "GraphTS"},
        {"frmVPE", "View"},
        {"frmReportViewer", "Report"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenSettingsKey(c.window),
                  QString("SOFTWARE\\Borvenn\\%1\\ScreenSettings").arg(c.key))
            << c.window;
    for (const char* none : {"frmMain", "frmAbout", "frmProperties", "frmlog", ""})
        EXPECT_TRUE(screenSettingsKey(none).isEmpty()) << none;
}

TEST(PlacementKeys, EachWindowsPlacementSurvivesARestart)
{
    // What one run's unload stores, the next run's load restores, for every kind of window.
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    const char* windows[] = {
        "frmLog",         "frmWindSpeed", "frmWindDirection", "frmRosePlot", "frmWeather",
        "frmVP",          "frmAADA",      "frmABP",           "frmGR",       "frmRH",
        "frmCF",          "frmADR",       "frmGraph",         "frmGraphTS",  "frmVPE",
        "frmReportViewer"};
    int i = 0;
    for (const char* window : windows) {
        const QString key = screenSettingsKey(window);
        // Each window kind gets different geometry, so a value left under the wrong key would not
        // match: i = 0 gives (20, 30, 300, 200) and i = 1 gives (27, 35, 311, 203).
        const QRect placed(20 + 7 * i, 30 + 5 * i, 300 + 11 * i, 200 + 3 * i);
        ++i;
        {
            // The inner block destroys the first frame before the next one is made, which stands
            // in for one run ending and the next starting.
            std::unique_ptr<QMdiSubWindow> first(area.addSubWindow(new QWidget));
            first->setAttribute(Qt::WA_DeleteOnClose, false);
            LoadFormSettings(key, first.get());
            first->setGeometry(placed);
            SaveFormSettings(key, first.get());
        }
        EXPECT_EQ(GetRegistryValue(key, "Left"), QString::number(placed.left() * 15)) << window;
        EXPECT_EQ(GetRegistryValue(key, "Width"), QString::number(placed.width() * 15)) << window;
        std::unique_ptr<QMdiSubWindow> next(area.addSubWindow(new QWidget));
        next->setAttribute(Qt::WA_DeleteOnClose, false);
        // The second frame starts at a geometry different from placed, so only the load can give
        // it the saved placement.
        next->setGeometry(0, 0, 100, 100);
        LoadFormSettings(key, next.get());
        EXPECT_EQ(next->geometry(), placed) << window;
    }
}

// A window that keeps its placement and stands in the registry of open windows while loaded.
class LoadingWindow : public QWidget {
public:
    // Ties this widget's placement to kKey and registers it under the name frmProbe while it is
    // loaded.
    ChildWindowLoad loading{this, kKey, "frmProbe"};
};

TEST_F(Placement, ALoadedWindowIsTheOpenOneAndKeepsItsFramesPlacement)
{
    // In pixels this is 6000 / 15 = 400 wide, 3000 / 15 = 200 high, 300 / 15 = 20 down and 150 /
    // 15 = 10 across, which is the geometry expected after the load.
    store({{"WindowState", "0"},
           {"Width", "6000"},
           {"Height", "3000"},
           {"Top", "300"},
           {"Left", "150"}});
    auto* first = new LoadingWindow;
    QWidget* frame = addChildWindow(&area, first);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    // addChildWindow returns the frame as a QWidget; the fixture's vector takes ownership of it as
    // a QMdiSubWindow.
    windows.emplace_back(static_cast<QMdiSubWindow*>(frame));
    EXPECT_EQ(openWindow("frmProbe"), nullptr); // not before it has loaded
    // load and unload each succeed only once in a row; a repeated call returns false and changes
    // nothing.
    ASSERT_TRUE(first->loading.load());
    EXPECT_FALSE(first->loading.load());
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 400, 200));
    EXPECT_EQ(openWindow<LoadingWindow>("frmProbe"), first);

    frame->setGeometry(40, 50, 300, 150);
    // Unloading removes the window from the open registry and saves the frame: 300 x 15 = 4500 and
    // 40 x 15 = 600.
    ASSERT_TRUE(first->loading.unload());
    EXPECT_FALSE(first->loading.unload());
    EXPECT_EQ(openWindow("frmProbe"), nullptr);
    EXPECT_EQ(stored("Width"), "4500");
    EXPECT_EQ(stored("Left"), "600");

    // One loaded since under the same name stays when an older one unloads or goes.
    first->loading.load();
    auto second = std::make_unique<LoadingWindow>();
    second->loading.load();
    first->loading.unload();
    EXPECT_EQ(openWindow("frmProbe"), second.get());
    second.reset();
    EXPECT_EQ(openWindow("frmProbe"), nullptr);
}

// 900000 twips is 60000 pixels, beyond any screen. A child window keeps its 600 x 300 size but is
// placed back inside the viewport. A top-level widget stored at -90000 twips (-6000 pixels) is
// placed within the primary screen's available area.
TEST_F(Placement, AWindowSavedOnAMonitorThatIsGoneOpensInSight)
{
    // Far right and far below of any screen there is, and far left and above.
    store({{"WindowState", "0"},
           {"Width", "9000"},
           {"Height", "4500"},
           {"Top", "900000"},
           {"Left", "900000"}});
    QMdiSubWindow* w = newWindow();
    LoadFormSettings(kKey, w);
    EXPECT_EQ(w->size(), QSize(600, 300));
    EXPECT_TRUE(area.viewport()->rect().contains(w->geometry())) << w->geometry().x();

    QWidget top;
    top.setGeometry(100, 100, 400, 300);
    store({{"Top", "-90000"}, {"Left", "-90000"}});
    LoadFormSettings(kKey, &top);
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->availableGeometry().contains(top.frameGeometry()));
}
