#pragma once
// A small disk of its own (a tmpfs) that a test may fill, as a racer's disk fills. Mounting needs
// root: without it, or where mounts are refused, the disk is not there and the test skips. The
// mount goes when the disk does, also when the test failed, lazily so that a program still
// holding a file there cannot keep it.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testenv {

class SmallDisk {
public:
    // A disk of kib KiB, and with inodes, room for no more than that many files and folders.
    explicit SmallDisk(int kib, int inodes = 0)
    {
        if (::geteuid() != 0 || !m_mountPoint.isValid())
            return;
        QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (inodes > 0)
            options += ",nr_inodes=" + QByteArray::number(inodes);
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, options.constData())
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }
    QString filePath(const QString& name) const { return QDir(path()).filePath(name); }

    qint64 freeBytes() const
    {
        struct statvfs s = {};
        if (::statvfs(QFile::encodeName(path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

    // Fills the disk with a file of its own until no more than `left` bytes are free (whole
    // pages of the disk); false when that could not be done.
    bool fillLeaving(qint64 left)
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const QByteArray page(4096, 'f');
        bool done = true;
        while (freeBytes() > left) {
            const qint64 want = qMin<qint64>(page.size(), freeBytes() - left);
            if (::write(fd, page.constData(), size_t(want)) <= 0) {
                done = errno == ENOSPC;
                break;
            }
        }
        ::close(fd);
        return done && freeBytes() <= left;
    }

    // Takes every free file entry of the disk with empty files of its own; false when not.
    bool fillEntries()
    {
        for (int n = 0; n < 100000; ++n) {
            const int fd =
                ::open(QFile::encodeName(filePath(QStringLiteral("entry%1").arg(n))).constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                return errno == ENOSPC;
            ::close(fd);
        }
        return false;
    }

    // The disk mounted again for reading only, as a write-protected card is; false when not.
    bool makeReadOnly()
    {
        return m_mounted
               && ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs",
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
                      == 0;
    }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

} // namespace testenv
