/*
 * Builds a reading's status line. Each value is turned into general number text and paired with
 * its short name, then kept unless its column switch reads "0". The kept pairs are joined by
 * blanks.
 */
#include "StatusText.h"

#include "TextRules.h"
#include "platform/Registry.h"

QString WeatherStatusLine(const WeatherData& r)
{
    const std::pair<const char*, QString> values[] = {
        {"ABP", numberText(r.ABP)}, {"Temp", numberText(r.Temp)}, {"RH", numberText(r.RH)},
        {"AA", numberText(r.AA)},   {"AH", numberText(r.AH)},     {"GR", numberText(r.GR)},
        {"VP", numberText(r.VP)},   {"DP", numberText(r.DP)},     {"ADR", numberText(r.ADR)},
        {"DA", numberText(r.DA)},   {"PA", numberText(r.PA)},     {"WD", numberText(r.WD)},
        {"WS", numberText(r.WS)},   {"WG", numberText(r.WG)},     {"AL", numberText(r.AL)},
    };
    // Read for every reading, so a change in the column chooser shows at once.
    const RegistryValues switches = GetRegistryValues("SOFTWARE\\Borvenn\\LogColumns\\");
    QString status;
    for (const auto& [name, text] : values) {
        if (switches.value(name) == "0")
            continue;
        status += QString::fromLatin1(name) + '=' + text + ' ';
    }
    // trimmed drops the blank left after the last pair. With every column switched off, the result
    // is empty.
    return status.trimmed();
}
