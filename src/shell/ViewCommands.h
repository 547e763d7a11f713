#pragma once
// Main-window commands over the child windows: Clear Views, Load Logged Weather, Close All, and
// Print / PDF Export of the active child. Show commands of other subsystems' windows are
// registered by name (registerWindowTool) and run from the main window's tool click.
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

// Empties every open trend window's plots and the wind rose's sums; cursors and markers stay.
void ClearViews();

// The Load Logged Weather command: the open dialog, the question whether to clear first, the
// replay, and what it skipped.
void loadLoggedWeatherCommand(QWidget* owner);
// The same from the question on, for a chosen file.
void loadLoggedWeatherFile(const QString& path);

// Asks each child window once to close; a window that refuses ends the command. True when
// every child window closed.
bool closeAllChildWindows(QMdiArea* area);

// Print (pdf false) or PDF Export (pdf true) of the active child window.
void printActiveChild(QMdiArea* area, bool pdf);

// Show commands by tool name, filled by each subsystem's window code.
using WindowTool = std::function<void(QMdiArea*)>;
void registerWindowTool(const QString& name, WindowTool command);
// Runs the command registered under name; false when there is none.
bool runWindowTool(const QString& name, QMdiArea* area);
