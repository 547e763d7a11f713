#pragma once
// Small pieces the race log's windows share.
#include <QString>

class QComboBox;

inline const QString kTracksKey = QStringLiteral("SOFTWARE\\Borvenn\\Main\\Tracks\\");

// Appends the stored race tracks, in the store's order, without clearing the list first.
void fillTracksCombo(QComboBox* list);

// The folder of the last race log file chosen in a dialog; the program's folder when none is
// stored.
QString raceLogFolder();
