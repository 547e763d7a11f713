#include "FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {
std::optional<struct stat> statOf(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// The path the system would reach for a name that is not there: its longest leading part that
// exists, resolved as the system follows it (a linked folder, then ".." from where the link
// leads), and the rest of the name as written.
QString reachedPath(const QString& path)
{
    const QString absolute =
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype existing = parts.size(); existing >= 0; --existing) {
        const QString leading = QLatin1Char('/') + parts.first(existing).join(QLatin1Char('/'));
        const std::unique_ptr<char, decltype(&std::free)> resolved(
            ::realpath(QFile::encodeName(leading).constData(), nullptr), &std::free);
        if (!resolved)
            continue;
        QStringList reached{QFile::decodeName(resolved.get())};
        reached << parts.sliced(existing);
        return QDir::cleanPath(reached.join(QLatin1Char('/')));
    }
    return QDir::cleanPath(absolute);
}
} // namespace

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const std::optional<struct stat> first = statOf(a);
    const std::optional<struct stat> second = statOf(b);
    if (first && second)
        return first->st_dev == second->st_dev && first->st_ino == second->st_ino;
    if (first || second)
        return false;
    return reachedPath(a) == reachedPath(b);
}

std::optional<FileStamp> fileStamp(const QString& path)
{
    const std::optional<struct stat> info = statOf(path);
    if (!info)
        return std::nullopt;
    return FileStamp{quint64(info->st_dev), quint64(info->st_ino), qint64(info->st_size),
                     qint64(info->st_mtim.tv_sec) * 1000000000 + info->st_mtim.tv_nsec};
}
