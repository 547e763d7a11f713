#pragma once
// The wind rose window: the sums of the wind speed per 12-degree sector drawn as a rose, the
// needle at the last reading's direction, "Head Wind" at the top and "Tail Wind" at the bottom.
#include "ChartPrint.h"
#include "WindRose.h"
#include "graphs/WeatherWindows.h"
#include "shared/ChildWindow.h"
#include "shared/PrintableWindow.h"

#include <QWidget>

class QLabel;
class QMdiArea;
class QMenu;

// The drawing surface `plot`: black, painted from the sums.
class RosePlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit RosePlotWidget(const WindRose& rose, QWidget* parent = nullptr);
    // The rose drawn into an image of the given size (print and PDF take this).
    QImage image(QSize size) const;
    static void draw(QPainter& painter, QSize size, const WindRose& rose,
                     const QPixmap* rings = nullptr);
    // Rings and diameters alone, the part that changes only with the size.
    static QPixmap rings(QSize size);

    // Asks for a repaint; many changes before the next paint cost one.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const WindRose& m_rose;
    bool m_pending = false;
    QPixmap m_rings;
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
