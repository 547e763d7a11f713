// Two screens side by side: the display-only instance goes to the one the normal instance does
// not stand on. The offscreen platform is given two screens before the program's QApplication.
#include "app/Startup.h"
#include "platform/Monitors.h"
#include "platform/SingleInstance.h"
#include "support/LinkTestSupport.h"
#include "support/NormalInstance.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <gtest/gtest.h>

namespace {
// Runs during static initialization, before main creates the QApplication, so the offscreen
// platform reads the two-screen config file. The tests read kTwoScreens, so the variable stays in
// use.
const bool kTwoScreens = [] {
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" + testenv::dataPath("two-screens.json").toUtf8());
    return true;
}();
} // namespace

TEST(TwoScreens, TheMonitorsAreListedLeftToRight)
{
    ASSERT_TRUE(kTwoScreens);
    const clsMonitors monitors;
    ASSERT_EQ(monitors.Monitors.size(), 2);
    // The left screen is 1920 by 1080 at the origin and the right one 1280 by 1024 at x 1920, so
    // the desktop is 3200 wide and x 2000 falls on the right screen.
    EXPECT_EQ(monitors.Monitors[0].rect(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(monitors.Monitors[1].rect(), QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(monitors.DesktopWidth(), 3200);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(2000, 10), &monitors.Monitors[1]);
}

TEST(TwoScreens, LumenfoldFillsTheScreenTheNormalInstanceDoesNotStandOn)
{
    const struct {
        const char* where;
        QRect normalAt;
        bool normalRuns;
        QString screen;
    } cases[] = {
        {"no normal instance answers: it stands on the primary", {}, false, "right"},
        {"the normal instance on the left", {400, 140, 1000, 720}, true, "right"},
        {"the normal instance moved to the right", {2000, 40, 1000, 720}, true, "left"},
    };
    for (const auto& c : cases) {
        // A new normal instance is made in each case and gone at its end, so no case sees the
        // previous case's instance.
        std::unique_ptr<NormalInstance> normal;
        if (c.normalRuns)
            normal = std::make_unique<NormalInstance>(c.normalAt);
        QMainWindow window;
        window.resize(1024, 720);
        window.show();
        ASSERT_TRUE(PlaceOnSecondMonitor(&window)) << c.where;
        // The test waits for the window to become maximized rather than checking at once, then
        // reads which screen holds it.
        EXPECT_TRUE(linktest::waitFor([&] { return window.isMaximized(); })) << c.where;
        ASSERT_NE(window.screen(), nullptr);
        EXPECT_EQ(window.screen()->name(), c.screen) << c.where;
    }
}
