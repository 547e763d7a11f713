#pragma once
// The large weather panel: fifteen values of the last reading, the status text as its caption.
#include "graphs/WeatherWindows.h"
#include "shared/ChildWindow.h"

#include <QWidget>
#include <map>

class QLineEdit;
class QMdiArea;
struct CirrodynState;

class frmWeather : public QWidget, public WeatherPanelView {
    Q_OBJECT
public:
    explicit frmWeather(CirrodynState& state, QWidget* parent = nullptr);
    ~frmWeather() override;

    void setCaption(const QString& caption) override;
    void setBoxText(const QString& box, const QString& text) override;
    QSize sizeHint() const override;

    // A text box by its name ("txtABP" ...), for the window's own users and tests.
    QLineEdit* box(const QString& name) const;

    // Load: placement from "SOFTWARE\Borvenn\Weather\ScreenSettings", then the panel becomes
    // the state's weather view (bWeatherOpen set).
    void load();
    // Unload: the view and bWeatherOpen are cleared, the placement stored.
    void unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CirrodynState& m_state;
    QWidget* m_sheet; // the labels and boxes, at their own size
    std::map<QString, QLineEdit*> m_boxes;
    ChildWindowLoad m_load;
};

// Loads the panel when it is not loaded, shows it and brings it to the front. Returns the panel.
QWidget* openWeatherPanel(CirrodynState& state, QMdiArea* area);
// The loaded panel, or nullptr.
frmWeather* weatherPanel(const CirrodynState& state);
