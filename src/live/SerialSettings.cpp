/*
 * Holds the fixed lists of the Port Settings dialog as function-local statics, built once on first
 * call and shared by every caller. Link settings are indexes into these lists. stationLine finds
 * the station line's indexes by looking up their texts, and CommSettings turns four indexes back
 * into a settings text.
 */
#include "live/SerialSettings.h"

const QStringList& baudRateTexts()
{
    static const QStringList texts{"110", "300", "600", "1200", "2400", "9600", "14400", "19200"};
    return texts;
}

const QStringList& parityLetters()
{
    static const QStringList texts{"N", "O", "E", "M", "S"};
    return texts;
}

const QStringList& parityTexts()
{
    static const QStringList texts{"None", "Odd", "Even", "Mark", "Space"};
    return texts;
}

const QStringList& dataBitsTexts()
{
    static const QStringList texts{"4", "5", "6", "7", "8"};
    return texts;
}

const QStringList& stopBitsTexts()
{
    static const QStringList texts{"1", "2"};
    return texts;
}

const QStringList& flowControlTexts()
{
    static const QStringList texts{"None", "Xon / Xoff", "RTS", "RTS / Xon / Xoff"};
    return texts;
}

StationLine stationLine()
{
    // Looking each entry up by its text keeps the indexes right if a list is reordered; a text
    // missing from its list would yield -1.
    return {int(baudRateTexts().indexOf("9600")), int(parityTexts().indexOf("None")),
            int(dataBitsTexts().indexOf("8")), int(stopBitsTexts().indexOf("1")),
            int(flowControlTexts().indexOf("None"))};
}

QString CommSettings(int baudRate, int parity, int dataBits, int stopBits)
{
    const auto part = [](const QStringList& list, int index) {
        // Each part is bounds-checked on its own: CommSettings(5, 0, 4, 9) gives "9600,N,8," with
        // the stop-bits part left empty.
        return index >= 0 && index < list.size() ? list[index] : QString();
    };
    return part(baudRateTexts(), baudRate) + "," + part(parityLetters(), parity) + ","
           + part(dataBitsTexts(), dataBits) + "," + part(stopBitsTexts(), stopBits);
}
