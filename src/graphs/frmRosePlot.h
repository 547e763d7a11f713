#pragma once
// The wind rose window: the sums of the wind speed per 12-degree sector drawn as a rose, the
// needle at the last reading's direction, "Head Wind" at the top and "Tail Wind" at the bottom.
#include "ChartPrint.h"
#include "RosePicture.h"
#include "WindRose.h"
#include "graphs/WeatherWindows.h"
#include "shared/ChildWindow.h"
#include "shared/PrintableWindow.h"

#include <QWidget>

class QLabel;
class QMdiArea;
class QMenu;

// The drawing surface `plot`: black, painted from the kept picture of the rose.
class RosePlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit RosePlotWidget(const WindRose& rose, QWidget* parent = nullptr);
    // The rose drawn whole into an image of the given size (print and PDF take this).
    QImage image(QSize size) const { return RosePicture::whole(m_rose, size); }

    // The rose changed: the picture follows once the program is idle, so that many changes
    // before then (a replay) cost one, and only what changed is painted again. With no room to
    // show it (tiled to its title bar, hidden), the picture follows at its next paint.
    void changed();
    // Times the picture was brought up to the rose (tests).
    int drawCount() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    const WindRose& m_rose;
    RosePicture m_picture;
    int m_needle = 0; // the angle the needle is painted at
    bool m_pending = false;
    bool m_behind = false; // changes the picture has not taken in while it had no room
    int m_drawn = 0;
};

class frmRosePlot : public QWidget, public RosePlotView, public PrintableWindow {
    Q_OBJECT
public:
    explicit frmRosePlot(WeatherViews& views, QWidget* parent = nullptr);
    ~frmRosePlot() override;

    static frmRosePlot* open(WeatherViews& views, QMdiArea* area);
    static frmRosePlot* instance();

    void setCaption(const QString& caption) override;
    // A reading whose speed is no finite number, or that would take a sum out of range, is not
    // added; the window stays open.
    void setValue(float& speed, qint16& direction) override;
    void clearValues() override;
    float getValue(qint16& direction) const { return m_rose.getValue(direction); }
    // Print and PDF Export, of the popup menu and of the main window.
    void PrintDocument() override;
    void SaveAsPDF() override;

    void load();
    void unload();

    const WindRose& rose() const { return m_rose; }
    RosePlotWidget* plot() const { return m_plot; }
    QMenu* options() const { return m_options; }
    ChartPicture picture() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    WeatherViews& m_views;
    WindRose m_rose;
    RosePlotWidget* m_plot;
    QLabel* lblHeadWind;
    QLabel* lblTailWind;
    QMenu* m_options;
    ChildWindowLoad m_load;
};
