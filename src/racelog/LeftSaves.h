#pragma once
// What saves killed midway leave beside their race logs: the hidden file a save builds. A save
// and an open sweep their own folder; the start sweeps the folders of the latest saves, in a
// thread of its own that neither the start nor the stop ever waits for, so that a folder that
// no longer answers (a share away from its network) holds up nothing but that sweep.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QObject;

// The hidden name of the file a save builds beside its race log: no Open dialog shows it, and
// nothing takes it for a race log.
inline const QString kBuildPrefix = QStringLiteral(".racelog-");
inline const QString kBuildSuffix = QStringLiteral(".saving");

// How many folders are noted: those of the latest saves.
constexpr int kNotedSaveFolders = 16;

// Notes a folder a save builds in as the latest, for the next start to sweep. A folder this
// process noted last already costs nothing.
void noteSaveFolder(const QString& folder);
// The noted folders, the latest first.
QStringList notedSaveFolders();

// Removes what saves that were killed left beside their race logs in folder; none that a running
// save, of this Cirrodyn or another, still builds.
void removeLeftSaves(const QString& folder);

// The start's sweep of every noted folder. Made on the window thread, which only reads the list;
// the folders are looked through in a thread of its own that nobody waits for. Folders found gone
// are dropped from the list on the window thread while the sweep lives (its event loop runs).
class LeftSavesSweep {
public:
    LeftSavesSweep();
    // From here on nothing more is reported; the thread, if it still waits on a folder, is left.
    ~LeftSavesSweep();
    LeftSavesSweep(const LeftSavesSweep&) = delete;
    LeftSavesSweep& operator=(const LeftSavesSweep&) = delete;

    // True once every folder was looked through and what was found gone was dropped.
    bool done() const { return m_done; }

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QObject> m_receiver;
    bool m_done = false;
};

// Tests: run in the sweep's thread with each folder before it is looked at (empty: nothing);
// a hook that blocks stands for a folder that never answers.
void setLeftSavesSweepHook(std::function<void(const std::string& folder)> hook);
