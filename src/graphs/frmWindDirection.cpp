#include "frmWindDirection.h"

#include "shared/ChildWindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kScreenSettings = QStringLiteral("SOFTWARE\\Borvenn\\WindDirection\\ScreenSettings");

struct DialGeometry {
    explicit DialGeometry(QSize size)
        : c(size.width() / 2.0, size.height() / 2.0),
          R(std::min(size.width(), size.height()) / 2.0 - 8), labelRoom(std::max(28.0, R * 0.28)),
          r(R - labelRoom)
    {
    }
    // Compass degrees clockwise from the top to a point at radius rad.
    QPointF at(double degrees, double rad) const
    {
        const double a = degrees * M_PI / 180;
        return QPointF(c.x() + rad * std::sin(a), c.y() - rad * std::cos(a));
    }
    QPointF c;
    double R, labelRoom;
    double r; // the dial face inside the labels
};
} // namespace

WindDialWidget::WindDialWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("windDirection");
    setMinimumSize(120, 120);
}

QString WindDialWidget::label(int position)
{
    switch (position) {
    case 3:
        return "45";
    case 5:
        return "90";
    case 7:
        return "135";
    case 9:
        return "Tail Wind";
    case 11:
        return "225";
    case 13:
        return "270";
    case 15:
        return "315";
    case 17:
        return "Head Wind";
    default:
        return QString();
    }
}

double WindDialWidget::pointerDegrees(int value)
{
    return std::fmod((std::clamp(value, 1, 17) - 1) * 22.5, 360.0);
}

void WindDialWidget::setValue(int value)
{
    m_value = value;
    update();
}

void WindDialWidget::setCaption(const QString& text)
{
    m_caption = text;
    update();
}

void WindDialWidget::drawFace(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    const DialGeometry g(size());
    const QPointF c = g.c;
    const double R = g.R, labelRoom = g.labelRoom, r = g.r;
    auto at = [&g](double degrees, double rad) { return g.at(degrees, rad); };
    p.setPen(QPen(QColor(80, 80, 80), 2));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(c, r, r);
    QFont font = p.font();
    font.setPointSizeF(std::max(7.0, R / 14));
    p.setFont(font);
    for (int k = 1; k <= 16; ++k) {
        const double deg = (k - 1) * 22.5;
        const bool major = !label(k).isEmpty() || k == 1;
        p.setPen(QPen(Qt::black, major ? 2 : 1));
        p.drawLine(at(deg, r), at(deg, r - (major ? r * 0.12 : r * 0.06)));
        const QString text = label(k == 1 ? 17 : k);
        if (text.isEmpty())
            continue;
        const QPointF pos = at(deg, r + labelRoom / 2);
        const QRectF box(pos.x() - labelRoom * 1.6, pos.y() - labelRoom / 2, labelRoom * 3.2,
                         labelRoom);
        p.setPen(palette().windowText().color());
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void WindDialWidget::paintEvent(QPaintEvent*)
{
    if (m_face.size() != size()) {
        m_face = QPixmap(size());
        QPainter face(&m_face);
        drawFace(face);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_face);
    p.setRenderHint(QPainter::Antialiasing);
    const DialGeometry g(size());
    const QPointF c = g.c;
    const double R = g.R, r = g.r;
    auto at = [&g](double degrees, double rad) { return g.at(degrees, rad); };
    QFont font = p.font();
    font.setPointSizeF(std::max(7.0, R / 14));
    // The pointer "direction".
    const double deg = pointerDegrees(m_value);
    QPainterPath needle;
    needle.moveTo(at(deg, r * 0.85));
    needle.lineTo(at(deg + 90, r * 0.06));
    needle.lineTo(at(deg + 180, r * 0.2));
    needle.lineTo(at(deg - 90, r * 0.06));
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawPath(needle);
    p.setBrush(Qt::black);
    p.drawEllipse(c, r * 0.05, r * 0.05);
    // The scale caption: the direction in degrees.
    p.setPen(Qt::black);
    QFont big = font;
    big.setPointSizeF(font.pointSizeF() * 1.4);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRectF(c.x() - r, c.y() + r * 0.3, 2 * r, r * 0.3), Qt::AlignCenter, m_caption);
}

frmWindDirection::frmWindDirection(WeatherViews& views, QWidget* parent)
    : QWidget(parent), m_views(views), m_dial(new WindDialWidget(this)),
      m_load(this, kScreenSettings, "frmWindDirection")
{
    setObjectName("frmWindDirection");
    setWindowTitle("Wind Direction");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dial);
    resize(360, 360);
}

frmWindDirection::~frmWindDirection()
{
    if (m_load.isLoaded() && m_views.windDirection == this)
        m_views.setWindDirection(nullptr);
}

frmWindDirection* frmWindDirection::instance()
{
    return openWindow<frmWindDirection>("frmWindDirection");
}

frmWindDirection* frmWindDirection::open(WeatherViews& views, QMdiArea* area)
{
    return openChildWindow<frmWindDirection>(
        "frmWindDirection", area, [&] { return new frmWindDirection(views); },
        [](auto...) { return QSize(380, 400); });
}

void frmWindDirection::load()
{
    if (m_load.load())
        m_views.setWindDirection(this);
}

void frmWindDirection::unload()
{
    if (m_load.unload() && m_views.windDirection == this)
        m_views.setWindDirection(nullptr);
}

void frmWindDirection::closeEvent(QCloseEvent* event)
{
    unload();
    QWidget::closeEvent(event);
}

void frmWindDirection::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}
void frmWindDirection::setDialCaption(const QString& text)
{
    m_dial->setCaption(text);
}
void frmWindDirection::setDialValue(int value)
{
    m_dial->setValue(value);
}
