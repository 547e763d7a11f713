#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <sys/stat.h>
#include <utility>

// The status of the file a path reaches (links followed); nothing when none is there.
std::optional<struct stat> fileStatus(const QString& path);
// The status of the file open at the descriptor fd; nothing when none is (fd < 0).
std::optional<struct stat> descriptorStatus(int fd);
// True when both are there and are one file (device and inode).
bool sameInode(const std::optional<struct stat>& a, const std::optional<struct stat>& b);

// Whether two paths reach one file. A file is known by its device and inode, so another
// relative path, a symbolic or a hard link to it is the same file. Where no file is there
// yet (a name chosen for a first save), the two are one only when their nearest existing folders
// are one folder, as the system resolves it (links and ".." followed), and the rest of the names
// match; a link to a file not made yet is the name of that file.
bool sameFile(const QString& a, const QString& b);

// The path the system reaches for path: an existing file by its real name, links and ".."
// followed; a name with no file yet in its real folder; a link to a file not made yet, that
// file. A loop of links ends at the last link followed.
QString reachedPath(const QString& path);

// What lies at a path (links followed).
enum class FileKind { Missing, Regular, Folder, Pipe, Socket, Device, Other };
FileKind fileKindAt(const QString& path);
// "a folder", "a pipe", "a socket", "a device", "something other than a file"; empty for a
// regular file or none.
QString fileKindText(FileKind kind);

// A file's bytes as one read saw them. The open never waits: a pipe, socket or device at the
// path is named by its kind and never read.
struct FileRead {
    FileKind kind = FileKind::Missing;
    int error = 0; // the system's error of a failed open or read, 0 when read whole
    QByteArray bytes;
    bool read() const { return kind == FileKind::Regular && error == 0; }
};
// Reads the file at path whole, or its first limit bytes.
FileRead readFile(const QString& path, qint64 limit = -1);

// What a file held when it was last read or written: its size and a digest of its bytes. Another
// program writing it, even at the same size with its time set back, changes it; a file only
// touched, moved away and back, or copied over with the same bytes keeps it. The digest is this
// process's own: it is never stored, nor compared with another process's.
struct FileContent {
    qint64 size = 0;
    QByteArray digest;
    // The file it was read from (device and inode), when known: not part of the content, yet it
    // tells a file changed where it is from another one put in its place.
    std::optional<std::pair<dev_t, ino_t>> file;
    bool operator==(const FileContent& other) const
    {
        return size == other.size && digest == other.digest;
    }
    // True when the file at status is the one this was read from; unknown counts as that one.
    bool readFrom(const std::optional<struct stat>& status) const
    {
        return !file || (status && file->first == status->st_dev && file->second == status->st_ino);
    }
};

// A record lock on a file as the system lists it: a process's (posix) or an open file's.
struct ListedLock {
    bool posix = true;
    bool write = false;
    qint64 pid = 0;
    qint64 from = 0;
    qint64 to = 0; // the last byte
};
// The record locks the system lists on the file of status (device and inode), waiters left
// out; nothing when the list cannot be read.
std::optional<QList<ListedLock>> listedLocks(const struct stat& file);

// A file opened once and read only through that descriptor for as long as it is held. The system
// lets go of every record lock a process holds on a file (SQLite's among them) when the process
// closes any descriptor of it: while a connection to the file is open, the file is read through
// this, which is opened before the first connection and closed after the last. Only a regular
// file is opened, and the open never waits.
class HeldFile {
public:
    explicit HeldFile(const QString& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // What was at the path when it was opened, and the system's error of a failed open.
    FileKind kind() const { return m_kind; }
    int error() const { return m_error; }
    bool isOpen() const { return m_fd >= 0; }
    // The descriptor, for calls that read the file through it; closed only by this.
    int descriptor() const { return m_fd; }
    // The file's status now, through the descriptor.
    std::optional<struct stat> status() const;
    // Its bytes now, from the start: whole, or the first limit.
    FileRead read(qint64 limit = -1) const;
    // True when path still reaches this file.
    bool isAt(const QString& path) const;
    // True when this process holds a record lock of its own (not one of this descriptor's) over
    // [start, start + length) of this file: another descriptor of this process, a library's, has
    // this very file open and locked there.
    bool lockedByThisProcess(qint64 start, qint64 length) const;
    // Its content now (as contentOf takes it, with beside), read block by block: nothing when it
    // cannot be read.
    std::optional<FileContent> content(const QByteArray& beside = {}) const;

private:
    int m_fd = -1;
    FileKind m_kind = FileKind::Missing;
    int m_error = 0;
};

// The content of a file that held bytes, with the bytes of the file beside it that are part of
// its content (a log of its latest changes); an empty beside adds nothing. from, when given, is
// the status of the file the bytes were read from.
FileContent contentOf(const QByteArray& bytes, const QByteArray& beside = {},
                      const std::optional<struct stat>& from = std::nullopt);
// The bytes of the file beside: empty when it is not there or holds nothing, nothing when it
// cannot be read whole.
std::optional<QByteArray> besideBytes(const QString& beside);
// What the file at path holds now, with beside, when given, as contentOf takes it; nothing when
// no file is there or it cannot be read whole.
std::optional<FileContent> fileContent(const QString& path, const QString& beside = {});
// True when the file at path (and beside) holds what known says; the sizes are compared first,
// so a file that grew or shrank is not read.
bool fileHolds(const QString& path, const FileContent& known, const QString& beside = {});
