/*
 * Loads, saves and applies the link settings kept under kSerialPortKey, whose values are named "0"
 * to "7". The six list indexes come first, in the order of kIndexSettings, followed by the server
 * host and port. The Port Settings choices reach CirrodynState through takePortChoices, and
 * applyPortChoices then opens the serial line and the relay from that state.
 */
#include "Properties.h"

#include "Globals.h"
#include "PluvexLink.h"
#include "Serial.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {
// Registry value name N holds the field at index N here, so this order must match the names "0" to
// "5".
qint16 CirrodynState::*const kIndexSettings[] = {
    &CirrodynState::iCommPort, &CirrodynState::iBaudRate, &CirrodynState::iParity,
    &CirrodynState::iDataBits, &CirrodynState::iStopBits, &CirrodynState::iFlowControl};
}

void LoadSerialSettings(CirrodynState& state)
{
    for (int name = 0; name <= 5; ++name) {
        const QString value = GetRegistryValue(kSerialPortKey, QString::number(name));
        // A missing value is created from the field's current value, except in the display-only
        // instance, which writes nothing here. The field keeps its value.
        if (value == kNoKeyValue) {
            if (!state.bDisplayMode)
                SetRegistryValue(kSerialPortKey, QString::number(name),
                                 QString::number((state.*kIndexSettings[name])));
            continue;
        }
        bool ok = false;
        const qint16 number = value.trimmed().toShort(&ok);
        // A value that is not a 16-bit number leaves the field as it was.
        if (ok)
            (state.*kIndexSettings[name]) = number;
    }
    const struct {
        QString name;
        QString* setting;
        QString fallback;
    } texts[] = {{"6", &state.sServerHost, "localhost"}, {"7", &state.sServerPort, "5555"}};
    for (const auto& text : texts) {
        const QString value = GetRegistryValue(kSerialPortKey, text.name);
        if (value == kNoKeyValue) {
            if (!state.bDisplayMode)
                SetRegistryValue(kSerialPortKey, text.name, text.fallback);
            *text.setting = text.fallback;
        } else {
            *text.setting = value.trimmed();
        }
    }
}

void SaveSerialSettings(const CirrodynState& state)
{
    for (int name = 0; name <= 5; ++name)
        SetRegistryValue(kSerialPortKey, QString::number(name),
                         QString::number((state.*kIndexSettings[name])));
    SetRegistryValue(kSerialPortKey, "6", state.sServerHost);
    SetRegistryValue(kSerialPortKey, "7", state.sServerPort);
}

void takePortChoices(CirrodynState& state, const PortChoices& choices)
{
    state.iCommPort = qint16(choices.comPort);
    state.iBaudRate = qint16(choices.baudRate);
    state.iParity = qint16(choices.parity);
    state.iDataBits = qint16(choices.dataBits);
    state.iStopBits = qint16(choices.stopBits);
    state.iFlowControl = qint16(choices.flowControl);
    // An empty host or port keeps the one already set.
    if (!choices.host.isEmpty())
        state.sServerHost = choices.host.trimmed();
    if (!choices.port.isEmpty())
        state.sServerPort = choices.port.trimmed();
}

bool applyPortChoices(PluvexLink& link, const QString& hostText, const QString& portText)
{
    CirrodynState& state = link.state();
    const bool serialOk = link.ApplySerialSettings();
    if (!serialOk) {
        link.showStatus(link.lastOpenFailure());
        MsgBox("Error applying settings", vbCritical, "Cirrodyn");
    }
    // A serial port chosen here starts framing afresh, as at start.
    if (state.iCommPort >= 1 && state.iCommPort <= kLastComPort)
        link.ResetReceiveState();

    state.sServerHost = hostText.trimmed();
    state.sServerPort = portText.trimmed();
    // The relay connects only when both texts are set and neither is "None"; a failed connect or a
    // missing text ends in disconnectRelay.
    if (!state.sServerHost.isEmpty() && !state.sServerPort.isEmpty() && state.sServerHost != "None"
        && state.sServerPort != "None") {
        if (!link.connectRelay(state.sServerHost, state.sServerPort))
            link.disconnectRelay();
    } else {
        link.disconnectRelay();
    }
    // Only the serial result is returned, so a relay that fails to connect does not make the call
    // fail.
    return serialOk;
}

QString comPortEntry(int index, const QString& device)
{
    if (index == 0)
        return "None";
    if (index == kTcpIpPort)
        return "TCP/IP";
    const QString name = "Com" + QString::number(index);
    // Example: index 3 with device "/dev/ttyUSB0" gives "Com3 (/dev/ttyUSB0)"; with no device it
    // gives just "Com3".
    return device.isEmpty() ? name : name + " (" + device + ")";
}
