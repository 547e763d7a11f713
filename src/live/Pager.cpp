/*
 * Sends pages over the station link. Pager counts ticks and builds each automatic page from the
 * clock time, the race logs' pager messages and the weather status line. forcePage makes the next
 * tick send. portOpen and write are the only way out, so a null link sends nothing.
 */
#include "live/Pager.h"

#include "live/Globals.h"
#include "live/PluvexLink.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"

int LoadPagerFrequency()
{
    const QString stored =
        GetRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\", "PagerFrequency");
    const double value = IsNumeric(stored) ? Val(stored) : 75.0;
    // A number beyond 32 bits is as far out of range as 200.
    const std::optional<qint32> ticks = toInt32(value);
    // Out-of-range values fall back to 75; they are not clamped.
    if (!ticks || *ticks > 135 || *ticks < 0)
        return 75;
    return *ticks;
}

Pager::Pager(CirrodynState& state, PluvexLink* link)
    : portOpen([link] { return link && link->portOpen(); }), write([link](const QString& text) {
          if (link)
              link->write(text.toLatin1());
      }),
      m_state(state)
{
}

QString Pager::automaticPageText() const
{
    QString page = "f" + formatTime(clockTime(), "hh:mmam/pm");
    for (size_t slot = 0; slot < m_state.raceLogs.RaceLogs.size(); ++slot) {
        const RaceLogWindow* window = m_state.raceLogs.RaceLogs[slot];
        if (window && window->chkPagerPredictions() == 1)
            page += ' ' + window->sPagerMessage();
    }
    return page + ' ' + m_state.reading.sWeatherStatus;
}

void Pager::tick()
{
    ++m_tickCount;
    // With a frequency of 75 the count must reach 76, so a page goes out every 76th tick.
    if (m_tickCount <= iPagerFrequency)
        return;
    m_tickCount = 0;
    try {
        const QString page = automaticPageText();
        // The count was already reset, so a closed port simply skips this turn.
        if (portOpen())
            write(page + '\r');
    } catch (...) {
        // A race log that cannot be asked ends the tick without a page.
    }
}

void Pager::forcePage()
{
    // The next tick's increment then lands above the threshold.
    m_tickCount = iPagerFrequency + 1;
}

void Pager::customPage(const QString& text)
{
    try {
        if (portOpen())
            write("f " + text + '\r');
        else
            MsgBox("The serial port is not open", vbOKCancel + vbInformation, "Custom Message");
    } catch (...) {
    }
}
