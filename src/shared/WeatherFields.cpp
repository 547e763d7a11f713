/*
 * Holds the fifteen weather fields in station-record order, each with its names, tool tips and a
 * member pointer to its value in WeatherData, and derives the panel and relay orders from that
 * table by name. A field's text goes through a per-thread cache kept for each table entry, so
 * repeated asks for the same value reuse one string.
 */
#include "shared/WeatherFields.h"

#include "shared/NumberText.h"

#include <bit>
#include <cstring>

namespace {
using W = WeatherData;

// Each entry sets exactly one of the two member pointers, which is what text, the record parser
// and the log reader branch on.
const std::array<WeatherField, kWeatherFieldCount> kFields{{
    {"ABP", "ABP:", "Absolute Barometric Pressure", "Absolute Barometric Pressure", "ABP", &W::ABP,
     nullptr},
    {"TEMP", "TEMP:", "Temperature in Degrees Fahrenheit", "Temperature", "Temp", &W::Temp,
     nullptr},
    {"RH", "RH:", "Relative Humidity", "Relative Humidity", "RH", &W::RH, nullptr},
    {"AA", "AA:", "Adjusted Altitude", "Adjusted Altitude", "AA", nullptr, &W::AA},
    {"AH", "AH:", "Absolute Humidity", "Absolute Humidity", "AH", &W::AH, nullptr},
    {"GR", "GR:", "Grains per lb", "Grains per lb", "GR", nullptr, &W::GR},
    {"VP", "VP:", "Vapor Pressure", "Vapor Pressure", "VP", &W::VP, nullptr},
    {"DP", "DP:", "Dew Point", "Dew Point", "DP", nullptr, &W::DP},
    {"ADR", "ADR:", "Air Density Ratio", "Air Density Ratio", "ADR", &W::ADR, nullptr},
    {"DA", "DA:", "Density Altitude", "Density Altitude", "DA", nullptr, &W::DA},
    {"PA", "PA:", "Pressure Altitude", "Pressure Altitude", "PA", nullptr, &W::PA},
    {"WD", "WD:", "Wind Direction", "Wind Direction", "WD", nullptr, &W::WD},
    {"WS", "WS:", "Wind Speed", "Wind Speed", "WS", nullptr, &W::WS},
    {"WG", "WG:", "Wind Gust", "Wind Gust", "WG", nullptr, &W::WG},
    {"AL", "AL:", "Ambient Light", "Ambient Light", "AL", nullptr, &W::AL},
}};

std::array<const WeatherField*, kWeatherFieldCount>
byNames(const std::array<const char*, kWeatherFieldCount>& names)
{
    // Value-initialised, so a name missing from the table would stay a null pointer; each name is
    // compared with every entry.
    std::array<const WeatherField*, kWeatherFieldCount> order{};
    for (size_t i = 0; i < names.size(); ++i)
        for (const WeatherField& field : kFields)
            if (std::strcmp(field.name, names[i]) == 0)
                order[i] = &field;
    return order;
}
} // namespace

QString WeatherField::text(const WeatherData& reading) const
{
    const auto make = [&] {
        return single ? numberText(reading.*single) : numberText(int(reading.*whole));
    };
    // The status line, the weather panel and the daily log each ask for the texts of the same
    // reading: the last text of each field of the table is kept with the value it was made from.
    const size_t index = (quintptr(this) - quintptr(kFields.data())) / sizeof(WeatherField);
    if (quintptr(this) < quintptr(kFields.data()) || index >= kFields.size())
        return make();
    struct Made {
        bool valid = false;
        quint32 bits = 0;
        QString text;
    };
    thread_local std::array<Made, kWeatherFieldCount> made;
    // The cache compares bits, not values: for a single the float's bit pattern, so 0 and -0 are
    // kept apart; a whole number is taken as its 32 bits.
    const quint32 bits = single ? std::bit_cast<quint32>(reading.*single) : quint32(reading.*whole);
    Made& last = made[index];
    if (!last.valid || last.bits != bits)
        last = {true, bits, make()};
    return last.text;
}

const std::array<WeatherField, kWeatherFieldCount>& weatherFields()
{
    return kFields;
}

const std::array<const WeatherField*, kWeatherFieldCount>& panelFields()
{
    // Built once, on the first call, from names looked up in the table.
    static const auto order = byNames({"ABP", "AA", "WD", "TEMP", "RH", "AH", "GR", "DA", "VP",
                                       "PA", "ADR", "WS", "WG", "AL", "DP"});
    return order;
}

const std::array<const WeatherField*, kWeatherFieldCount>& relayFields()
{
    static const auto order = byNames({"ABP", "TEMP", "RH", "AH", "GR", "AA", "DA", "VP", "PA",
                                       "ADR", "WD", "WS", "WG", "AL", "DP"});
    return order;
}
