#pragma once
// Nubilo's reading of one relayed record and the texts of its fifteen value fields.
#include "shared/StationRecord.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace nubilo {

// Parses one relayed record (its line end included) into udtWeather with the station record
// rules. False when a value did not fit its field: the fields before it keep their new values.
bool ParseRelayRecord(WeatherData& udtWeather, const QByteArray& record);

struct RelayFieldText {
    QString field; // object name of the value field, "txtABP" ...
    QString text;
};

// The fifteen value fields in the order they are written, each with its text: singles as general
// number text of up to seven significant digits, whole numbers as their digits.
std::array<RelayFieldText, 15> relayFieldTexts(const WeatherData& reading);

} // namespace nubilo
