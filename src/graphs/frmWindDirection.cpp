#include "frmWindDirection.h"

#include "shared/ChildWindow.h"
#include "shared/PlacementKeys.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
const QString kScreenSettings = screenSettingsKey(QStringLiteral("frmWindDirection"));

struct DialGeometry {
    explicit DialGeometry(QSize size)
        : c(size.width() / 2.0, size.height() / 2.0),
          R(std::max(0.0, std::min(size.width(), size.height()) / 2.0 - 8)),
          labelRoom(std::max(28.0, R * 0.28)), r(std::max(0.0, R - labelRoom))
    {
    }
    // Compass degrees clockwise from the top to a point at radius rad.
    QPointF at(double degrees, double rad) const
    {
        const double a = degrees * M_PI / 180;
        return QPointF(c.x() + rad * std::sin(a), c.y() - rad * std::cos(a));
    }
    // The pointer's hub at the centre.
    double hub() const { return r * 0.05; }
    // How far the ticks reach in from the ring.
    double majorTick() const { return r * 0.12; }
    double minorTick() const { return r * 0.06; }
    // The face inside the ticks and a pixel apart from them: the pen's end reaches a pixel past
    // a tick, its smoothed edge one more.
    double freeRadius() const { return std::max(0.0, r - majorTick() - 3); }
    bool insideFree(const QRectF& box) const
    {
        const double dx = std::max(c.x() - box.left(), box.right() - c.x());
        const double dy = std::max(c.y() - box.top(), box.bottom() - c.y());
        return dx * dx + dy * dy <= freeRadius() * freeRadius();
    }
    QPointF c;
    double R, labelRoom;
    double r; // the dial face inside the labels
};

// The pointer "direction" at compass degrees.
QPainterPath pointerPath(const DialGeometry& g, double degrees)
{
    QPainterPath needle;
    needle.moveTo(g.at(degrees, g.r * 0.85));
    needle.lineTo(g.at(degrees + 90, g.r * 0.06));
    needle.lineTo(g.at(degrees + 180, g.r * 0.2));
    needle.lineTo(g.at(degrees - 90, g.r * 0.06));
    needle.closeSubpath();
    return needle;
}

// Where the scale caption (the direction in degrees) is centred.
QRectF captionBox(const DialGeometry& g)
{
    return QRectF(g.c.x() - g.r, g.c.y() + g.r * 0.3, 2 * g.r, g.r * 0.3);
}

// The widest direction in a font: three of its widest digit, so that the room kept for the
// caption holds every direction and nothing moves with the reading.
QString widestDirection(const QFontMetricsF& metrics)
{
    QChar widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    return QString(3, widest);
}
} // namespace

WindDialWidget::WindDialWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("windDirection");
    // The kept face covers the whole dial.
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    if (pointerDegrees(value) != pointerDegrees(m_value))
        update(pointerArea(m_value) | pointerArea(value));
    m_value = value;
}

void WindDialWidget::setCaption(const QString& text)
{
    if (text == m_caption)
        return;
    update(captionArea());
    m_caption = text;
}

QFont WindDialWidget::labelFont() const
{
    QFont out = font();
    out.setPointSizeF(std::max(7.0, DialGeometry(size()).R / 14));
    return out;
}

std::vector<QFont> WindDialWidget::captionFonts() const
{
    // Larger than the labels; on a small face, as large as they are.
    QFont large = labelFont(), small = labelFont();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    small.setBold(true);
    return {large, small};
}

QRect WindDialWidget::pointerArea(int value) const
{
    const DialGeometry g(size());
    // The smoothed edges reach a pixel beyond the outline.
    return pointerPath(g, pointerDegrees(value))
        .boundingRect()
        .toAlignedRect()
        .adjusted(-2, -2, 2, 2);
}

QRect WindDialWidget::captionArea() const
{
    // The caption is drawn inside its room or not at all. Resized since the face was settled,
    // the whole dial is painted anyway.
    if (m_face.size() != size())
        return rect();
    if (m_captionRoom.isEmpty())
        return QRect();
    return m_captionRoom.toAlignedRect().adjusted(-2, -2, 2, 2);
}

QRectF WindDialWidget::captionRoom(const QFont& font) const
{
    // Below the pointer's hub, on a small face as close under it as it goes; whole inside the
    // face within the ticks, or nowhere.
    const DialGeometry g(size());
    const QFontMetricsF metrics(font);
    QRectF room = metrics.boundingRect(captionBox(g), Qt::AlignCenter, widestDirection(metrics));
    const double underHub = g.c.y() + g.hub() + 2;
    if (!g.insideFree(room) && room.top() > underHub)
        room.moveTop(underHub);
    return g.insideFree(room) ? room : QRectF();
}

WindDialWidget::FaceText WindDialWidget::faceText() const
{
    // Each text whole inside the dial and clear of those placed before it, or left out: head
    // and tail wind first, then across, then the caption (as wide as the widest direction, so
    // that nothing moves with the reading; inside the ticks, in the first of its fonts that fits
    // there), then the corners.
    static const int order[] = {17, 9, 5, 13, 0, 3, 7, 11, 15};
    const DialGeometry g(size());
    const QFontMetricsF labels(labelFont());
    const QRectF room = rect();
    FaceText out;
    std::vector<QRectF> taken;
    for (int position : order) {
        QRectF drawn;
        if (position == 0) {
            for (const QFont& font : captionFonts()) {
                drawn = captionRoom(font);
                out.captionFont = font;
                if (!drawn.isEmpty())
                    break;
            }
            if (drawn.isEmpty())
                continue;
        } else {
            const QPointF pos = g.at(pointerDegrees(position), g.r + g.labelRoom / 2);
            const QRectF box(pos.x() - g.labelRoom * 1.6, pos.y() - g.labelRoom / 2,
                             g.labelRoom * 3.2, g.labelRoom);
            drawn = labels.boundingRect(box, Qt::AlignCenter, label(position));
        }
        const bool clear = std::none_of(taken.begin(), taken.end(), [&drawn](const QRectF& other) {
            return other.intersects(drawn);
        });
        if (!room.contains(drawn) || !clear)
            continue;
        taken.push_back(drawn);
        if (position == 0)
            out.caption = drawn;
        else
            out.labels.push_back({label(position), drawn});
    }
    return out;
}

void WindDialWidget::drawFace(QPainter& p, const FaceText& text) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    const DialGeometry g(size());
    const QPointF c = g.c;
    const double r = g.r;
    auto at = [&g](double degrees, double rad) { return g.at(degrees, rad); };
    p.setPen(QPen(QColor(80, 80, 80), 2));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(c, r, r);
    for (int k = 1; k <= 16; ++k) {
        const double deg = (k - 1) * 22.5;
        const bool major = !label(k).isEmpty() || k == 1;
        p.setPen(QPen(Qt::black, major ? 2 : 1));
        p.drawLine(at(deg, r), at(deg, r - (major ? g.majorTick() : g.minorTick())));
    }
    p.setFont(labelFont());
    p.setPen(palette().windowText().color());
    for (const Label& l : text.labels)
        p.drawText(l.box, Qt::AlignCenter, l.text);
}

void WindDialWidget::paintEvent(QPaintEvent* event)
{
    // Tiled down to nothing: no face to keep, nothing to show.
    if (size().isEmpty())
        return;
    if (m_face.size() != size()) {
        m_face = QPixmap(size());
        // What fits is settled with the face, not at every reading's repaint of the caption.
        const FaceText text = faceText();
        m_captionRoom = text.caption;
        m_captionFont = text.captionFont;
        QPainter face(&m_face);
        drawFace(face, text);
    }
    // The face as kept, then the pointer and the caption where they meet what is painted.
    QPainter p(this);
    const QRect area = event->rect();
    p.drawPixmap(area, m_face, area);
    p.setRenderHint(QPainter::Antialiasing);
    const DialGeometry g(size());
    if (area.intersects(pointerArea(m_value))) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawPath(pointerPath(g, pointerDegrees(m_value)));
        p.setBrush(Qt::black);
        p.drawEllipse(g.c, g.hub(), g.hub());
    }
    if (!m_captionRoom.isEmpty() && area.intersects(captionArea())) {
        // A caption wider than the widest direction would be cut by its room: left out.
        const QRectF caption =
            QFontMetricsF(m_captionFont).boundingRect(m_captionRoom, Qt::AlignCenter, m_caption);
        if (m_captionRoom.contains(caption)) {
            p.setPen(Qt::black);
            p.setFont(m_captionFont);
            p.drawText(m_captionRoom, Qt::AlignCenter, m_caption);
        }
    }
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
