#pragma once
// The weather windows as the live fan-out and the weather log replay reach them. Each window
// implements its view and, as the last step of loading, hands it to the state's set... call
// (WeatherViews below), which sets the view and its open flag together; on unload it hands
// nullptr.
#include <QString>

// A trend window: one graph with one or two named plots. x is the time of day as a fraction
// of a day.
class TrendView {
public:
    virtual ~TrendView() = default;
    virtual void setCaption(const QString& caption) = 0;
    // Appends (x, y) to the plot of that name ("WS", "ABP", "RH", "TEMP", ...).
    virtual void chart(const QString& plot, double x, double y) = 0;
    // Removes every point of every plot.
    virtual void clearGraph() = 0;
    // A run marker: caption text at (x, y) in the axes of the plot of that name.
    virtual void addAnnotation(const QString& plot, const QString& caption, double x, double y)
    {
        Q_UNUSED(plot)
        Q_UNUSED(caption)
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
    // Removes every run marker.
    virtual void removeAnnotations() {}
};

// The wind rose frmRosePlot.
class RosePlotView {
public:
    virtual ~RosePlotView() = default;
    virtual void setCaption(const QString& caption) = 0;
    // Adds speed to the sector of direction; direction is turned into the plot angle in place.
    virtual void setValue(float& speed, qint16& direction) = 0;
    virtual void clearValues() = 0;
};

// The wind direction dial frmWindDirection.
class WindDirectionView {
public:
    virtual ~WindDirectionView() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setDialCaption(const QString& text) = 0; // the dial's own caption
    virtual void setDialValue(int value) = 0;             // 2..17, 17 for north
};

// The large weather panel frmWeather.
class WeatherPanelView {
public:
    virtual ~WeatherPanelView() = default;
    virtual void setCaption(const QString& caption) = 0;
    // box is the text box name: "txtABP", "txtAA", ... "txtDP".
    virtual void setBoxText(const QString& box, const QString& text) = 0;
};

// The trend windows, each with one TrendView.
enum class Trend { WindSpeed, VP, AADA, ABP, RH, GR, CF, ADR };

// The weather windows' views and open flags: a named part of the owned state. Nothing touches a
// view whose flag is clear; a window sets both with one call as it loads and clears them as it
// unloads.
struct WeatherViews {
    RosePlotView* rosePlot = nullptr;           // frmRosePlot,       bRosePlotOpen
    WindDirectionView* windDirection = nullptr; // frmWindDirection,  bWindDirectionOpen
    TrendView* windSpeed = nullptr;             // frmWindSpeed,      bWindSpeedOpen
    WeatherPanelView* weather = nullptr;        // frmWeather,        bWeatherOpen
    TrendView* vp = nullptr;                    // frmVP,             bVPOpen
    TrendView* aada = nullptr;                  // frmAADA,           bAADAOpen
    TrendView* abp = nullptr;                   // frmABP,            bABPOpen
    TrendView* rh = nullptr;                    // frmRH,             bRHOpen
    TrendView* gr = nullptr;                    // frmGR,             bGROpen
    TrendView* cf = nullptr;                    // frmCF,             bCFOpen
    TrendView* adr = nullptr;                   // frmADR,            bADROpen

    bool bWeatherOpen = false, bRosePlotOpen = false, bWindDirectionOpen = false,
         bWindSpeedOpen = false, bABPOpen = false, bRHOpen = false, bGROpen = false,
         bCFOpen = false, bADROpen = false, bVPOpen = false, bAADAOpen = false;

    // A weather window's view and its open flag in one call; nullptr clears both.
    void setWeatherPanel(WeatherPanelView* view);
    void setRosePlot(RosePlotView* view);
    void setWindDirection(WindDirectionView* view);
    void setTrend(Trend trend, TrendView* view);
    // The view of an open trend window, else nullptr.
    TrendView* trend(Trend trend) const;
};
