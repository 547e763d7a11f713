#pragma once
#include <QString>
#include <functional>

// Folders of the running test: the settings store, the data folder and the runtime folder live
// in a fresh temporary folder per test, so tests never touch the user's own files or each other's.
namespace testenv {
QString rootDir();                      // the temporary folder of this test
QString configDir();                    // XDG_CONFIG_HOME
QString dataDir();                      // XDG_DATA_HOME
QString dataPath(const QString& name);  // a fixture in tests/data
QString buildPath(const QString& name); // a program in the build folder
// Runs the event loop until `condition` holds; false when `ms` passed first.
bool waitFor(const std::function<bool()>& condition, int ms = 5000);
} // namespace testenv
