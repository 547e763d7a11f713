#pragma once
// Parts of the main window that a plain Qt main window can take as well (the on-screen bench's
// floor takes them, so that it pays what the program pays and no more).
#include <QString>
#include <Qt>

class QLabel;
class QMdiArea;
class QStatusBar;

// The status text as a permanent field of the bar that takes the room left: one line, cut with
// "…" where it does not fit, and a new text repaints the text alone. Returns the text's label.
QLabel* addStatusTextField(QStatusBar* bar, const QString& text);

// The Window menu's tiling of the shown, not minimised windows: Qt::Vertical one above the
// other (Tile Horizontally), Qt::Horizontal side by side (Tile Vertically).
void tileSubWindows(QMdiArea* area, Qt::Orientation orientation);
