#pragma once
#include <QString>

inline const QString kFolderNotValid = QStringLiteral("Folder Not Valid");

// The shared data folder ($XDG_DATA_HOME) joined with subFolder ("\Cirrodyn" or "Cirrodyn"),
// the last level created when missing; "Folder Not Valid" when that fails.
QString GetDataFolder(const QString& subFolder);

// The program's own folder, for the fallbacks that need it.
QString programFolder();

// A file the program comes with (nubilo, the Excel helper and template, help/index.html): beside
// the program, as in the build folder, else in the installed share folder (<prefix>/share/
// cirrodyn beside <prefix>/bin). The path beside the program when the file is in neither.
QString programFile(const QString& name);
// The same, looked up from the given program folder.
QString programFileFrom(const QString& programFolder, const QString& name);
