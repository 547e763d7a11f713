#pragma once
// The number a socket error is said with: the system's own error number, as the racer's other
// programs and the system's manuals give it, not Qt's list index (whose refused connection is 0
// and reads as "no error").
#include <QAbstractSocket>

int socketErrorCode(QAbstractSocket::SocketError error);
