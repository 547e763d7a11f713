#include "frmRosePlot.h"

#include "shared/ChildWindow.h"
#include "shared/TextRules.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
const QString kScreenSettings =
    QStringLiteral("SOFTWARE\\Borvenn\\WindDirectionSpeed\\ScreenSettings");
constexpr double kRadians = 3.1415926535898 / 180;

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

QPixmap RosePlotWidget::rings(QSize size)
{
    QPixmap out(size);
    out.fill(Qt::black);
    QPainter p(&out);
    const double cx = std::round(size.width() / 2.0), cy = std::round(size.height() / 2.0);
    const double R = std::min(cx, cy);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(228, 114, 114), 1));
    for (int i = 1; i <= 10; ++i)
        p.drawEllipse(QPointF(cx, cy), R * i / 10, R * i / 10);
    p.drawLine(QPointF(cx - R, cy), QPointF(cx + R, cy));
    p.drawLine(QPointF(cx, cy - R), QPointF(cx, cy + R));
    return out;
}

void RosePlotWidget::draw(QPainter& p, QSize size, const WindRose& rose, const QPixmap* background)
{
    if (background && background->size() == size)
        p.drawPixmap(0, 0, *background);
    else
        p.drawPixmap(0, 0, rings(size));
    const double cx = std::round(size.width() / 2.0), cy = std::round(size.height() / 2.0);
    const double R = std::min(cx, cy);
    // The 360 radial lines in two batches, one per colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    QVector<QLineF> green, blue;
    for (int s = 0; s < WindRose::sectorCount; ++s) {
        const double L = rose.lineLength(s, R);
        if (L == 0)
            continue;
        for (int d = s * WindRose::sectorWidth + 1; d <= (s + 1) * WindRose::sectorWidth; ++d)
            (WindRose::isHeadOrTailDegree(d) ? green : blue)
                << QLineF(cx, cy, cx + L * std::cos(d * kRadians), cy - L * std::sin(d * kRadians));
    }
    p.setPen(QPen(QColor(10, 10, 200), 1));
    p.drawLines(blue);
    p.setPen(QPen(QColor(10, 200, 10), 1));
    p.drawLines(green);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    const double a = rose.lastAngle() * kRadians;
    p.drawLine(QPointF(cx, cy), QPointF(cx + R * std::cos(a), cy - R * std::sin(a)));
}

QImage RosePlotWidget::image(QSize size) const
{
    QImage out(size, QImage::Format_RGB32);
    QPainter p(&out);
    draw(p, size, m_rose);
    return out;
}

void RosePlotWidget::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    update();
}

void RosePlotWidget::paintEvent(QPaintEvent*)
{
    m_pending = false;
    if (m_rings.size() != size())
        m_rings = rings(size());
    QPainter p(this);
    draw(p, size(), m_rose, &m_rings);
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
