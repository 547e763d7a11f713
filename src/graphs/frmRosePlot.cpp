#include "frmRosePlot.h"

#include "shell/ChildWindow.h"
#include "shell/Globals.h"
#include "shell/Settings.h"
#include "shell/TextRules.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

namespace {
const QString kScreenSettings =
    QStringLiteral("SOFTWARE\\Borvenn\\WindDirectionSpeed\\ScreenSettings");
QPointer<frmRosePlot> g_rose;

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
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RosePlotWidget::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &RosePlotWidget::refresh, Qt::QueuedConnection);
}

void RosePlotWidget::refresh()
{
    m_pending = false;
    QRegion dirty = m_picture.update(m_rose, size());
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
    // Another size draws the picture whole, and with it every change so far.
    if (m_picture.image().size() != size()) {
        m_picture.update(m_rose, size());
        m_needle = m_rose.lastAngle();
    }
    QPainter p(this);
    for (const QRect& area : event->region())
        p.drawImage(area, m_picture.image(), area);
    if (event->region().intersects(RosePicture::needleArea(size(), m_needle)))
        RosePicture::drawNeedle(p, size(), m_needle);
}

frmRosePlot::frmRosePlot(CirrodynState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_plot(new RosePlotWidget(m_rose, this)),
      lblHeadWind(windLabel("lblHeadWind", "Head Wind", this)),
      lblTailWind(windLabel("lblTailWind", "Tail Wind", this)), m_options(new QMenu(this))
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
    if (m_loaded && m_state.weatherViews.rosePlot == this)
        m_state.setRosePlot(nullptr);
}

frmRosePlot* frmRosePlot::instance()
{
    // A closed window waits for its deletion unloaded: it is no longer the open one.
    return g_rose && g_rose->m_loaded ? g_rose.data() : nullptr;
}

frmRosePlot* frmRosePlot::open(CirrodynState& state, QMdiArea* area)
{
    if (!instance()) {
        auto* rose = new frmRosePlot(state);
        rose->setAttribute(Qt::WA_DeleteOnClose);
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(rose);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->resize(sub->sizeHint().expandedTo(rose->size() + QSize(8, 30)));
        }
        g_rose = rose;
        rose->load();
    }
    showChildWindow(g_rose);
    return g_rose;
}

void frmRosePlot::load()
{
    if (m_loaded)
        return;
    LoadFormSettings(kScreenSettings, windowFrame(this));
    m_state.setRosePlot(this);
    m_loaded = true;
}

void frmRosePlot::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    if (m_state.weatherViews.rosePlot == this)
        m_state.setRosePlot(nullptr);
    SaveFormSettings(kScreenSettings, windowFrame(this));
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
    lblHeadWind->setGeometry(0, twipsToPixels(60), width(), lblHeadWind->height());
    lblTailWind->setGeometry(0, height() - lblTailWind->height(), width(), lblTailWind->height());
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
