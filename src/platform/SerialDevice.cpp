/*
 * Checks a serial device path with POSIX calls and adds Xon / Xoff flags to an open descriptor's
 * terminal settings.
 */
#include "SerialDevice.h"

#include <QFile>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

bool isCharacterDevice(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool mayReadWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

void addSoftwareHandshake(int fd)
{
    termios tio{};
    // Unreadable settings leave the line as it is.
    if (::tcgetattr(fd, &tio) == 0) {
        tio.c_iflag |= IXON | IXOFF;
        ::tcsetattr(fd, TCSANOW, &tio);
    }
}
