#include "RelayRecord.h"

#include "shared/WeatherFields.h"

namespace nubilo {

bool ParseRelayRecord(WeatherData& udtWeather, const QByteArray& record)
{
    // Records are ASCII; Latin-1 maps every byte to one character, so nothing is lost or refused.
    return applyStationRecord(udtWeather, QString::fromLatin1(record));
}

std::array<RelayFieldText, 15> relayFieldTexts(const WeatherData& r)
{
    std::array<RelayFieldText, 15> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = {relayFields()[i]->boxName(), relayFields()[i]->text(r)};
    return texts;
}

} // namespace nubilo
