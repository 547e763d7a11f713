#pragma once
// The main window's commands on the weather windows that need no widgets of their own.
struct CirrodynState;

// Clears the open charts: wind speed, ABP, RH, GR, VP, AA/DA, the wind rose, ADR and CF, in
// this order; closed windows are skipped.
void ClearViews(CirrodynState& state);
