#include "ChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void placeChildWindow(QWidget* window, QMdiArea* area, QSize size)
{
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(size.isEmpty() ? sub->sizeHint() : size);
    } else {
        window->resize(size.isEmpty() ? window->sizeHint() : size);
    }
}

void showChildWindow(QWidget* window, QMdiArea* area)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QWidget* shown = sub ? static_cast<QWidget*>(sub) : window;
    // A stored minimised or maximised state is kept by showing in that state.
    if (shown->isHidden()) {
        if (shown->windowState() & Qt::WindowMaximized)
            shown->showMaximized();
        else if (shown->windowState() & Qt::WindowMinimized)
            shown->showMinimized();
        else
            shown->show();
    }
    window->show();
    if (sub && area)
        area->setActiveSubWindow(sub);
    shown->raise();
    shown->activateWindow();
}
