#pragma once
// The station record: " date time ABP Temp RH AA AH GR VP DP ADR DA PA WD WS WG AL" + CR,
// and the reading it fills. Cirrodyn and Nubilo both read records through here.
#include <QString>

// Tokens of a whole record: date, time and the fifteen values.
constexpr int kRecordTokens = 17;

struct WeatherData {
    QString sDate;
    QString sTime;
    float ABP = 0;
    float Temp = 0;
    float RH = 0;
    qint32 AA = 0;
    float AH = 0;
    qint32 GR = 0;
    float VP = 0;
    qint32 DP = 0;
    float ADR = 0;
    qint32 DA = 0;
    qint32 PA = 0;
    qint32 WD = 0;
    qint32 WS = 0;
    qint32 WG = 0;
    qint32 AL = 0;
    bool operator==(const WeatherData&) const = default;
};

// Applies the record's tokens to `reading` field by field; a token that is not taken leaves its
// field as it was. Returns false when a numeric token did not fit its field: tokenising stopped
// there, the fields before it keep their new values.
bool applyStationRecord(WeatherData& reading, const QString& record);
