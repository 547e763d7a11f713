#pragma once
// The display monitors, from Qt's screens. Coordinates are pixels of the virtual desktop.
#include <QList>
#include <QRect>
#include <QString>

class QScreen;
class QWidget;

// One monitor: its rectangle and its work area (the rectangle without panels and docks).
struct clsMonitor {
    qint32 Handle = 0; // its place in the list plus one; 0 for the stand-in of no screen
    qint32 Height = 0, Width = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
    qint32 WorkLeft = 0, WorkRight = 0, WorkTop = 0, WorkBottom = 0;
    QRect rect() const { return QRect(Left, Top, Width, Height); }
    QRect workArea() const
    {
        return QRect(QPoint(WorkLeft, WorkTop), QPoint(WorkRight - 1, WorkBottom - 1));
    }
};

class clsMonitors {
public:
    // Reads the monitors at once.
    clsMonitors();

    // In the order a reader meets them: top to bottom, each row left to right.
    QList<clsMonitor> Monitors;

    int DesktopLeft() const;
    int DesktopTop() const;
    int DesktopWidth() const;
    int DesktopHeight() const;

    // The monitor that holds the point, or the primary one when defaultToPrimary; nullptr for none.
    const clsMonitor* GetMonitorFromXYPoint(int x, int y, bool defaultToPrimary = false) const;
    // The monitor that holds most of the window, else the primary one.
    const clsMonitor* GetMonitorFromWindow(const QWidget* window) const;
    // Moves a top-level window to the middle of the work area of ReferenceForm's monitor, or of
    // the primary monitor; its size stays.
    void CenterFormOnMonitor(QWidget* FormToCenter, const QWidget* ReferenceForm = nullptr) const;

    void Refresh();

private:
    QRect m_desktop;
};

// The rectangle r moved (and, when larger, shrunk) so that it lies inside area.
QRect keepInside(const QRect& r, const QRect& area);
// The rectangle r moved, its size kept: wholly inside area where it fits, at area's top-left
// corner where it is wider or taller.
QRect moveInside(const QRect& r, const QRect& area);
// A rectangle of size beside other within area: on the side with more room, next to other or,
// where the room is short, as far from it as area allows (moved and shrunk as keepInside does);
// its top at other's.
QRect besideRect(const QRect& other, const QSize& size, const QRect& area);
