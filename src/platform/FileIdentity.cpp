#include "FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::optional<struct stat> statOf(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// What the link at path names, as written in it; empty when path is no link.
QString linkTarget(const QString& path)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return QString();
    target.truncate(length);
    return QFile::decodeName(target);
}

// The path the system would reach for a name that is not there: its longest leading part that
// exists, resolved as the system follows it (a linked folder, then ".." from where the link
// leads), and the rest of the name as written. A link there that leads to no file yet is followed
// too, as a write through it would: it makes the file the link points to.
QString reachedPath(const QString& path, int linksLeft = 40)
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
        const QString folder = QFile::decodeName(resolved.get());
        const QStringList rest = parts.sliced(existing);
        if (!rest.isEmpty() && linksLeft > 0) {
            const QString target = linkTarget(folder + QLatin1Char('/') + rest.first());
            if (!target.isEmpty()) {
                // A relative target is taken from the folder the link stands in.
                QStringList through{
                    QDir::isAbsolutePath(target) ? target : folder + QLatin1Char('/') + target};
                through << rest.sliced(1);
                return reachedPath(through.join(QLatin1Char('/')), linksLeft - 1);
            }
        }
        QStringList reached{folder};
        reached << rest;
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

std::optional<FileContent> fileContent(const QString& path)
{
    const std::optional<struct stat> info = statOf(path);
    if (!info || !S_ISREG(info->st_mode))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Not a secret nor a defence: a digest that another program's change of the bytes cannot
    // meet by chance. Two chains of Qt's own hash, each seeded by the block before, are
    // 128 bits and many times faster than a cryptographic digest, which a Save would feel.
    size_t chains[2] = {0x243f6a8885a308d3u, 0x13198a2e03707344u};
    FileContent content;
    QByteArray block(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        for (size_t& chain : chains)
            chain = qHashBits(block.constData(), size_t(read), chain);
        content.size += read;
    }
    content.digest = QByteArray(reinterpret_cast<const char*>(chains), sizeof chains);
    return content;
}

bool fileHolds(const QString& path, const FileContent& known)
{
    const std::optional<struct stat> info = statOf(path);
    if (!info || !S_ISREG(info->st_mode) || qint64(info->st_size) != known.size)
        return false;
    const std::optional<FileContent> now = fileContent(path);
    return now && now->size == known.size && now->digest == known.digest;
}
