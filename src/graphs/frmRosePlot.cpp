/*
 * Keeps a WindRose of readings and draws it through a RosePlotWidget that repaints only what
 * changed. setValue and clearValues change the rose and call changed(), which queues at most one
 * refresh at a time. refresh merges the area the kept RosePicture reports as changed with the old
 * and new needle areas, then asks Qt to repaint just that region; a widget with no visible region
 * is marked behind instead, and its next paint redraws the picture whole. The window registers
 * itself with WeatherViews when it loads, and clears that registration on unload, close or
 * destruction, but only while it is still the registered rose.
 */
#include "frmRosePlot.h"

#include "shared/ChildWindow.h"
#include "shared/PlacementKeys.h"
#include "shared/TextRules.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {
const QString kScreenSettings = screenSettingsKey(QStringLiteral("frmRosePlot"));

// Clicks pass through the label to the widgets beneath it.
QLabel* windLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: rgb(255, 255, 0); background: black;");
    label->setFixedHeight(twipsToPixels(255));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

RosePlotWidget::RosePlotWidget(const WindRose& rose, QWidget* parent)
    : QWidget(parent), m_rose(rose)
{
    setObjectName("plot");
    // paintEvent copies the picture over every area it is asked to paint, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RosePlotWidget::changed()
{
    // Many calls before the event loop runs cost one refresh; refresh clears the flag first, so a
    // change made after that point queues another.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &RosePlotWidget::refresh, Qt::QueuedConnection);
}

void RosePlotWidget::refresh()
{
    m_pending = false;
    // Hidden or tiled to its title bar: only note it, because paintEvent takes in everything
    // before the next paint with room.
    if (visibleRegion().isEmpty()) {
        m_behind = true;
        return;
    }
    ++m_drawn;
    // takeIn brings the picture up to the rose and returns the area it changed.
    QRegion dirty = m_picture.takeIn(m_rose, size());
    // A moved needle repaints its old area, to erase it, and its new one.
    if (m_needle != m_rose.lastAngle()) {
        dirty += RosePicture::needleArea(size(), m_needle);
        m_needle = m_rose.lastAngle();
        dirty += RosePicture::needleArea(size(), m_needle);
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void RosePlotWidget::resizeEvent(QResizeEvent*)
{
    update();
}

void RosePlotWidget::paintEvent(QPaintEvent* event)
{
    // Another size draws the picture whole, and with it every change so far; changes missed
    // while it had no room are taken in before the first paint with room.
    if (m_behind || m_picture.image().size() != size()) {
        ++m_drawn;
        m_picture.takeIn(m_rose, size());
        m_needle = m_rose.lastAngle();
        m_behind = false;
    }
    QPainter p(this);
    // Only the exposed rectangles are copied from the kept image.
    for (const QRect& area : event->region())
        p.drawImage(area, m_picture.image(), area);
    // The needle is not in the image: it is drawn on top, and only when its area is being painted.
    if (event->region().intersects(RosePicture::needleArea(size(), m_needle)))
        RosePicture::drawNeedle(p, size(), m_needle);
}

frmRosePlot::frmRosePlot(WeatherViews& views, QWidget* parent)
    : QWidget(parent), m_views(views), m_plot(new RosePlotWidget(m_rose, this)),
      lblHeadWind(windLabel("lblHeadWind", "Head Wind", this)),
      lblTailWind(windLabel("lblTailWind", "Tail Wind", this)), m_options(new QMenu(this)),
      m_load(this, kScreenSettings, "frmRosePlot")
{
    setObjectName("frmRosePlot");
    setWindowTitle("Rose Plot");
    m_options->setObjectName("miOptions");
    m_options->setTitle("Options");
    const std::pair<const char*, const char*> items[] = {{"miPrint", "Print"},
                                                         {"mnuPDFExport", "PDF Export..."},
                                                         {"miSep", ""},
                                                         {"miClear", "Clear"}};
    for (const auto& [name, caption] : items) {
        // An empty caption adds a separator; every action is named so that findChild below can
        // wire it.
        QAction* a = *caption ? m_options->addAction(caption) : m_options->addSeparator();
        a->setObjectName(name);
    }
    connect(m_options->findChild<QAction*>("miPrint"), &QAction::triggered, this,
            [this] { PrintDocument(); });
    connect(m_options->findChild<QAction*>("mnuPDFExport"), &QAction::triggered, this,
            [this] { SaveAsPDF(); });
    connect(m_options->findChild<QAction*>("miClear"), &QAction::triggered, this,
            [this] { clearValues(); });
    // Designed inner area 9,840 x 6,756 twips.
    resize(twipsToPixels(9840), twipsToPixels(6756));
}

frmRosePlot::~frmRosePlot()
{
    // Another frmRosePlot registered since then must keep its registration.
    if (m_load.isLoaded() && m_views.rosePlot == this)
        m_views.setRosePlot(nullptr);
}

frmRosePlot* frmRosePlot::instance()
{
    return openWindow<frmRosePlot>("frmRosePlot");
}

frmRosePlot* frmRosePlot::open(WeatherViews& views, QMdiArea* area)
{
    return openChildWindow<frmRosePlot>(
        "frmRosePlot", area, [&] { return new frmRosePlot(views); },
        [](QWidget* frame, QWidget* rose) {
            // At least the rose's size plus 8 by 30 pixels, or the frame's own hint if that is
            // larger.
            return frame->sizeHint().expandedTo(rose->size() + QSize(8, 30));
        });
}

void frmRosePlot::load()
{
    if (m_load.load())
        m_views.setRosePlot(this);
}

void frmRosePlot::unload()
{
    if (m_load.unload() && m_views.rosePlot == this)
        m_views.setRosePlot(nullptr);
}

void frmRosePlot::closeEvent(QCloseEvent* event)
{
    unload();
    QWidget::closeEvent(event);
}

void frmRosePlot::resizeEvent(QResizeEvent*)
{
    // The plot fills the window; the two labels span it at its top and bottom.
    m_plot->setGeometry(rect());
    // The head label sits 60 twips below the top; the tail label sits on the bottom edge.
    lblHeadWind->setGeometry(0, twipsToPixels(60), width(), lblHeadWind->height());
    lblTailWind->setGeometry(0, height() - lblTailWind->height(), width(), lblTailWind->height());
    // A label shows only whole: too narrow or too low for its text, it is left out, and too low
    // for both, the lower would be drawn over the upper. Each shows again with room.
    const auto whole = [this](const QLabel* label) {
        return rect().contains(label->geometry())
               && label->fontMetrics().boundingRect(label->text()).width()
                      <= label->contentsRect().width();
    };
    lblHeadWind->setVisible(whole(lblHeadWind));
    // When the two labels would overlap, only the head label shows.
    lblTailWind->setVisible(whole(lblTailWind)
                            && (lblHeadWind->isHidden()
                                || !lblTailWind->geometry().intersects(lblHeadWind->geometry())));
    m_plot->update();
}

void frmRosePlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        m_options->popup(event->globalPosition().toPoint());
}

void frmRosePlot::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmRosePlot::setValue(float& speed, qint16& direction)
{
    // Only a reading the rose takes schedules a repaint.
    if (m_rose.setValue(speed, direction))
        m_plot->changed();
}

void frmRosePlot::clearValues()
{
    m_rose.clearValues();
    m_plot->changed();
}

ChartPicture frmRosePlot::picture() const
{
    // The image at the plot's pixel size, paired with that size in twips at the window's logical
    // DPI, so that print and PDF keep the shown proportions.
    return {m_plot->image(m_plot->size()), QSize(pixelsToTwips(m_plot->width(), logicalDpiX()),
                                                 pixelsToTwips(m_plot->height(), logicalDpiY()))};
}

void frmRosePlot::PrintDocument()
{
    printChart(picture());
}

void frmRosePlot::SaveAsPDF()
{
    saveChartAsPdf(this, "Rose Plot", [this] { return picture(); });
}
