#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// Whether two paths reach one file. A file is known by its device and inode, so another
// relative path, a symbolic link or a hard link to it is the same file. Where no file is there
// yet (a name chosen for a first save), the two are one only when their nearest existing folders
// are one folder, as the system resolves it (links and ".." followed), and the rest of the names
// match.
bool sameFile(const QString& a, const QString& b);

// What a file was when it was last read or written: which file it is and its size and
// modification time. Another program writing it, or putting another file at its path, changes
// it.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path now; nothing when no file is there.
std::optional<FileStamp> fileStamp(const QString& path);
