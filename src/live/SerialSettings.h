#pragma once
// The lists of the Port Settings dialog and the settings text made of them.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The lists of the Port Settings dialog; the link settings are indexes into them.
const QStringList& baudRateTexts();    // "110" ... "19200"
const QStringList& parityLetters();    // "N", "O", "E", "M", "S"
const QStringList& parityTexts();      // "None", "Odd", "Even", "Mark", "Space"
const QStringList& dataBitsTexts();    // "4" ... "8"
const QStringList& stopBitsTexts();    // "1", "2"
const QStringList& flowControlTexts(); // "None", "Xon / Xoff", "RTS", "RTS / Xon / Xoff"

// The station's own line, 9600 bit/s, no parity, 8 data bits, 1 stop bit, no flow control, as
// indexes into the lists above: what Restore Defaults chooses and what a first start stores.
struct StationLine {
    int baudRate, parity, dataBits, stopBits, flowControl;
};
StationLine stationLine();

// Speed, parity letter, data bits, stop bits joined by ","; an index outside its list gives an
// empty part and the commas stay ("1200,E,7,2").
QString CommSettings(int baudRate, int parity, int dataBits, int stopBits);

// "l" + CR, written to the station at every tick of tmrMain.
inline const QByteArray kPollCommand = QByteArrayLiteral("l\r");
