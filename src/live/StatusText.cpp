#include "live/StatusText.h"

#include "platform/Registry.h"
#include "shared/WeatherFields.h"

QString WeatherStatusLine(const WeatherData& r)
{
    // Read for every reading, so a change in the column chooser shows at once.
    const RegistryValues switches = GetRegistryValues("SOFTWARE\\Borvenn\\LogColumns\\");
    QString status;
    for (const WeatherField& field : weatherFields()) {
        const QString tag = QString::fromLatin1(field.statusTag);
        if (switches.value(tag) == "0")
            continue;
        status += tag + '=' + field.text(r) + ' ';
    }
    return status.trimmed();
}
