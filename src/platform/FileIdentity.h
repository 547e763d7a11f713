#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// Whether two paths reach one file. A file is known by its device and inode, so another
// relative path, a symbolic link or a hard link to it is the same file. Where no file is there
// yet (a name chosen for a first save), the two are one only when their nearest existing folders
// are one folder, as the system resolves it (links and ".." followed), and the rest of the names
// match; a link to a file not made yet is the name of that file.
bool sameFile(const QString& a, const QString& b);

// What a file held when it was last read or written: its size and a digest of its bytes. Another
// program writing it, even at the same size with its time set back, changes it; a file only
// touched, moved away and back, or copied over with the same bytes keeps it.
struct FileContent {
    qint64 size = 0;
    QByteArray digest;
};

// What the file at path holds now; nothing when no file is there or it cannot be read whole.
std::optional<FileContent> fileContent(const QString& path);
// True when the file at path holds what known says (its size is compared first, so a file that
// grew or shrank is not read).
bool fileHolds(const QString& path, const FileContent& known);
