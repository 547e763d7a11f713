#pragma once
// Main-window commands over the child windows: Clear Views, Load Logged Weather, Close All, and
// Print / PDF Export of the active child.
#include <QString>

struct CirrodynState;
class QMdiArea;
class QWidget;
class ToolTable;

// Empties every open trend window's plots and the wind rose's sums; cursors and markers stay.
void ClearViews(CirrodynState& state);

// The Load Logged Weather command: the open dialog, the question whether to clear first, the
// replay, and what it skipped.
void loadLoggedWeatherCommand(CirrodynState& state, QWidget* owner);
// The same from the question on, for a chosen file.
void loadLoggedWeatherFile(CirrodynState& state, const QString& path);

// Asks each child window once to close; a window that refuses ends the command. True when
// every child window closed.
bool closeAllChildWindows(CirrodynState& state, QMdiArea* area);

// Print (pdf false) or PDF Export (pdf true) of the active child window.
void printActiveChild(QMdiArea* area, bool pdf);

// miClearViews, miLoadLoggedWeather, miCloseAll, miPrint and miPDFExport.
void registerViewTools(ToolTable& tools);
