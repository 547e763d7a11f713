// The monitors as Qt's screens give them.
#include "platform/Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Monitors, TheScreensAreListedWithTheirWorkAreas)
{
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
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-100000, -100000), nullptr);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-100000, -100000, true), &m);

    QWidget window;
    window.resize(300, 200);
    window.move(5, 7);
    monitors.CenterFormOnMonitor(&window);
    EXPECT_EQ(window.pos(), QPoint(m.Left + (m.workArea().width() - 300) / 2,
                                   m.Top + (m.workArea().height() - 200) / 2));
    EXPECT_EQ(monitors.GetMonitorFromWindow(&window), &m);
}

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
    EXPECT_EQ(keepInside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}
