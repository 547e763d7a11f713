#pragma once
#include <QString>

inline const QString kFolderNotValid = QStringLiteral("Folder Not Valid");

// The shared data folder ($XDG_DATA_HOME) joined with subFolder ("\Cirrodyn" or "Cirrodyn"),
// the last level created when missing; "Folder Not Valid" when that fails.
QString GetDataFolder(const QString& subFolder);

// The program's own folder, for the fallbacks that need it.
QString programFolder();
