#include "shared/ChildWindow.h"

#include "shared/WindowPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPointer>
#include <QString>

#include <map>

QWidget* windowFrame(QWidget* content)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(content->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : content;
}

void showChildWindow(QWidget* content)
{
    QWidget* shown = windowFrame(content);
    if (shown->isHidden()) {
        if (shown->windowState() & Qt::WindowMaximized)
            shown->showMaximized();
        else if (shown->windowState() & Qt::WindowMinimized)
            shown->showMinimized();
        else
            shown->show();
    }
    content->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(shown); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    shown->raise();
    shown->activateWindow();
}

namespace {
// The frame draws its title bar and border only, laying out and cutting its caption each time.
// A paint wholly inside the content (a box of the content that is not opaque, under which Qt
// paints the parents) leaves the frame's drawing out, so that the caption is drawn when the frame
// itself changes and not with every reading the content shows.
class ChildFrame : public QMdiSubWindow {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QWidget* content = widget();
        if (content && content->isVisible() && !isMaximized() && !isMinimized()
            && content->geometry().contains(event->region().boundingRect()))
            return;
        QMdiSubWindow::paintEvent(event);
    }
};
} // namespace

QWidget* addChildWindow(QMdiArea* area, QWidget* content)
{
    content->setAttribute(Qt::WA_DeleteOnClose);
    if (!area)
        return content;
    auto* frame = new ChildFrame;
    frame->setWidget(content);
    QMdiSubWindow* sub = area->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    return sub;
}

namespace {
std::map<QString, QPointer<QWidget>>& openWindows()
{
    static std::map<QString, QPointer<QWidget>> windows;
    return windows;
}
} // namespace

void registerOpenWindow(const QString& name, QWidget* window)
{
    openWindows()[name] = window;
}

void forgetOpenWindow(const QString& name, QWidget* window)
{
    auto& windows = openWindows();
    const auto it = windows.find(name);
    if (it != windows.end() && (it->second == window || !it->second))
        windows.erase(it);
}

QWidget* openWindow(const QString& name)
{
    auto& windows = openWindows();
    const auto it = windows.find(name);
    return it == windows.end() ? nullptr : it->second.data();
}

ChildWindowLoad::ChildWindowLoad(QWidget* content, QString placementKey, QString name)
    : m_content(content), m_placementKey(std::move(placementKey)), m_name(std::move(name))
{
}

ChildWindowLoad::~ChildWindowLoad()
{
    if (m_loaded && !m_name.isEmpty())
        forgetOpenWindow(m_name, m_content);
}

bool ChildWindowLoad::load()
{
    if (m_loaded)
        return false;
    LoadFormSettings(m_placementKey, windowFrame(m_content));
    m_loaded = true;
    if (!m_name.isEmpty())
        registerOpenWindow(m_name, m_content);
    return true;
}

bool ChildWindowLoad::unload()
{
    if (!m_loaded)
        return false;
    m_loaded = false;
    SaveFormSettings(m_placementKey, windowFrame(m_content));
    if (!m_name.isEmpty())
        forgetOpenWindow(m_name, m_content);
    return true;
}
