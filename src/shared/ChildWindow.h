#pragma once
// Child windows of the main window: a window's content widget sits in an MDI sub-window, whose
// frame carries the placement and is what the user sees.
class QWidget;

// The MDI sub-window around content, or content itself when it has none.
QWidget* windowFrame(QWidget* content);
// Shows the window in the state its placement restored (a minimised or maximised window stays
// so) and brings it to the front.
void showChildWindow(QWidget* content);

class QMdiArea;
class QString;

// Puts content into a sub-window of area that is deleted when it closes; content itself is
// deleted on close too. Without an area content stands alone. Returns the frame.
QWidget* addChildWindow(QMdiArea* area, QWidget* content);

// The one registry of open child windows, by the window's name ("frmRosePlot", "frmVPE", a
// trend window's name). A window is entered when it has loaded and leaves when it unloads or is
// destroyed, so the registry is also the window's open flag.
void registerOpenWindow(const QString& name, QWidget* window);
// Takes window out; a window registered under name since stays.
void forgetOpenWindow(const QString& name, QWidget* window);
QWidget* openWindow(const QString& name);
template <typename Window> Window* openWindow(const QString& name)
{
    return dynamic_cast<Window*>(openWindow(name));
}
