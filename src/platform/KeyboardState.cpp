/*
 * Reports the Insert, Caps Lock and Num Lock states. Caps and Num are read from the LED brightness
 * files under /sys on each call, while Insert is a flag kept in this process. A reader installed
 * with setKeyboardLocksReader replaces both sources until it is cleared.
 */
#include "KeyboardState.h"

#include <QDir>
#include <QFile>

namespace {
bool g_insert = false;
std::function<KeyboardLocks()> g_reader;

// Any keyboard's light of that kind that is on: /sys/class/leds/input*::capslock/brightness.
bool lightOn(const char* suffix)
{
    const QDir leds(QStringLiteral("/sys/class/leds"));
    // The pattern matches LED names of any input device ending in "::" plus the suffix, so several
    // keyboards are checked together.
    const QStringList names = leds.entryList({QStringLiteral("*::") + QLatin1String(suffix)},
                                             QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        // A file that cannot be opened counts as off, and any brightness other than "0" counts as
        // on.
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed() != "0")
            return true;
    }
    return false;
}
} // namespace

KeyboardLocks keyboardLocks()
{
    // An installed reader answers alone, so the Insert flag is not consulted while it is set.
    if (g_reader)
        return g_reader();
    return {g_insert, lightOn("capslock"), lightOn("numlock")};
}

void toggleInsertMode()
{
    g_insert = !g_insert;
}

void setKeyboardLocksReader(std::function<KeyboardLocks()> reader)
{
    g_reader = std::move(reader);
}
