#pragma once
// Child windows of the main window: a window's content widget sits in an MDI sub-window, whose
// frame carries the placement and is what the user sees.
class QWidget;

// The MDI sub-window around content, or content itself when it has none.
QWidget* windowFrame(QWidget* content);
// Shows the window in the state its placement restored (a minimised or maximised window stays
// so) and brings it to the front.
void showChildWindow(QWidget* content);
