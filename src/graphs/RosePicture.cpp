#include "RosePicture.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr double kRadians = 3.1415926535898 / 180;
const QRgb kGreen = qRgb(10, 200, 10);
const QRgb kBlue = qRgb(10, 10, 200);

struct Centre {
    explicit Centre(QSize size)
        : x(std::round(size.width() / 2.0)), y(std::round(size.height() / 2.0)), R(std::min(x, y))
    {
    }
    double x, y, R;
};

// How the line of a degree steps through the pixels, as Qt's raster engine draws thin lines: one
// pixel per step along the longer axis, taken where the line crosses the middle of the step (its
// start where the line runs the other way across), the slope in 16.16 fixed point. A line's
// pixels depend on its degree and on how far it goes, never on where it ends: a longer line
// covers every pixel of a shorter one.
struct Ray {
    bool alongX = true;
    int step = 1;       // along the longer axis
    qint64 first = 0;   // the offset across at pixel 0, in halves of 16.16 (>> 17)
    qint64 perStep = 0; // and its change per pixel
    double major = 1;   // the longer axis' share of the length

    Ray() = default;
    Ray(int degree, bool reverse)
    {
        double dx = std::cos(degree * kRadians), dy = -std::sin(degree * kRadians);
        if (reverse) {
            dx = -dx;
            dy = -dy;
        }
        alongX = std::abs(dx) >= std::abs(dy);
        major = alongX ? dx : dy;
        const qint64 slope = std::llround((alongX ? dy : dx) / major * 65536);
        step = major < 0 ? -1 : 1;
        first = (slope > 0 ? 1 : 0) * slope;
        perStep = 2 * step * slope;
    }
    // The pixels of a line of length L (not 0), at most w + h: beyond, all are outside.
    int pixels(double L, QSize size) const
    {
        const double reach = std::min(std::abs(L * major), double(size.width() + size.height()));
        return 1 + int(step > 0 ? std::floor(reach) : std::ceil(reach));
    }
    QPoint at(QPoint centre, int i) const
    {
        const int along = (alongX ? centre.x() : centre.y()) + step * i;
        const int across = (alongX ? centre.y() : centre.x()) + int((first + i * perStep) >> 17);
        return alongX ? QPoint(along, across) : QPoint(across, along);
    }
};

// Each degree's line, pointing out and pointing back (a negative sum).
const Ray& ray(int degree, bool reverse)
{
    static const auto rays = [] {
        std::array<std::array<Ray, 2>, 361> out;
        for (int d = 1; d <= 360; ++d)
            out[size_t(d)] = {Ray(d, false), Ray(d, true)};
        return out;
    }();
    return rays[size_t(degree)][reverse ? 1 : 0];
}
} // namespace

QRegion RosePicture::takeIn(const WindRose& rose, QSize size)
{
    if (size.isEmpty()) {
        m_image = QImage();
        return {};
    }
    QRegion changed;
    if (m_image.size() != size) {
        drawRings(size);
        changed = m_image.rect();
    }
    const double R = Centre(size).R;
    for (int s = 0; s < WindRose::sectorCount; ++s) {
        const double L = rose.lineLength(s, R);
        const bool reverse = L < 0;
        QRect sector;
        for (int d = s * WindRose::sectorWidth + 1; d <= (s + 1) * WindRose::sectorWidth; ++d) {
            const int wanted = L == 0 ? 0 : (reverse ? -1 : 1) * ray(d, reverse).pixels(L, size);
            int& drawn = m_pixels[size_t(d)];
            if (wanted == drawn)
                continue;
            if (drawn != 0 && (drawn < 0) != reverse) { // turned round
                sector |= trace(d, drawn < 0, 0, std::abs(drawn), -1);
                drawn = 0;
            }
            if (std::abs(wanted) > std::abs(drawn))
                sector |= trace(d, reverse, std::abs(drawn), std::abs(wanted), +1);
            else
                sector |= trace(d, drawn < 0, std::abs(wanted), std::abs(drawn), -1);
            drawn = wanted;
        }
        if (!sector.isEmpty())
            changed += sector;
    }
    return changed;
}

void RosePicture::drawRings(QSize size)
{
    m_rings = QImage(size, QImage::Format_RGB32);
    m_rings.fill(Qt::black);
    {
        QPainter p(&m_rings);
        const Centre c(size);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(228, 114, 114), 1));
        for (int i = 1; i <= 10; ++i)
            p.drawEllipse(QPointF(c.x, c.y), c.R * i / 10, c.R * i / 10);
        p.drawLine(QPointF(c.x - c.R, c.y), QPointF(c.x + c.R, c.y));
        p.drawLine(QPointF(c.x, c.y - c.R), QPointF(c.x, c.y + c.R));
    }
    m_image = m_rings.copy();
    m_cover.assign(size_t(size.width()) * size_t(size.height()), 0);
    m_pixels.fill(0);
}

QRect RosePicture::trace(int degree, bool reverse, int from, int to, int change)
{
    const Ray& r = ray(degree, reverse);
    const Centre c(m_image.size());
    const QPoint centre(int(c.x), int(c.y));
    const int w = m_image.width(), h = m_image.height();
    auto* bits = reinterpret_cast<QRgb*>(m_image.bits());
    const auto* rings = reinterpret_cast<const QRgb*>(m_rings.constBits());
    const qsizetype stride = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const quint32 one = WindRose::isHeadOrTailDegree(degree) ? 0x10000u : 1u;
    int i = from;
    for (; i < to; ++i) {
        const QPoint p = r.at(centre, i);
        // x and y each move one way: a line that left the picture stays out.
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
            break;
        quint32& cover = m_cover[size_t(p.y()) * size_t(w) + size_t(p.x())];
        cover = change > 0 ? cover + one : cover - one;
        // Green lines lie over blue ones wherever they cross; where none is left, the rings.
        const qsizetype at = p.y() * stride + p.x();
        bits[at] = (cover >> 16) ? kGreen : (cover & 0xFFFFu) ? kBlue : rings[at];
    }
    if (i == from)
        return {};
    const QPoint a = r.at(centre, from), b = r.at(centre, i - 1);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QImage RosePicture::whole(const WindRose& rose, QSize size)
{
    RosePicture picture;
    picture.takeIn(rose, size);
    QImage out = std::move(picture.m_image);
    if (!out.isNull()) {
        QPainter p(&out);
        drawNeedle(p, size, rose.lastAngle());
    }
    return out;
}

void RosePicture::drawNeedle(QPainter& p, QSize size, int angle)
{
    const Centre c(size);
    const double a = angle * kRadians;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.drawLine(QPointF(c.x, c.y), QPointF(c.x + c.R * std::cos(a), c.y - c.R * std::sin(a)));
}

QRegion RosePicture::needleArea(QSize size, int angle)
{
    const Centre c(size);
    const double a = angle * kRadians;
    const QPointF from(c.x, c.y), to(c.x + c.R * std::cos(a), c.y - c.R * std::sin(a));
    // In short pieces, so that a slanting needle does not take the whole box around it; the
    // smoothed pen of width 2 reaches a pixel and a half beyond the line.
    constexpr int kPieces = 8;
    QRegion out;
    for (int i = 0; i < kPieces; ++i)
        out += QRectF(from + (to - from) * i / kPieces, from + (to - from) * (i + 1) / kPieces)
                   .normalized()
                   .adjusted(-3, -3, 3, 3)
                   .toAlignedRect();
    return out;
}
