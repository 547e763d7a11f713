#pragma once
// The main window's commands on the weather windows that need no widgets of their own, and
// where each kind of child window keeps its placement.
#include <QString>

struct CirrodynState;

// Clears the open charts: wind speed, ABP, RH, GR, VP, AA/DA, the wind rose, ADR and CF, in
// this order; closed windows are skipped.
void ClearViews(CirrodynState& state);

// The key under which a kind of child window keeps its placement, by the window's name
// ("frmWindSpeed", "frmLog" ...); empty for a window that keeps none.
QString screenSettingsKey(const QString& windowName);
