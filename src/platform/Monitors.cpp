/*
 * Builds a list of monitors from Qt's screens and answers which monitor holds a point or a window.
 * Refresh rebuilds the list, sorts it top to bottom and left to right, numbers the handles, and
 * tracks the union of all screens as the desktop. Free helpers fit rectangles inside an area. The
 * lookups return pointers into Monitors, which a later Refresh invalidates.
 */
#include "Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
clsMonitor monitorOf(const QRect& r, const QRect& work, int handle)
{
    clsMonitor m;
    m.Handle = handle;
    m.Left = r.left();
    m.Top = r.top();
    // Right and Bottom are exclusive edges (left plus width), unlike QRect::right(). workArea()
    // subtracts one to turn them back into a QRect.
    m.Right = r.left() + r.width();
    m.Bottom = r.top() + r.height();
    m.Width = m.Right - m.Left;
    m.Height = m.Bottom - m.Top;
    m.WorkLeft = work.left();
    m.WorkTop = work.top();
    m.WorkRight = work.left() + work.width();
    m.WorkBottom = work.top() + work.height();
    return m;
}
} // namespace

clsMonitors::clsMonitors()
{
    Refresh();
}

void clsMonitors::Refresh()
{
    Monitors.clear();
    m_desktop = QRect();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        // Handles are passed as 0 here and numbered only after sorting, so each handle matches the
        // sorted position.
        Monitors.append(monitorOf(screen->geometry(), screen->availableGeometry(), 0));
        m_desktop = m_desktop.united(screen->geometry());
    }
    // Rows from the top, each from the left, as a scan of the desktop meets them.
    std::stable_sort(Monitors.begin(), Monitors.end(),
                     [](const clsMonitor& a, const clsMonitor& b) {
                         return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
                     });
    for (int i = 0; i < Monitors.size(); ++i)
        Monitors[i].Handle = i + 1;
    if (Monitors.isEmpty()) {
        // No screen known: one of the usual size, so that callers still have something to use.
        const QRect r(0, 0, 1024, 768);
        Monitors.append(monitorOf(r, r, 0));
        m_desktop = r;
    }
}

int clsMonitors::DesktopLeft() const
{
    return m_desktop.left();
}
int clsMonitors::DesktopTop() const
{
    return m_desktop.top();
}
int clsMonitors::DesktopWidth() const
{
    return m_desktop.width();
}
int clsMonitors::DesktopHeight() const
{
    return m_desktop.height();
}

const clsMonitor* clsMonitors::GetMonitorFromXYPoint(int x, int y, bool defaultToPrimary) const
{
    // Monitors overlap only in odd setups; if they do, the first in sorted order wins.
    for (const clsMonitor& m : Monitors)
        if (m.rect().contains(x, y))
            return &m;
    if (!defaultToPrimary)
        return nullptr;
    // The primary monitor is found by the centre of the primary screen's geometry, because the
    // list keeps no QScreen pointers.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QPoint c = primary->geometry().center();
        for (const clsMonitor& m : Monitors)
            if (m.rect().contains(c))
                return &m;
    }
    return Monitors.isEmpty() ? nullptr : &Monitors.front();
}

const clsMonitor* clsMonitors::GetMonitorFromWindow(const QWidget* window) const
{
    if (!window)
        return GetMonitorFromXYPoint(0, 0, true);
    const QRect frame = window->window()->frameGeometry();
    const clsMonitor* best = nullptr;
    qint64 bestArea = 0;
    for (const clsMonitor& m : Monitors) {
        const QRect common = m.rect().intersected(frame);
        // The area is computed in 64 bits so that large rectangles cannot overflow int. Because
        // the comparison is strict, an equal area keeps the monitor that comes first in sorted
        // order.
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = &m;
            bestArea = area;
        }
    }
    // A window that overlaps no monitor is placed by its frame's centre, falling back to the
    // primary monitor.
    return best ? best : GetMonitorFromXYPoint(frame.center().x(), frame.center().y(), true);
}

void clsMonitors::CenterFormOnMonitor(QWidget* FormToCenter, const QWidget* ReferenceForm) const
{
    if (!FormToCenter)
        return;
    const clsMonitor* m =
        ReferenceForm ? GetMonitorFromWindow(ReferenceForm) : GetMonitorFromXYPoint(1, 1, true);
    if (!m)
        return;
    const QRect work = m->workArea();
    const QSize size = FormToCenter->frameGeometry().size();
    FormToCenter->move(m->Left + (work.width() - size.width()) / 2,
                       m->Top + (work.height() - size.height()) / 2);
}

QRect keepInside(const QRect& r, const QRect& area)
{
    // An empty area leaves r unchanged rather than squeezing it to nothing.
    if (area.isEmpty())
        return r;
    QRect out = r;
    out.setWidth(std::min(r.width(), area.width()));
    out.setHeight(std::min(r.height(), area.height()));
    // The size is capped first so that the clamp range is never inverted. For example, in area
    // (0,0,100x100), r at left 80 with width 50 has its left clamped to at most 50.
    out.moveLeft(std::clamp(out.left(), area.left(), area.left() + area.width() - out.width()));
    out.moveTop(std::clamp(out.top(), area.top(), area.top() + area.height() - out.height()));
    return out;
}

QRect moveInside(const QRect& r, const QRect& area)
{
    if (area.isEmpty())
        return r;
    // An oversized r is not shrunk; it is pinned at the area's corner and may stick out to the
    // right or bottom.
    if (r.width() > area.width() || r.height() > area.height())
        return QRect(area.topLeft(), r.size());
    return keepInside(r, area);
}

QRect besideRect(const QRect& other, const QSize& size, const QRect& area)
{
    QRect r(QPoint(0, other.top()), size);
    // QRect right() is inclusive, so this compares the free pixels on each side. The new rectangle
    // starts one pixel past other's edge.
    if (area.right() - other.right() >= other.left() - area.left())
        r.moveLeft(other.right() + 1);
    else
        r.moveRight(other.left() - 1);
    return keepInside(r, area);
}
