#pragma once
// Com ports 1 to 24 and the serial devices behind them.
#include <QString>
#include <QStringList>

// Com ports 1 to 24; 25 in the port list is TCP/IP.
constexpr int kLastComPort = 24;
constexpr int kTcpIpPort = 25;

// Where an explicit device path per Com port is kept: text value "N" for ComN.
inline const QString kDevicesKey = QStringLiteral("SOFTWARE\\Borvenn\\SerialPort\\Devices");

// The serial devices the system lists, ordered by path.
QStringList systemSerialDevices();
// The device of ComN: the stored path when there is one, else the N-th listed device; empty
// when neither exists.
QString comDevice(int comPort);
// The device with the listed ones already known (one listing for all 24 entries).
QString comDevice(int comPort, const QStringList& listed);
