#pragma once
// A file built beside its target and put in its place whole: it carries the old file's owner,
// group, mode and extended attributes (its access list among them), goes in by one rename or
// exchange (or only where no file is), and its folder is synced before the caller says it is
// saved, so that a power cut brings back the old file or the new one, never less.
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
    // mode, when given, is the mode it is created with, the umask applied; otherwise 0644 is.
    BuiltFile(const QString& target, const QString& prefix, const QString& suffix,
              std::optional<mode_t> mode = std::nullopt);
    ~BuiltFile();
    BuiltFile(const BuiltFile&) = delete;
    BuiltFile& operator=(const BuiltFile&) = delete;

    // The system's error of the creation; 0 when the file was made.
    int error() const { return m_error; }
    const QString& path() const { return m_path; }
    // Gives the file what old has beside its bytes: owner and group, extended attributes, mode.
    // The system's error of the first that cannot be given (EPERM for another owner, unless
    // root; ENOSYS, EPERM or EOPNOTSUPP where the disk takes no such change); 0 when given.
    int carryFrom(const HeldFile& old);
    // True when the file has what old has beside its bytes: owner, group, mode and extended
    // attributes (a write may take set-id bits).
    bool keeps(const HeldFile& old) const;
    // The system's error of writing bytes at its start; 0 when written.
    int write(const QByteArray& bytes);
    std::optional<struct stat> status() const;

private:
    friend int placeFile(BuiltFile& built, const QString& target, bool replace,
                         const std::optional<struct stat>& over);
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_placed = false;
};

// Puts built at target: over whatever is there when replace, else only where no file is (EEXIST
// when one is, and it stays). With over (replace only), only over that file (device and inode):
// where the disk exchanges two names, what was there is checked once it is out, and another
// file put there meanwhile goes back (EEXIST); elsewhere one rename replaces what is there. The
// folder is synced once the file is there, or the file's disk where the folder cannot be opened.
// The system's error; 0 when the file is in place and synced.
int placeFile(BuiltFile& built, const QString& target, bool replace,
              const std::optional<struct stat>& over = std::nullopt);

// Removes the files that builds of this user left in folder under prefix and suffix (a save
// that was killed): only a file of this user with no other name, and none that a running build
// still holds. The system's error of opening the folder (ENOENT: it is gone), 0 once it was
// looked through. Plain system calls only: it may run in a thread that the program's end does
// not wait for.
int sweepBuiltFiles(const std::string& folder, const std::string& prefix,
                    const std::string& suffix);

// What a placed file's sync syncs: its folder, or the whole disk it is on.
enum class SyncOf { Folder, Disk };
// Tests: each sync of a placed file goes through call (the descriptor synced, and what it
// syncs), which answers 0 or the system's error (empty: the system's fsync or syncfs).
void setSyncCall(std::function<int(int fd, SyncOf what)> call);
// Tests: run with the target just before a built file is put there (empty: nothing).
void setBeforePlaceHook(std::function<void(const QString& target)> hook);
// Tests: run with the target once a new empty file claims its name, on a disk without links
// (empty: nothing).
void setNameClaimedHook(std::function<void(const QString& target)> hook);
// Tests: run with the path of each built file just made, before it is locked (empty: nothing).
void setBuildCreatedHook(std::function<void(const QString& path)> hook);
// Tests: act as a disk that can neither rename without replacing, exchange two names, nor make
// hard links.
void setPlaceWithoutLinks(bool without);
// Tests: act as a disk that answers every change of a built file's owner, mode or extended
// attributes with changes, and the rename or exchange over a target with places (0: as the disk
// does).
void setDiskRefusals(int changes, int places);
