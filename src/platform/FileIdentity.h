#pragma once
#include <QString>

// Whether two paths reach one file. A file is known by its device and inode, so another
// relative path, a symbolic link or a hard link to it is the same file. Where no file is there
// yet (a name chosen for a first save), the cleaned absolute paths are compared instead.
bool sameFile(const QString& a, const QString& b);
