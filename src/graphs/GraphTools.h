#pragma once
// The weather chart windows as the main window shows them: one maker per window name
// (frmWindSpeed ... frmADR, frmRosePlot, frmWindDirection), each creating the window in the child
// area, loading it and showing it, or showing the one that is open.
#include <QString>
#include <functional>

struct WeatherViews;
class QMdiArea;
class QWidget;

using WindowMaker = std::function<QWidget*()>;
void registerGraphWindows(WeatherViews& views, QMdiArea* area,
                          const std::function<void(const QString& window, WindowMaker make)>& add);
