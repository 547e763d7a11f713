#pragma once
// Files as another program changes them behind a window's back: aged so that a later write shows
// in their time at once, and replaced the ways other programs put a new file at a path.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace testenv {

// Sets a file's modification time an hour back, so that a write from now on shows in it at once;
// the time it has then, or an invalid one when it could not be set.
inline QDateTime agedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime))
        return {};
    file.close();
    return QFileInfo(path).lastModified();
}

enum class Replacement {
    RemovedAndCopied, // a new file, maybe on the inode just freed
    MovedOver,        // written beside it and renamed over it, as folder sync tools do
    CopiedInPlace,    // the same inode written anew
    CopiedTimesKept,  // the same inode written anew, its times put back as a copy keeping them does
};

struct ReplacementCase {
    const char* what;
    Replacement how;
};

inline constexpr ReplacementCase kReplacements[] = {
    {"removed and copied", Replacement::RemovedAndCopied},
    {"moved over", Replacement::MovedOver},
    {"copied over in place", Replacement::CopiedInPlace},
    {"copied over in place, its times kept", Replacement::CopiedTimesKept},
};

// Puts the bytes of source at path the given way; true when done.
inline bool replaceFile(const QString& path, const QString& source, Replacement how)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = from.readAll();
    const auto write = [&bytes](const QString& to) {
        QFile file(to);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(bytes) == bytes.size() && file.flush();
    };
    switch (how) {
    case Replacement::RemovedAndCopied:
        return QFile::remove(path) && write(path);
    case Replacement::MovedOver: {
        const QString beside = path + QStringLiteral(".sync");
        return write(beside)
               && std::rename(QFile::encodeName(beside).constData(),
                              QFile::encodeName(path).constData())
                      == 0;
    }
    case Replacement::CopiedInPlace:
        return write(path);
    case Replacement::CopiedTimesKept: {
        struct stat before {};
        if (::stat(QFile::encodeName(path).constData(), &before) != 0 || !write(path))
            return false;
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    }
    }
    return false;
}

} // namespace testenv
