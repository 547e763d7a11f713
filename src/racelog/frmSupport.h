#pragma once
// Small pieces the race log's windows share.
#include "RaceLogFolder.h"

#include <QString>

class QComboBox;
class QLineEdit;
struct RaceLogList;

inline const QString kTracksKey = QStringLiteral("SOFTWARE\\Borvenn\\Main\\Tracks\\");

// Appends the race tracks (the value names under kTracksKey) in the store's order; the list is
// not cleared first.
void FillTracksCombo(QComboBox* list);
// Appends one entry per open race log, in slot order: its page identifier, or "Race Log# " and
// its slot number plus one; the entry's data is the slot. The list is not cleared first.
// False for no list.
bool FillRaceLogCombo(const RaceLogList& raceLogs, QComboBox* list);

// Selects the whole text of box, so that typing replaces it. Nothing for no box.
void SelectAllText(QLineEdit* box);
// Makes box select its whole text each time it receives the focus, by keyboard or mouse.
void selectAllOnFocus(QLineEdit* box);
