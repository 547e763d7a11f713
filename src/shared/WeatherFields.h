#pragma once
// The fifteen weather fields of a reading in one table: what the parser, the status line, the
// weather panel, the daily log, the relay and Nubilo's window all read.
#include "shared/StationRecord.h"

#include <QString>
#include <array>

struct WeatherField {
    const char* name;         // box "txt" + name, label "lbl" + name: "ABP", "TEMP" ...
    const char* label;        // "ABP:", "TEMP:" ...
    const char* toolTip;      // the weather panel's tool tip
    const char* relayToolTip; // Nubilo's tool tip
    const char* statusTag; // tag in the status line and name of its log-column switch: "Temp" ...
    float WeatherData::*single = nullptr; // a single-precision field, or
    qint32 WeatherData::*whole = nullptr; // a whole-number field

    // Text rule: singles as general number text of up to seven significant digits, whole
    // numbers as their digits.
    QString text(const WeatherData& reading) const;
    QString boxName() const { return QStringLiteral("txt") + QLatin1String(name); }
};

constexpr int kWeatherFieldCount = 15;
// The widest text a station's value gives: a sign, a zero and the point before seven digits.
// The value boxes of both programs are made wide enough for it.
constexpr char kWidestValueText[] = "-0.8888888";

// In the order of the station record, which is also the order of the daily log line and the
// status line: ABP Temp RH AA AH GR VP DP ADR DA PA WD WS WG AL.
const std::array<WeatherField, kWeatherFieldCount>& weatherFields();

// Cirrodyn's weather panel, three to a row: ABP AA WD / TEMP RH AH / GR DA VP / PA ADR WS / WG AL
// DP.
const std::array<const WeatherField*, kWeatherFieldCount>& panelFields();

// The relay's order, in which Nubilo writes its fields: its five rows of three, read column by
// column (ABP TEMP RH AH GR / AA DA VP PA ADR / WD WS WG AL DP).
const std::array<const WeatherField*, kWeatherFieldCount>& relayFields();
