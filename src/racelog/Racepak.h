#pragma once
// The Racepak weather file: the weather of one run for the Racepak data-logger software.
#include "RaceLogModel.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>

// The file's two lines (single-byte text, CR LF ends) for run row at the moment of the export;
// nothing when the run's ABP, Temp and VP give no correction factor or the row is no run.
std::optional<QByteArray> racepakContent(const RaceLogModel& log, qint64 row, const QDateTime& at);

// The file in the user's data folder, "Borvenn/Racepak/borvennracepak.dat", its folders
// created when missing; empty when they cannot be.
QString racepakFilePath();

// The "Racepak" command on run row: replaces the file as a whole, or leaves it as it was when
// anything fails. Nothing is shown either way.
bool exportRacepak(const RaceLogModel& log, qint64 row);

// The status bar's line after the export of run row: where the file is.
QString racepakWrittenText(qint64 row, const QString& path);
