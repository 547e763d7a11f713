#pragma once
// The link settings in the settings store, and what the Port Settings dialog does with the
// user's choices. The dialog itself (frmProperties) only shows the lists and calls these.
#include <QString>

class PluvexLink;
struct CirrodynState;

// The eight link values "0" to "7" live here.
inline const QString kSerialPortKey = QStringLiteral("SOFTWARE\\Borvenn\\SerialPort");

// Reads the eight values into the link settings; a missing one takes its default (for the line,
// the station's own: 9600 8N1, no flow control) and is written, except in the display-only
// instance, which leaves the stored link settings to the normal one.
void LoadSerialSettings(CirrodynState& state);
// Writes the eight values as they stand.
void SaveSerialSettings(const CirrodynState& state);

// The choices of the dialog, as list indexes and box texts.
struct PortChoices {
    int comPort = 0;
    int baudRate = 0;
    int parity = 0;
    int dataBits = 0;
    int stopBits = 0;
    int flowControl = 0;
    QString host;
    QString port;
};

// The choices go into the link settings; an empty host or port box leaves its setting.
void takePortChoices(CirrodynState& state, const PortChoices& choices);
// Reconfigures the serial port and the relay client from the link settings and the host and
// port boxes. When the serial port refuses its settings, "Error applying settings" is shown with
// the reason and what to do, before the relay client is dealt with, and the result is false.
bool applyPortChoices(PluvexLink& link, const QString& hostText, const QString& portText);

// The text of the n-th entry of the Com port list: "None", "Com1 (/dev/ttyS0)" or "Com5" when
// no device is known, "TCP/IP".
QString comPortEntry(int index, const QString& device);
