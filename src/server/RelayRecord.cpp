#include "RelayRecord.h"

#include "shell/TextRules.h"

namespace nubilo {

bool ParseRelayRecord(WeatherData& udtWeather, const QByteArray& record)
{
    // Records are ASCII; Latin-1 maps every byte to one character, so nothing is lost or refused.
    return applyStationRecord(udtWeather, QString::fromLatin1(record));
}

std::array<RelayFieldText, 15> relayFieldTexts(const WeatherData& r)
{
    return {{{"txtABP", numberText(r.ABP)},
             {"txtTEMP", numberText(r.Temp)},
             {"txtRH", numberText(r.RH)},
             {"txtAH", numberText(r.AH)},
             {"txtGR", numberText(int(r.GR))},
             {"txtAA", numberText(int(r.AA))},
             {"txtDA", numberText(int(r.DA))},
             {"txtVP", numberText(r.VP)},
             {"txtPA", numberText(int(r.PA))},
             {"txtADR", numberText(r.ADR)},
             {"txtWD", numberText(int(r.WD))},
             {"txtWS", numberText(int(r.WS))},
             {"txtWG", numberText(int(r.WG))},
             {"txtAL", numberText(int(r.AL))},
             {"txtDP", numberText(int(r.DP))}}};
}

} // namespace nubilo
