#include "ChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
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

QWidget* addChildWindow(QMdiArea* area, QWidget* content)
{
    content->setAttribute(Qt::WA_DeleteOnClose);
    if (!area)
        return content;
    QMdiSubWindow* sub = area->addSubWindow(content);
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
