#include "FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

std::optional<struct stat> fileStatus(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

std::optional<struct stat> descriptorStatus(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return std::nullopt;
    return info;
}

bool sameInode(const std::optional<struct stat>& a, const std::optional<struct stat>& b)
{
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

namespace {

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
QString reachedPath(const QString& path, int linksLeft)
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
FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    return FileKind::Other;
}
} // namespace

QString reachedPath(const QString& path)
{
    return reachedPath(path, 40);
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const std::optional<struct stat> first = fileStatus(a);
    const std::optional<struct stat> second = fileStatus(b);
    if (first && second)
        return sameInode(first, second);
    if (first || second)
        return false;
    return reachedPath(a) == reachedPath(b);
}

FileKind fileKindAt(const QString& path)
{
    const std::optional<struct stat> info = fileStatus(path);
    return info ? kindOf(info->st_mode) : FileKind::Missing;
}

QString fileKindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing:
    case FileKind::Regular:
        return QString();
    case FileKind::Folder:
        return QStringLiteral("a folder");
    case FileKind::Pipe:
        return QStringLiteral("a pipe");
    case FileKind::Socket:
        return QStringLiteral("a socket");
    case FileKind::Device:
        return QStringLiteral("a device");
    case FileKind::Other:
        break;
    }
    return QStringLiteral("something other than a file");
}

HeldFile::HeldFile(const QString& path)
{
    // Only what was a regular file a moment ago is opened, and that open never waits: a pipe put
    // there since is seen by its kind on the open itself, never read.
    m_kind = fileKindAt(path);
    if (m_kind != FileKind::Regular)
        return;
    m_fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        if (errno == ENOENT)
            m_kind = FileKind::Missing;
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        m_error = errno;
    else
        m_kind = kindOf(info.st_mode);
    if (m_error != 0 || m_kind != FileKind::Regular) {
        ::close(m_fd);
        m_fd = -1;
    }
}

HeldFile::~HeldFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<struct stat> HeldFile::status() const
{
    return descriptorStatus(m_fd);
}

bool HeldFile::isAt(const QString& path) const
{
    return sameInode(status(), fileStatus(path));
}

std::optional<QList<ListedLock>> listedLocks(const struct stat& file)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray device = QByteArray::number(::major(file.st_dev), 16).rightJustified(2, '0')
                              + ':'
                              + QByteArray::number(::minor(file.st_dev), 16).rightJustified(2, '0')
                              + ':' + QByteArray::number(quint64(file.st_ino));
    QList<ListedLock> listed;
    // "1: POSIX  ADVISORY  READ 1234 fe:00:5678 1073741826 1073742335"; a waiter's has "->".
    for (QByteArray line = locks.readLine(); !line.isEmpty(); line = locks.readLine()) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 8 || f[5] != device || (f[1] != "POSIX" && f[1] != "OFDLCK"))
            continue;
        ListedLock lock;
        lock.posix = f[1] == "POSIX";
        lock.write = f[3] == "WRITE";
        lock.pid = f[4].toLongLong();
        lock.from = f[6].toLongLong();
        lock.to = f[7] == "EOF" ? std::numeric_limits<qint64>::max() : f[7].toLongLong();
        listed.append(lock);
    }
    return listed;
}

bool HeldFile::lockedByThisProcess(qint64 start, qint64 length) const
{
    // An open file description's query sees this process's own record locks as conflicting.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (m_fd < 0 || ::fcntl(m_fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
        return false;
    if (probe.l_pid == ::getpid())
        return true;
    // Another process's lock answered first: the system's list of locks says whether this
    // process holds one there too.
    const std::optional<struct stat> info = status();
    const std::optional<QList<ListedLock>> locks =
        info ? listedLocks(*info) : std::optional<QList<ListedLock>>();
    if (!locks)
        return false;
    return std::any_of(locks->begin(), locks->end(), [&](const ListedLock& lock) {
        return lock.posix && lock.pid == ::getpid() && lock.from <= start
               && lock.to >= start + length - 1;
    });
}

FileRead HeldFile::read(qint64 limit) const
{
    FileRead result;
    result.kind = m_kind;
    result.error = m_error;
    if (m_fd < 0)
        return result;
    const std::optional<struct stat> info = status();
    if (!info) {
        result.error = errno;
        return result;
    }
    const qint64 wanted = limit < 0 ? qint64(info->st_size) : qMin(limit, qint64(info->st_size));
    result.bytes.resize(wanted);
    qint64 done = 0;
    // Read to the size the file had; then, unless a limit was met, a small read says whether it
    // grew meanwhile, and only then is more read: the whole file is copied once.
    char more[16 * 1024];
    for (;;) {
        const bool filled = done == result.bytes.size();
        if (filled && limit >= 0 && done >= limit)
            break;
        char* into = filled ? more : result.bytes.data() + done;
        const size_t room = filled ? sizeof more : size_t(result.bytes.size() - done);
        const ssize_t n = ::pread(m_fd, into, room, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno;
            break;
        }
        if (n == 0)
            break;
        if (filled)
            result.bytes.append(more, n);
        done += n;
    }
    result.bytes.truncate(limit < 0 ? done : qMin(done, limit));
    if (result.error != 0)
        result.bytes.clear();
    return result;
}

FileRead readFile(const QString& path, qint64 limit)
{
    return HeldFile(path).read(limit);
}

namespace {
// Not a secret nor a defence: a digest that another program's change of the bytes cannot meet by
// chance. Two chains of Qt's own hash, each seeded by what came before, are 128 bits and many
// times faster than a cryptographic digest, which a Save would feel. The bytes are taken in
// blocks of a fixed size, so that a file hashed as it is read, block by block, and the same
// bytes hashed whole give one digest, and no file need be held whole to be known.
class Digest {
public:
    static constexpr qint64 kBlock = 64 * 1024;
    // A whole block, or the last of a part.
    void block(const char* data, qint64 size)
    {
        for (size_t& chain : m_chains)
            chain = qHashBits(data, size_t(size), chain);
        m_partSize += size;
    }
    // Where one part ends is part of the content: the same bytes split otherwise differ.
    void endPart()
    {
        for (size_t& chain : m_chains)
            chain = qHash(m_partSize, chain);
        m_size += m_partSize;
        m_partSize = 0;
    }
    void part(const QByteArray& bytes)
    {
        for (qint64 done = 0; done < bytes.size(); done += kBlock)
            block(bytes.constData() + done, qMin(kBlock, bytes.size() - done));
        endPart();
    }
    FileContent content(const std::optional<struct stat>& from) const
    {
        FileContent content;
        content.size = m_size;
        content.digest = QByteArray(reinterpret_cast<const char*>(m_chains), sizeof m_chains);
        if (from)
            content.file = std::make_pair(from->st_dev, from->st_ino);
        return content;
    }

private:
    size_t m_chains[2] = {0x243f6a8885a308d3u, 0x13198a2e03707344u};
    qint64 m_partSize = 0;
    qint64 m_size = 0;
};
} // namespace

FileContent contentOf(const QByteArray& bytes, const QByteArray& beside,
                      const std::optional<struct stat>& from)
{
    Digest digest;
    digest.part(bytes);
    if (!beside.isEmpty())
        digest.part(beside);
    return digest.content(from);
}

std::optional<FileContent> HeldFile::content(const QByteArray& beside) const
{
    if (m_fd < 0)
        return std::nullopt;
    Digest digest;
    // Read block by block to the end, however the file grew meanwhile: never held whole.
    QByteArray block(Digest::kBlock, Qt::Uninitialized);
    for (qint64 at = 0;;) {
        qint64 filled = 0;
        while (filled < Digest::kBlock) {
            const ssize_t n = ::pread(m_fd, block.data() + filled, size_t(Digest::kBlock - filled),
                                      off_t(at + filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                break;
            filled += n;
        }
        if (filled > 0)
            digest.block(block.constData(), filled);
        at += filled;
        if (filled < Digest::kBlock)
            break;
    }
    digest.endPart();
    if (!beside.isEmpty())
        digest.part(beside);
    return digest.content(status());
}

std::optional<QByteArray> besideBytes(const QString& beside)
{
    if (beside.isEmpty())
        return QByteArray();
    const FileRead read = readFile(beside);
    if (read.kind == FileKind::Missing)
        return QByteArray();
    if (!read.read())
        return std::nullopt;
    return read.bytes;
}

namespace {
qint64 besideSize(const QString& beside)
{
    const std::optional<struct stat> info = fileStatus(beside);
    return info && S_ISREG(info->st_mode) ? qint64(info->st_size) : 0;
}
} // namespace

std::optional<FileContent> fileContent(const QString& path, const QString& beside)
{
    const HeldFile held(path);
    const std::optional<QByteArray> log = besideBytes(beside);
    if (!log)
        return std::nullopt;
    return held.content(*log);
}

bool fileHolds(const QString& path, const FileContent& known, const QString& beside)
{
    const std::optional<struct stat> info = fileStatus(path);
    if (!info || !S_ISREG(info->st_mode)
        || qint64(info->st_size) + (beside.isEmpty() ? 0 : besideSize(beside)) != known.size)
        return false;
    return fileContent(path, beside) == known;
}
