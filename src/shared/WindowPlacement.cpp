#include "shared/WindowPlacement.h"

#include "platform/Registry.h"
#include "shared/TextRules.h"

#include "platform/Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
bool g_keepWindowSettings = false;

enum Edge { Width, Height, Top, Left };
const char* const kEdgeNames[] = {"Width", "Height", "Top", "Left"};

// Outer geometry in pixels: a child window's frame within its parent, or a top-level frame.
QRect outer(QWidget* w)
{
    return w->isWindow() ? w->frameGeometry() : w->geometry();
}

double dpiOf(QWidget* w, Edge edge)
{
    return (edge == Width || edge == Left) ? w->logicalDpiX() : w->logicalDpiY();
}

int currentTwips(QWidget* w, Edge edge)
{
    const QRect r = outer(w);
    const int px[] = {r.width(), r.height(), r.top(), r.left()};
    return pixelsToTwips(px[edge], dpiOf(w, edge));
}

void setTwips(QWidget* w, Edge edge, double twips)
{
    const int px = twipsToPixels(twips, dpiOf(w, edge));
    const QRect r = outer(w);
    // A top-level window's frame is larger than what resize sets.
    const QSize frame = w->isWindow() ? r.size() - w->size() : QSize(0, 0);
    switch (edge) {
    case Width:
        w->resize(qMax(0, px - frame.width()), w->height());
        break;
    case Height:
        w->resize(w->width(), qMax(0, px - frame.height()));
        break;
    case Top:
        w->move(r.left(), px);
        break;
    case Left:
        w->move(px, r.top());
        break;
    }
}

// A window saved on a monitor that is gone, or on a larger desktop, comes back where it can be
// seen: a top-level window on a screen that exists now; a child window inside the workspace it
// opens in, as far as it fits, with its size kept.
void keepOnScreens(QWidget* w)
{
    const QRect frame = outer(w);
    if (w->isWindow()) {
        const clsMonitors monitors;
        const clsMonitor* m = monitors.GetMonitorFromWindow(w);
        if (!m || !m->workArea().intersects(frame))
            m = monitors.GetMonitorFromXYPoint(0, 0, true);
        if (!m || m->workArea().contains(frame))
            return;
        const QRect inside = keepInside(frame, m->workArea());
        w->resize(w->size() - (frame.size() - inside.size()));
        w->move(inside.topLeft());
        return;
    }
    // The workspace has its size once it is shown; before, the desktop's size bounds it.
    if (const QWidget* workspace = w->parentWidget(); workspace && workspace->isVisible()) {
        w->move(moveInside(frame, workspace->rect()).topLeft());
        return;
    }
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    const QRect area(QPoint(0, 0), desktop.size());
    if (desktop.isEmpty() || area.contains(frame))
        return;
    w->setGeometry(keepInside(frame, area));
}
} // namespace

void LoadFormSettings(const QString& keyPath, QWidget* window)
{
    if (!window)
        return;
    const QString state = GetRegistryValue(keyPath, "WindowState");
    if (IsNumeric(state)) {
        if (state == "1") {
            window->setWindowState(Qt::WindowMinimized);
            return;
        }
        if (state == "2") {
            window->setWindowState(Qt::WindowMaximized);
            return;
        }
        if (state == "0")
            window->setWindowState(Qt::WindowNoState);
    } else if (!g_keepWindowSettings) {
        SetRegistryValue(keyPath, "WindowState", "0");
    }
    for (Edge edge : {Width, Height, Top, Left}) {
        const QString value = GetRegistryValue(keyPath, kEdgeNames[edge]);
        // A number too large for any screen is treated like one that is not a number.
        const std::optional<qint32> twips = IsNumeric(value) ? toInt32(Val(value)) : std::nullopt;
        if (twips)
            setTwips(window, edge, *twips);
        else if (!g_keepWindowSettings)
            SetRegistryValue(keyPath, kEdgeNames[edge], numberText(currentTwips(window, edge)));
    }
    keepOnScreens(window);
}

void SaveFormSettings(const QString& keyPath, QWidget* window)
{
    if (!window || g_keepWindowSettings)
        return;
    const int state = window->isMinimized() ? 1 : window->isMaximized() ? 2 : 0;
    SetRegistryValue(keyPath, "WindowState", numberText(state));
    if (state != 0)
        return;
    for (Edge edge : {Width, Height, Top, Left})
        SetRegistryValue(keyPath, kEdgeNames[edge], numberText(currentTwips(window, edge)));
}

float LoadScale()
{
    const QString stored = GetRegistryValue("SOFTWARE\\Borvenn\\Main\\ScreenSettings", "Scale");
    double scale = IsNumeric(stored) ? Val(stored) : 1.0;
    if (scale > 4.0)
        scale = 4.0;
    if (scale < 0.25)
        scale = 0.25;
    return float(scale);
}

void keepWindowSettings(bool keep)
{
    g_keepWindowSettings = keep;
}

void SaveScale(float scale)
{
    if (g_keepWindowSettings)
        return;
    SetRegistryValue("SOFTWARE\\Borvenn\\Main\\ScreenSettings", "Scale", numberText(scale));
}
