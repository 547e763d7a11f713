// The monitors as Qt's screens give them.
#include "app/Startup.h"
#include "platform/Monitors.h"
#include "support/NormalInstance.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

TEST(Monitors, TheScreensAreListedWithTheirWorkAreas)
{
    // The first monitor in the list is checked against the primary screen, so the test relies on
    // the list starting with it and giving it Handle 1. Width equals Right minus Left, so Right
    // and Bottom sit one past the last pixel, unlike QRect::right().
    const clsMonitors monitors;
    ASSERT_EQ(monitors.Monitors.size(), QGuiApplication::screens().size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const clsMonitor& m = monitors.Monitors.front();
    EXPECT_EQ(m.Handle, 1);
    EXPECT_EQ(m.rect(), screen->geometry());
    EXPECT_EQ(m.Width, m.Right - m.Left);
    EXPECT_EQ(m.Height, m.Bottom - m.Top);
    EXPECT_EQ(m.workArea(), screen->availableGeometry());
    EXPECT_EQ(monitors.DesktopWidth(), screen->virtualGeometry().width());
    EXPECT_EQ(monitors.DesktopHeight(), screen->virtualGeometry().height());

    EXPECT_EQ(monitors.GetMonitorFromXYPoint(m.Left + 1, m.Top + 1), &m);
    // A point on no screen finds no monitor unless the third argument is true; then the first
    // monitor is returned.
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-100000, -100000), nullptr);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-100000, -100000, true), &m);

    QWidget window;
    window.resize(300, 200);
    window.move(5, 7);
    // The window is centred within the work area's size but offset from the screen's Left and Top.
    // For example, a 1920x1040 work area gives (810, 420) plus that origin for a 300x200 window.
    monitors.CenterFormOnMonitor(&window);
    EXPECT_EQ(window.pos(), QPoint(m.Left + (m.workArea().width() - 300) / 2,
                                   m.Top + (m.workArea().height() - 200) / 2));
    EXPECT_EQ(monitors.GetMonitorFromWindow(&window), &m);
}

// keepInside moves a rectangle into the area and shrinks any side longer than the area's. A
// 2000-wide rectangle becomes 800 wide at x 0. One at 5000,5000 stops at 800-100 and 600-100,
// giving 700,500.
TEST(Monitors, KeepInsideMovesAndShrinksIntoTheArea)
{
    const QRect area(0, 0, 800, 600);
    const struct {
        QRect in;
        QRect out;
    } cases[] = {
        {{10, 10, 100, 100}, {10, 10, 100, 100}},  {{5000, 5000, 100, 100}, {700, 500, 100, 100}},
        {{-300, -20, 100, 100}, {0, 0, 100, 100}}, {{-10, 100, 2000, 100}, {0, 100, 800, 100}},
        {{790, 590, 20, 20}, {780, 580, 20, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepInside(c.in, area), c.out) << c.in.x() << "," << c.in.y();
    // An empty area leaves the rectangle as it was.
    EXPECT_EQ(keepInside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}

// moveInside never changes the size. When either side is too large, both coordinates go to the
// area's corner, so the 801-wide case loses its y of 100 too. The 300,550 500x200 case ends at y
// 600-200=400.
TEST(Monitors, MoveInsideKeepsTheSizeAndTakesTheCornerWhenTooLarge)
{
    const QRect area(0, 0, 800, 600);
    const struct {
        QRect in;
        QRect out;
    } cases[] = {
        {{10, 10, 100, 100}, {10, 10, 100, 100}},       // inside already
        {{5000, 5000, 100, 100}, {700, 500, 100, 100}}, // past the right and bottom edges
        {{-300, -20, 100, 100}, {0, 0, 100, 100}},      // past the left and top edges
        {{300, 550, 500, 200}, {300, 400, 500, 200}},   // below the bottom only
        {{0, 0, 800, 600}, {0, 0, 800, 600}},           // just fits
        {{100, 100, 801, 100}, {0, 0, 801, 100}},       // too wide: the corner, size kept
        {{100, -50, 300, 700}, {0, 0, 300, 700}},       // too tall
    };
    for (const auto& c : cases)
        EXPECT_EQ(moveInside(c.in, area), c.out) << c.in.x() << "," << c.in.y();
    EXPECT_EQ(moveInside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}

// The window is put against whichever side of the other rectangle has more room, then kept inside
// the area. On the left, 1100-1024 gives x 76. When centred, both sides have 448 free and the
// right is taken, clamped to 1920-1024=896. At y 900, y is pulled up to 1080-720=360.
TEST(Monitors, BesideRectTakesTheSideWithMoreRoom)
{
    const QRect area(0, 0, 1920, 1080);
    const QSize size(1024, 720);
    const struct {
        const char* what;
        QRect other;
        QRect out;
    } cases[] = {
        {"room on the right", {0, 0, 800, 600}, {800, 0, 1024, 720}},
        {"room on the left", {1100, 50, 820, 600}, {76, 50, 1024, 720}},
        {"centred: as far right as the area allows", {448, 180, 1024, 720}, {896, 180, 1024, 720}},
        {"maximised: at the edge", {0, 0, 1920, 1080}, {896, 0, 1024, 720}},
        {"low on the screen: kept inside", {0, 900, 800, 180}, {800, 360, 1024, 720}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(besideRect(c.other, size, area), c.out) << c.what;
    // A size larger than the area gives the whole area.
    EXPECT_EQ(besideRect(QRect(0, 0, 10, 10), QSize(3000, 2000), area), area);
}

// The display-only instance on the one screen stands beside the normal instance's window.
TEST(Monitors, LumenfoldOnOneScreenStandsBesideTheNormalInstance)
{
    // These cases need exactly one screen.
    ASSERT_EQ(clsMonitors().Monitors.size(), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        bool normalRuns;
        QRect normal;
    } cases[] = {
        {"the normal instance at the left", true, {area.left(), area.top(), 400, 300}},
        {"the normal instance at the right", true, {area.right() - 399, area.top() + 50, 400, 300}},
        {"no normal instance answers: beside where it opens", false, {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<NormalInstance> normal;
        if (c.normalRuns)
            normal = std::make_unique<NormalInstance>(c.normal);
        QWidget window;
        window.resize(300, 200);
        // Centring first puts the window where a main window opens. When no normal instance
        // answers, that frame is what it is placed beside.
        clsMonitors().CenterFormOnMonitor(&window); // where a main window opens
        window.show();
        const QRect opened = window.frameGeometry();
        ASSERT_TRUE(PlaceOnSecondMonitor(&window)) << c.what;
        EXPECT_FALSE(window.isMaximized()) << c.what;
        // The expected placement comes from besideRect on the normal instance's frame, or on the
        // window's own opening frame when none runs.
        const QRect normalFrame = c.normalRuns ? c.normal : opened;
        EXPECT_EQ(window.frameGeometry(), besideRect(normalFrame, opened.size(), area)) << c.what;
        // With room beside it, the two windows do not overlap.
        if (c.normalRuns) {
            EXPECT_FALSE(window.frameGeometry().intersects(normalFrame)) << c.what;
        }
    }
}
