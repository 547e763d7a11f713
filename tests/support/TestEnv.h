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
// True once a day's weather log is in the Cirrodyn folder of the data folder, whatever its day:
// a program a test starts names it by its own clock, which may pass midnight meanwhile.
bool dayLogWritten(const QString& dataFolder = dataDir());
// The longest a test waits for what is bound to come (a program started, a reading through a
// line): generous, so that a busy machine or a sanitized build never makes it run out.
inline constexpr int kPatienceMs = 60000;
// Runs the event loop until `condition` holds; false when `ms` passed first.
bool waitFor(const std::function<bool()>& condition, int ms = kPatienceMs);
} // namespace testenv
