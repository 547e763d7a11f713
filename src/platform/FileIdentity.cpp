#include "FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>

namespace {
struct FileId {
    dev_t device;
    ino_t inode;
};

std::optional<FileId> fileId(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}
} // namespace

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const std::optional<FileId> first = fileId(a);
    const std::optional<FileId> second = fileId(b);
    if (first && second)
        return first->device == second->device && first->inode == second->inode;
    if (first || second)
        return false;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
           == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}
