#pragma once
// Child windows of the main window's area.
#include <QSize>

class QMdiArea;
class QWidget;

// Puts a new child window into a sub-window of the area, sized to size (its size hint when
// empty); without an area the window stays on its own at that size. Its placement is then
// loaded on the frame, before it is shown.
void placeChildWindow(QWidget* window, QMdiArea* area, QSize size = QSize());
// Shows the child window, keeping a stored minimised or maximised state, and brings it to the
// front.
void showChildWindow(QWidget* window, QMdiArea* area);
