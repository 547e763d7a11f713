/*
 * Maps a Com port number to a serial device path. A path stored for that port wins; otherwise the
 * port number indexes the system's listing, sorted by path.
 */
#include "ComPorts.h"

#include "Registry.h"

#include <QSerialPortInfo>

QStringList systemSerialDevices()
{
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    devices.sort();
    return devices;
}

QString comDevice(int comPort, const QStringList& listed)
{
    if (comPort < 1 || comPort > kLastComPort)
        return {};
    QString stored = GetRegistryValue(kDevicesKey, QString::number(comPort)).trimmed();
    if (stored != kNoKeyValue && !stored.isEmpty())
        return stored;
    // Com3 takes listed[2], the third device in path order; with only two devices listed it is
    // empty. A kNoKeyValue or empty stored text falls through to here.
    return comPort <= listed.size() ? listed[comPort - 1] : QString();
}

QString comDevice(int comPort)
{
    return comDevice(comPort, systemSerialDevices());
}
