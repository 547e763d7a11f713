#pragma once
// The shared helpers that work on entry fields and lists.
class QComboBox;
class QLineEdit;
struct CirrodynState;

// Selects the whole text of box, so that typing replaces it. Nothing for no box.
void SelectAllText(QLineEdit* box);
// Makes box select its whole text each time it receives the focus, by keyboard or mouse.
void selectAllOnFocus(QLineEdit* box);

// Appends the race tracks (the value names under "SOFTWARE\Borvenn\Main\Tracks\") in the
// store's order; the list is not cleared first.
void FillTracksCombo(QComboBox* list);
// Appends one entry per open race log, in slot order: its page identifier, or "Race Log# " and
// its slot number plus one; the entry's data is the slot. The list is not cleared first.
// False when it could not visit every slot.
bool FillRaceLogCombo(const CirrodynState& state, QComboBox* list);
