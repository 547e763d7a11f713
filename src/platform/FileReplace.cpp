#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
std::function<int(int, SyncOf)> g_syncCall;
std::function<void(const QString&)> g_beforePlaceHook;
std::function<void(const QString&)> g_nameClaimedHook;
std::function<void(const QString&)> g_buildCreatedHook;
bool g_withoutLinks = false;
int g_changesRefused = 0;
int g_placesRefused = 0;

// A lock of the open file, not of the process: closing another descriptor of the file (as
// SQLite does) keeps it. It covers the first byte, which SQLite never locks, so it meets none of
// the locks SQLite takes on the file built in there.
bool lockBuild(int fd)
{
    flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

int syncOf(int fd, SyncOf what)
{
    if (g_syncCall)
        return g_syncCall(fd, what);
    return (what == SyncOf::Folder ? ::fsync(fd) : ::syncfs(fd)) == 0 ? 0 : errno;
}

// Syncs the folder that names the file open at file; where the folder cannot be opened (one
// this user may write in and enter but not list), the whole disk the file is on.
int syncPlaced(const QString& folder, int file)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd >= 0 ? syncOf(fd, SyncOf::Folder) : syncOf(file, SyncOf::Disk);
    if (fd >= 0)
        ::close(fd);
    // Some disks cannot sync a folder at all; what they keep, they keep without it.
    if (error == EINVAL || error == EROFS || error == EBADF)
        error = 0;
    return error;
}

// The names of the extended attributes of the file open at fd (those this user may see); none
// on a disk that has none. Nothing, errno set, when they cannot be listed.
std::optional<QList<QByteArray>> attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t got = size > 0 ? ::flistxattr(fd, list.data(), size_t(size)) : 0;
        if (got < 0 && errno == ERANGE)
            continue; // one was added meanwhile
        if (got < 0)
            return std::nullopt;
        list.truncate(got);
        QList<QByteArray> names = list.split('\0');
        names.removeAll(QByteArray());
        return names;
    }
}

// The extended attributes of the file open at fd, by name; nothing, errno set, when they
// cannot be read.
std::optional<std::map<QByteArray, QByteArray>> attributesOf(int fd)
{
    const std::optional<QList<QByteArray>> names = attributeNames(fd);
    if (!names)
        return std::nullopt;
    std::map<QByteArray, QByteArray> attributes;
    for (const QByteArray& name : *names) {
        for (;;) {
            const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
            if (size < 0 && errno == ENODATA)
                break; // removed meanwhile
            if (size < 0)
                return std::nullopt;
            QByteArray value(size, Qt::Uninitialized);
            const ssize_t got =
                size > 0 ? ::fgetxattr(fd, name.constData(), value.data(), size_t(size)) : 0;
            if (got < 0 && errno == ERANGE)
                continue;
            if (got < 0)
                return std::nullopt;
            value.truncate(got);
            attributes[name] = value;
            break;
        }
    }
    return attributes;
}

// A change of a built file's owner, mode or attributes: 0 when done, else the system's error.
int changed(int result)
{
    if (g_changesRefused != 0)
        return g_changesRefused;
    return result == 0 ? 0 : errno;
}

bool linksUnsupported(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Puts from at to only where no file is, as narrowly as the disk allows.
int placeWhereNoFile(const QByteArray& from, const QByteArray& to)
{
    if (!g_withoutLinks) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        // A disk that cannot rename without replacing: a link is made only where no file is.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return 0;
        }
        if (!linksUnsupported(errno))
            return errno;
    }
    // Nor links: the name is claimed by a new empty file, and only that claim is renamed over.
    const int claim = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0)
        return errno;
    if (g_nameClaimedHook)
        g_nameClaimedHook(QFile::decodeName(to));
    const std::optional<struct stat> claimed = descriptorStatus(claim);
    ::close(claim);
    if (!sameInode(claimed, fileStatus(QFile::decodeName(to))))
        return EEXIST; // another program put its file there at that moment: it stays
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

// Puts from at to over the file there: only over the file over is, where the disk can exchange
// two names, checked once it is out (EEXIST when another file was there, which goes back).
// theirsAtFrom is set when another's file could not go back and stays at from.
int placeOver(const QByteArray& from, const QByteArray& to, const std::optional<struct stat>& over,
              bool& theirsAtFrom)
{
    if (g_placesRefused != 0)
        return g_placesRefused;
    if (over && !g_withoutLinks) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE)
            == 0) {
            struct stat out {};
            if (::lstat(from.constData(), &out) == 0 && sameInode(over, out)) {
                ::unlink(from.constData());
                return 0;
            }
            // Another program put its file there after the last check: it goes back, and the
            // built file, out of its way, is dropped. Should the exchange back fail, a rename
            // puts it back over the built file.
            theirsAtFrom =
                ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE)
                    != 0
                && ::rename(from.constData(), to.constData()) != 0;
            return EEXIST;
        }
        // Nothing there any more: the built file goes only where still no file is.
        if (errno == ENOENT)
            return placeWhereNoFile(from, to);
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
    }
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}
} // namespace

BuiltFile::BuiltFile(const QString& target, const QString& prefix, const QString& suffix,
                     std::optional<mode_t> mode)
{
    const QDir folder = QFileInfo(target).absoluteDir();
    // A sweep of another Cirrodyn may take a name between its creation and its lock: a name is
    // ours only once it is locked and still names the locked file; else another is made.
    constexpr int kTries = 20;
    for (int tried = 0; tried < kTries; ++tried) {
        m_path = folder.filePath(prefix + QUuid::createUuid().toString(QUuid::Id128) + suffix);
        const QByteArray name = QFile::encodeName(m_path);
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode ? *mode : 0644);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        if (g_buildCreatedHook)
            g_buildCreatedHook(m_path);
        struct stat there {};
        if (lockBuild(m_fd)) {
            if (::lstat(name.constData(), &there) == 0 && sameInode(descriptorStatus(m_fd), there))
                break;
        } else if (errno != EAGAIN && errno != EACCES) {
            m_error = errno;
            break;
        }
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0)
        m_error = EAGAIN;
}

BuiltFile::~BuiltFile()
{
    if (m_fd >= 0 && !m_placed)
        ::unlink(QFile::encodeName(m_path).constData());
    // Closed last: the lock keeps a sweep away until the file is gone or in place.
    if (m_fd >= 0)
        ::close(m_fd);
}

int BuiltFile::carryFrom(const HeldFile& old)
{
    const std::optional<struct stat> like = old.status();
    const std::optional<struct stat> now = status();
    if (!like || !now)
        return errno != 0 ? errno : EBADF;
    if (now->st_uid != like->st_uid || now->st_gid != like->st_gid) {
        if (const int error = changed(::fchown(m_fd, like->st_uid, like->st_gid)))
            return error;
    }
    const auto theirs = attributesOf(old.descriptor());
    const auto ours = attributesOf(m_fd);
    if (!theirs || !ours)
        return errno;
    // What the folder gave the new file (its default access list) and the old one lacks goes.
    for (const auto& [name, value] : *ours) {
        if (theirs->count(name) == 0) {
            if (const int error = changed(::fremovexattr(m_fd, name.constData())))
                return error;
        }
    }
    for (const auto& [name, value] : *theirs) {
        const auto there = ours->find(name);
        if (there != ours->end() && there->second == value)
            continue;
        if (const int error = changed(
                ::fsetxattr(m_fd, name.constData(), value.constData(), size_t(value.size()), 0)))
            return error;
    }
    // Last: a change of owner may take the set-id bits, and an access list sets the group bits
    // as its mask, which the old file's mode has too.
    const std::optional<struct stat> carried = status();
    if (!carried)
        return errno != 0 ? errno : EBADF;
    if ((carried->st_mode & 07777) == (like->st_mode & 07777))
        return 0;
    return changed(::fchmod(m_fd, like->st_mode & 07777));
}

bool BuiltFile::keeps(const HeldFile& old) const
{
    const std::optional<struct stat> like = old.status();
    const std::optional<struct stat> now = status();
    if (!like || !now || now->st_uid != like->st_uid || now->st_gid != like->st_gid
        || (now->st_mode & 07777) != (like->st_mode & 07777))
        return false;
    const auto theirs = attributesOf(old.descriptor());
    const auto ours = attributesOf(m_fd);
    return theirs && ours && *theirs == *ours;
}

int BuiltFile::write(const QByteArray& bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n =
            ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno != EINTR)
            return errno;
        if (n > 0)
            done += n;
    }
    return 0;
}

std::optional<struct stat> BuiltFile::status() const
{
    return descriptorStatus(m_fd);
}

int placeFile(BuiltFile& built, const QString& target, bool replace,
              const std::optional<struct stat>& over)
{
    const QByteArray from = QFile::encodeName(built.m_path);
    const QByteArray to = QFile::encodeName(target);
    if (g_beforePlaceHook)
        g_beforePlaceHook(target);
    bool theirsAtFrom = false;
    const int error =
        replace ? placeOver(from, to, over, theirsAtFrom) : placeWhereNoFile(from, to);
    // What stands at the built name then is not the built file: it is never removed.
    built.m_placed = theirsAtFrom;
    if (error != 0)
        return error;
    built.m_placed = true;
    return syncPlaced(QFileInfo(target).absolutePath(), built.m_fd);
}

int sweepBuiltFiles(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return errno;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        const int error = errno;
        ::close(dirFd);
        return error;
    }
    const auto named = [&](const char* name) {
        const size_t length = std::strlen(name);
        return length > prefix.size() + suffix.size()
               && std::strncmp(name, prefix.c_str(), prefix.size()) == 0
               && std::strcmp(name + length - suffix.size(), suffix.c_str()) == 0;
    };
    // Only what a save of this user left: a file of its own with no other name, that no build
    // holds, still under that name. Nothing else is opened.
    const auto left = [](const std::optional<struct stat>& info) {
        return info && S_ISREG(info->st_mode) && info->st_uid == ::geteuid() && info->st_nlink == 1;
    };
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        struct stat there {};
        if (!named(name) || ::fstatat(dirFd, name, &there, AT_SYMLINK_NOFOLLOW) != 0
            || !left(there))
            continue;
        const int fd =
            ::openat(dirFd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const std::optional<struct stat> info = descriptorStatus(fd);
        if (left(info) && lockBuild(fd) && ::fstatat(dirFd, name, &there, AT_SYMLINK_NOFOLLOW) == 0
            && sameInode(info, there))
            ::unlinkat(dirFd, name, 0);
        ::close(fd);
    }
    ::closedir(dir);
    return 0;
}

void setSyncCall(std::function<int(int fd, SyncOf what)> call)
{
    g_syncCall = std::move(call);
}

void setBeforePlaceHook(std::function<void(const QString& target)> hook)
{
    g_beforePlaceHook = std::move(hook);
}

void setNameClaimedHook(std::function<void(const QString& target)> hook)
{
    g_nameClaimedHook = std::move(hook);
}

void setBuildCreatedHook(std::function<void(const QString& path)> hook)
{
    g_buildCreatedHook = std::move(hook);
}

void setPlaceWithoutLinks(bool without)
{
    g_withoutLinks = without;
}

void setDiskRefusals(int changes, int places)
{
    g_changesRefused = changes;
    g_placesRefused = places;
}
