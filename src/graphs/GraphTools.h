#pragma once
// The weather chart windows as the main window shows them: one maker per window name
// (frmWindSpeed ... frmADR, frmRosePlot, frmWindDirection), each creating the window in the child
// area, loading it and showing it, or showing the one that is open.
#include <QString>
#include <functional>

struct CirrodynState;
class QMdiArea;
class QWidget;

using WindowMaker = std::function<QWidget*()>;
void registerGraphWindows(CirrodynState& state, QMdiArea* area,
                          const std::function<void(const QString& window, WindowMaker make)>& add);
