#include "Properties.h"

#include "Globals.h"
#include "PluvexLink.h"
#include "Serial.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {
qint16* indexSetting(int name)
{
    static qint16* const settings[] = {&iCommPort, &iBaudRate, &iParity,
                                       &iDataBits, &iStopBits, &iFlowControl};
    return settings[name];
}
}

void LoadSerialSettings()
{
    for (int name = 0; name <= 5; ++name) {
        const QString value = GetRegistryValue(kSerialPortKey, QString::number(name));
        if (value == kNoKeyValue) {
            SetRegistryValue(kSerialPortKey, QString::number(name), QString::number(*indexSetting(name)));
            continue;
        }
        bool ok = false;
        const qint16 number = value.trimmed().toShort(&ok);
        if (ok)
            *indexSetting(name) = number;
    }
    const struct { QString name; QString* setting; QString fallback; } texts[] = {
        {"6", &sServerHost, "localhost"}, {"7", &sServerPort, "5555"}};
    for (const auto& text : texts) {
        const QString value = GetRegistryValue(kSerialPortKey, text.name);
        if (value == kNoKeyValue) {
            SetRegistryValue(kSerialPortKey, text.name, text.fallback);
            *text.setting = text.fallback;
        } else {
            *text.setting = value.trimmed();
        }
    }
}

void SaveSerialSettings()
{
    for (int name = 0; name <= 5; ++name)
        SetRegistryValue(kSerialPortKey, QString::number(name), QString::number(*indexSetting(name)));
    SetRegistryValue(kSerialPortKey, "6", sServerHost);
    SetRegistryValue(kSerialPortKey, "7", sServerPort);
}

void takePortChoices(const PortChoices& choices)
{
    iCommPort = qint16(choices.comPort);
    iBaudRate = qint16(choices.baudRate);
    iParity = qint16(choices.parity);
    iDataBits = qint16(choices.dataBits);
    iStopBits = qint16(choices.stopBits);
    iFlowControl = qint16(choices.flowControl);
    if (!choices.host.isEmpty())
        sServerHost = choices.host.trimmed();
    if (!choices.port.isEmpty())
        sServerPort = choices.port.trimmed();
}

bool applyPortChoices(PluvexLink& link, const QString& hostText, const QString& portText)
{
    const bool serialOk = link.ApplySerialSettings();
    if (!serialOk) {
        link.showStatus(link.lastOpenFailure());
        MsgBox("Error applying settings", vbCritical, "Cirrodyn");
    }
    // A serial port chosen here starts framing afresh, as at start.
    if (iCommPort >= 1 && iCommPort <= kLastComPort)
        link.ResetReceiveState();

    sServerHost = hostText.trimmed();
    sServerPort = portText.trimmed();
    if (!sServerHost.isEmpty() && !sServerPort.isEmpty() && sServerHost != "None"
        && sServerPort != "None") {
        if (!link.connectRelay(sServerHost, sServerPort))
            link.disconnectRelay();
    } else {
        link.disconnectRelay();
    }
    return serialOk;
}

QString comPortEntry(int index, const QString& device)
{
    if (index == 0)
        return "None";
    if (index == kTcpIpPort)
        return "TCP/IP";
    const QString name = "Com" + QString::number(index);
    return device.isEmpty() ? name : name + " (" + device + ")";
}
