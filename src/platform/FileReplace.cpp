#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::function<void(const QString&)> g_folderSyncHook;
std::function<void(const QString&)> g_beforePlaceHook;
std::function<void(const QString&)> g_buildCreatedHook;
bool g_withoutLinks = false;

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

int syncFolder(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some disks cannot sync a folder at all; what they keep, they keep without it.
    if (error == EINVAL || error == EROFS || error == EBADF)
        error = 0;
    if (g_folderSyncHook)
        g_folderSyncHook(folder);
    return error;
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
    if (m_fd < 0) {
        m_error = EAGAIN;
        return;
    }
    if (m_error == 0 && mode && ::fchmod(m_fd, *mode) != 0)
        m_error = errno;
}

BuiltFile::~BuiltFile()
{
    if (m_fd >= 0 && !m_placed)
        ::unlink(QFile::encodeName(m_path).constData());
    // Closed last: the lock keeps a sweep away until the file is gone or in place.
    if (m_fd >= 0)
        ::close(m_fd);
}

int BuiltFile::carryOwner(const struct stat& like)
{
    const std::optional<struct stat> now = status();
    if (!now)
        return errno;
    if (now->st_uid == like.st_uid && now->st_gid == like.st_gid)
        return 0;
    if (::fchown(m_fd, like.st_uid, like.st_gid) != 0)
        return errno;
    // A change of owner may take the set-id bits: the mode is set again.
    return ::fchmod(m_fd, like.st_mode & 07777) == 0 ? 0 : errno;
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

int placeFile(BuiltFile& built, const QString& target, bool replace)
{
    const QByteArray from = QFile::encodeName(built.m_path);
    const QByteArray to = QFile::encodeName(target);
    if (g_beforePlaceHook)
        g_beforePlaceHook(target);
    const int error = replace ? (::rename(from.constData(), to.constData()) == 0 ? 0 : errno)
                              : placeWhereNoFile(from, to);
    if (error != 0)
        return error;
    built.m_placed = true;
    return syncFolder(QFileInfo(target).absolutePath());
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

void setFolderSyncHook(std::function<void(const QString& folder)> hook)
{
    g_folderSyncHook = std::move(hook);
}

void setBeforePlaceHook(std::function<void(const QString& target)> hook)
{
    g_beforePlaceHook = std::move(hook);
}

void setBuildCreatedHook(std::function<void(const QString& path)> hook)
{
    g_buildCreatedHook = std::move(hook);
}

void setPlaceWithoutLinks(bool without)
{
    g_withoutLinks = without;
}
