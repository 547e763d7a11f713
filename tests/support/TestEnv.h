#pragma once
#include <QString>

// Folders of this test process: the settings store and the data folder live in a fresh
// temporary folder per process, so tests never touch the user's own files.
namespace testenv {
QString rootDir();      // the temporary folder of this process
QString configDir();    // XDG_CONFIG_HOME
QString dataDir();      // XDG_DATA_HOME
QString dataPath(const QString& name);  // a fixture in tests/data
QString buildPath(const QString& name); // a program in the build folder
}
