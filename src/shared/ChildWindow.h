#pragma once
// Child windows of the main window: a window's content widget sits in an MDI sub-window, whose
// frame carries the placement and is what the user sees.
#include <QString>
#include <QWidget>

class QMdiArea;

// The MDI sub-window around content, or content itself when it has none.
QWidget* windowFrame(QWidget* content);
// Shows the window in the state its placement restored (a minimised or maximised window stays
// so) and brings it to the front.
void showChildWindow(QWidget* content);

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

// Each such window exists once: the open window of that name is shown and brought to the front.
// When there is none, make builds one; it is put into the area, its frame takes the size that
// frameSize(frame, window) gives, and it is loaded and shown.
template <typename Window, typename Make, typename FrameSize>
Window* openChildWindow(const QString& name, QMdiArea* area, Make make, FrameSize frameSize)
{
    Window* window = openWindow<Window>(name);
    if (!window) {
        window = make();
        QWidget* frame = addChildWindow(area, window);
        frame->resize(frameSize(frame, window));
        window->load();
    }
    showChildWindow(window);
    return window;
}

// What every child window does as it loads and unloads: on load its frame takes the placement
// stored under placementKey and, when it has a name, the window becomes the registry's open
// window of that name; unload stores the placement and takes the window out again. A window
// destroyed while loaded leaves the registry without storing its placement.
class ChildWindowLoad {
public:
    ChildWindowLoad(QWidget* content, QString placementKey, QString name = QString());
    ~ChildWindowLoad();
    ChildWindowLoad(const ChildWindowLoad&) = delete;
    ChildWindowLoad& operator=(const ChildWindowLoad&) = delete;

    bool isLoaded() const { return m_loaded; }
    // False, with nothing done, when the window is loaded already.
    bool load();
    // False, with nothing done, when the window is not loaded.
    bool unload();

private:
    QWidget* m_content;
    QString m_placementKey;
    QString m_name;
    bool m_loaded = false;
};
