#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <optional>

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
// touched, moved away and back, or copied over with the same bytes keeps it.
struct FileContent {
    qint64 size = 0;
    QByteArray digest;
    bool operator==(const FileContent& other) const = default;
};

// The content of bytes read, in parts (a file, and what another file beside it adds).
FileContent contentOf(std::initializer_list<QByteArrayView> parts);
// What the file at path holds now, and beside, when given, the file whose bytes are part of its
// content (a log of its latest changes) when that is there and not empty; nothing when no file is
// there or it cannot be read whole.
std::optional<FileContent> fileContent(const QString& path, const QString& beside = {});
// True when the file at path (and beside) holds what known says; the sizes are compared first,
// so a file that grew or shrank is not read.
bool fileHolds(const QString& path, const FileContent& known, const QString& beside = {});
