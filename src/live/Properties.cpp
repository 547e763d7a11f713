/*
 * Keeps the link settings in the settings store and carries the Port Settings dialog's choices
 * into them and onto the live link. LoadSerialSettings reads the values "0" to "7" under
 * kSerialPortKey into state.link, and SaveSerialSettings writes them back. takePortChoices copies
 * the dialog's list indexes and texts into state.link, and applyPortChoices then reopens the
 * serial port and connects or drops the relay client from them. The six numeric values reach their
 * qint16 fields through one shared member-pointer table, so each value's stored name is its
 * position in that table.
 */
#include "live/Properties.h"

#include "live/Globals.h"
#include "live/PluvexLink.h"
#include "live/Serial.h"
#include "live/StatusText.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <optional>

namespace {
// Order is load-bearing: entry i is stored under the value name "i", and lineDefaults in
// LoadSerialSettings follows the same order, so swapping two entries swaps which stored number
// lands in which field.
qint16 LinkSettings::*const kIndexSettings[] = {
    &LinkSettings::iCommPort, &LinkSettings::iBaudRate, &LinkSettings::iParity,
    &LinkSettings::iDataBits, &LinkSettings::iStopBits, &LinkSettings::iFlowControl};
}

void LoadSerialSettings(CirrodynState& state)
{
    // A missing line setting starts as the station's own line: the lists' first entries
    // (110 bit/s, 4 data bits) open no Linux port. The port stays as it is, for the racer to
    // choose.
    const StationLine line = stationLine();
    // nullopt at position 0 leaves iCommPort as it already is when its value is missing; the other
    // five take the station line's list indexes, e.g. baud rate index 5, the position of "9600" in
    // baudRateTexts.
    const std::optional<int> lineDefaults[] = {std::nullopt,  line.baudRate, line.parity,
                                               line.dataBits, line.stopBits, line.flowControl};
    for (int name = 0; name <= 5; ++name) {
        const QString value = GetRegistryValue(kSerialPortKey, QString::number(name));
        // A missing value gets its default and is then written back, so the next start finds it
        // stored.
        if (value == kNoKeyValue) {
            if (lineDefaults[name])
                (state.link.*kIndexSettings[name]) = qint16(*lineDefaults[name]);
            // What gets written is the field as it now stands, so a missing port value stores
            // whatever iCommPort held before.
            if (!state.switches.bDisplayMode)
                SetRegistryValue(kSerialPortKey, QString::number(name),
                                 QString::number((state.link.*kIndexSettings[name])));
            continue;
        }
        bool ok = false;
        // A stored text that is not a 16-bit number, such as "abc" or "40000", leaves the field
        // unchanged and is not rewritten; no range check against the lists happens here.
        const qint16 number = value.trimmed().toShort(&ok);
        if (ok)
            (state.link.*kIndexSettings[name]) = number;
    }
    // Values "6" and "7" are kept as texts: a missing one takes its fallback (written unless in
    // display mode), and a stored one is trimmed.
    const struct {
        QString name;
        QString* setting;
        QString fallback;
    } texts[] = {// No relay until the racer names one: a first OK with the station's port must not
                 // try a Nubilo that is not there.
                 {"6", &state.link.sServerHost, "None"},
                 {"7", &state.link.sServerPort, "5555"}};
    for (const auto& text : texts) {
        const QString value = GetRegistryValue(kSerialPortKey, text.name);
        if (value == kNoKeyValue) {
            if (!state.switches.bDisplayMode)
                SetRegistryValue(kSerialPortKey, text.name, text.fallback);
            *text.setting = text.fallback;
        } else {
            *text.setting = value.trimmed();
        }
    }
}

// Writes all eight values unconditionally; the display-mode switch that guards LoadSerialSettings
// is not consulted here.
void SaveSerialSettings(const CirrodynState& state)
{
    for (int name = 0; name <= 5; ++name)
        SetRegistryValue(kSerialPortKey, QString::number(name),
                         QString::number((state.link.*kIndexSettings[name])));
    SetRegistryValue(kSerialPortKey, "6", state.link.sServerHost);
    SetRegistryValue(kSerialPortKey, "7", state.link.sServerPort);
}

void takePortChoices(CirrodynState& state, const PortChoices& choices)
{
    state.link.iCommPort = qint16(choices.comPort);
    state.link.iBaudRate = qint16(choices.baudRate);
    state.link.iParity = qint16(choices.parity);
    state.link.iDataBits = qint16(choices.dataBits);
    state.link.iStopBits = qint16(choices.stopBits);
    state.link.iFlowControl = qint16(choices.flowControl);
    // A non-empty box is trimmed before it is stored, so a box holding only spaces stores an empty
    // text.
    if (!choices.host.isEmpty())
        state.link.sServerHost = choices.host.trimmed();
    if (!choices.port.isEmpty())
        state.link.sServerPort = choices.port.trimmed();
}

// The serial port is handled first and the relay client afterwards, whatever the serial result;
// the return value reflects the serial port alone.
bool applyPortChoices(PluvexLink& link, const QString& hostText, const QString& portText)
{
    CirrodynState& state = link.state();
    const bool serialOk = link.ApplySerialSettings();
    if (!serialOk) {
        link.showStatus(link.lastOpenFailure());
        // The message reads: the failure text with a full stop, then the advice as its own
        // paragraph when there is any.
        QString prompt = "Error applying settings\n\n" + link.lastOpenFailure() + '.';
        if (!link.lastOpenAdvice().isEmpty())
            prompt += "\n\n" + link.lastOpenAdvice();
        MsgBox(prompt, vbCritical, "Cirrodyn");
    } else {
        // The error of an earlier Apply no longer holds.
        link.showStatus(kWaitingStatus);
    }
    // A serial port chosen here starts framing afresh, as at start.
    if (state.link.iCommPort >= 1 && state.link.iCommPort <= kLastComPort)
        link.ResetReceiveState();

    // These texts overwrite what takePortChoices stored, so here an empty box does empty the
    // setting.
    state.link.sServerHost = hostText.trimmed();
    state.link.sServerPort = portText.trimmed();
    // The relay is reached only when both texts are non-empty and neither is "None"; host
    // "localhost" with port "None" disconnects.
    if (!state.link.sServerHost.isEmpty() && !state.link.sServerPort.isEmpty()
        && state.link.sServerHost != "None" && state.link.sServerPort != "None") {
        // A failed connect is followed by an explicit disconnect, so no half-open client is left.
        if (!link.connectRelay(state.link.sServerHost, state.link.sServerPort))
            link.disconnectRelay();
    } else {
        link.disconnectRelay();
    }
    return serialOk;
}

// Index 0 and kTcpIpPort give fixed texts; any other index gives "Com" plus the number, with the
// device in parentheses when known, e.g. 3 with "/dev/ttyS2" gives "Com3 (/dev/ttyS2)".
QString comPortEntry(int index, const QString& device)
{
    if (index == 0)
        return "None";
    if (index == kTcpIpPort)
        return "TCP/IP";
    const QString name = "Com" + QString::number(index);
    return device.isEmpty() ? name : name + " (" + device + ")";
}
