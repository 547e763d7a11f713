#pragma once
// The folder where the racer's race logs live, and where the dialogs of what is made from them
// (workbooks, PDF files) start.
#include <QString>

inline const QString kRaceLogPathKey = QStringLiteral("SOFTWARE\\Borvenn\\RaceLog\\Path");

// The folder of the last race log file chosen in a dialog. When none is stored, or the stored
// one is gone, "Race Logs" in Cirrodyn's data folder, created when missing; the home folder
// when even that cannot be made.
QString raceLogFolder();
