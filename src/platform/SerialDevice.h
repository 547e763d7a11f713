#pragma once
// Linux detail of serial devices that Qt does not cover.
#include <QString>

// True when path names a character device (a file or a folder is no serial device).
bool isCharacterDevice(const QString& path);
// True when this user may read and write path.
bool mayReadWrite(const QString& path);
// Turns on Xon / Xoff beside the hardware handshaking Qt set up on the open device fd.
void addSoftwareHandshake(int fd);
