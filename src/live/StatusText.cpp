#include "live/StatusText.h"

#include "platform/Registry.h"
#include "shared/WeatherFields.h"

#include <array>

namespace {
// The log-column switches as the status line needs them: which tags show, looked up again only
// when the store changed, so that a change in the column chooser, here or in another program,
// shows with the next reading.
class StatusSwitches {
public:
    const std::array<bool, kWeatherFieldCount>& shown()
    {
        if (m_store.refresh() || !m_read) {
            const RegistryValues& values = m_store.values();
            for (int i = 0; i < kWeatherFieldCount; ++i)
                m_shown[i] = values.value(QLatin1String(weatherFields()[i].statusTag)) != "0";
            m_read = true;
        }
        return m_shown;
    }

private:
    RegistryKeyCache m_store{QStringLiteral("SOFTWARE\\Borvenn\\LogColumns\\")};
    std::array<bool, kWeatherFieldCount> m_shown{};
    bool m_read = false;
};
} // namespace

QString WeatherStatusLine(const WeatherData& r)
{
    thread_local StatusSwitches switches;
    const std::array<bool, kWeatherFieldCount>& shown = switches.shown();
    QString status;
    status.reserve(160);
    for (int i = 0; i < kWeatherFieldCount; ++i) {
        if (!shown[i])
            continue;
        const WeatherField& field = weatherFields()[i];
        if (!status.isEmpty())
            status += QLatin1Char(' ');
        status += QLatin1String(field.statusTag);
        status += QLatin1Char('=');
        status += field.text(r);
    }
    return status;
}
