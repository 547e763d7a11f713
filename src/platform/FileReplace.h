#pragma once
// A file built beside its target and put in its place whole: it carries the old file's owner,
// group and mode, goes in by one rename (or only where no file is), and its folder is synced
// before the caller says it is saved, so that a power cut brings back the old file or the new
// one, never less.
#include "FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

// A file created new in the folder of a target under a hidden name of its own (prefix, a unique
// id, suffix), and held by a lock of its open file while it is built, so that a sweep of the
// folder leaves it alone. Removed when dropped, unless it was put in place.
class BuiltFile {
public:
    // mode, when given, is the file's exact mode; otherwise the system's umask rules it.
    BuiltFile(const QString& target, const QString& prefix, const QString& suffix,
              std::optional<mode_t> mode = std::nullopt);
    ~BuiltFile();
    BuiltFile(const BuiltFile&) = delete;
    BuiltFile& operator=(const BuiltFile&) = delete;

    // The system's error of the creation; 0 when the file was made.
    int error() const { return m_error; }
    const QString& path() const { return m_path; }
    // Gives the file the owner and group of like: the system's error, EPERM when it may not
    // (anyone but root saves a file of another owner as their own).
    int carryOwner(const struct stat& like);
    // The system's error of writing bytes at its start; 0 when written.
    int write(const QByteArray& bytes);
    std::optional<struct stat> status() const;

private:
    friend int placeFile(BuiltFile& built, const QString& target, bool replace);
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_placed = false;
};

// Puts built at target: over whatever is there when replace, else only where no file is (EEXIST
// when one is, and it stays). The folder is synced once the file is there. The system's error; 0
// when the file is in place and synced.
int placeFile(BuiltFile& built, const QString& target, bool replace);

// Removes the files that builds of this user left in folder under prefix and suffix (a save
// that was killed): only a file of this user with no other name, and none that a running build
// still holds. The system's error of opening the folder (ENOENT: it is gone), 0 once it was
// looked through. Plain system calls only: it may run in a thread that the program's end does
// not wait for.
int sweepBuiltFiles(const std::string& folder, const std::string& prefix,
                    const std::string& suffix);

// Tests: run with each folder synced after a file was put in it (empty: nothing).
void setFolderSyncHook(std::function<void(const QString& folder)> hook);
// Tests: run with the target just before a built file is put there (empty: nothing).
void setBeforePlaceHook(std::function<void(const QString& target)> hook);
// Tests: run with the path of each built file just made, before it is locked (empty: nothing).
void setBuildCreatedHook(std::function<void(const QString& path)> hook);
// Tests: act as a disk that can neither rename without replacing nor make hard links.
void setPlaceWithoutLinks(bool without);
