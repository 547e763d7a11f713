/*
 * Shows a child window through its MDI sub-window frame when it has one, bringing back a hidden
 * frame in its stored minimised or maximised state before raising it.
 */
#include "ChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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
    // A shown frame does not show content that was hidden on its own, so the content is shown too.
    content->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(shown); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    shown->raise();
    shown->activateWindow();
}
