#pragma once
// Pages on the station's serial line: automatic every (iPagerFrequency + 1)-th tick of tmrSend,
// forced, or the user's own text.
#include <QString>
#include <functional>

// "PagerFrequency" under "SOFTWARE\Borvenn\Main\Defaults\": 75 when missing, not a number or
// outside 0..135; halves rounded to the even neighbour.
int LoadPagerFrequency();

struct CirrodynState;
class PluvexLink;

class Pager {
public:
    // Pages go out through link (none when it is null) and read the race logs and the status
    // text of state.
    explicit Pager(CirrodynState& state, PluvexLink* link = nullptr);

    int iPagerFrequency =
        75; // ticks between pages, set at the main window's load and by the configuration

    // Where pages go: the link given unless a test puts a double here.
    std::function<bool()> portOpen;
    std::function<void(const QString&)> write;

    // One tick of tmrSend; sends the automatic page when its turn has come.
    void tick();
    // The next tick sends a page.
    void forcePage();
    // "f " + text + CR when the port is open; otherwise the box "The serial port is not open".
    void customPage(const QString& text);

    int tickCount() const { return m_tickCount; }

    // "f", the time "hh:mmam/pm", " " + sPagerMessage of each race log with pager predictions
    // checked, " " + sWeatherStatus.
    QString automaticPageText() const;

private:
    CirrodynState& m_state;
    int m_tickCount = 0;
};
