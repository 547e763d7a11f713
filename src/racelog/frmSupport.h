#pragma once
// Small pieces the race log's windows share.
#include "RaceLogFolder.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QObject;
struct RaceLogList;

inline const QString kTracksKey = QStringLiteral("SOFTWARE\\Borvenn\\Main\\Tracks\\");

// Appends the race tracks (the value names under kTracksKey) in the store's order; the list is
// not cleared first.
void FillTracksCombo(QComboBox* list);
// Appends one entry per open race log, in slot order: its page identifier, or "Race Log# " and
// its slot number plus one; the entry's data is the slot. The list is not cleared first.
// False for no list.
bool FillRaceLogCombo(const RaceLogList& raceLogs, QComboBox* list);

// For a window part that goes before its children: nothing they (or it) say while they go
// reaches it any more, neither a signal nor an event through its filters.
void cutChildrenTies(QObject* owner);

// Selects the whole text of box, so that typing replaces it. Nothing for no box.
void SelectAllText(QLineEdit* box);
// Makes box select its whole text each time it receives the focus, by keyboard or mouse.
void selectAllOnFocus(QLineEdit* box);
