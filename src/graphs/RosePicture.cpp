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

// A line that goes on the way the drawn one went, at least as far: only pixels are added.
bool lengthens(double drawn, double wanted)
{
    return drawn == 0 || (drawn > 0 ? wanted >= drawn : wanted <= drawn);
}
} // namespace

QRect RosePicture::update(const WindRose& rose, QSize size)
{
    if (size.isEmpty()) {
        m_image = QImage();
        return {};
    }
    const double R = Centre(size).R;
    std::array<double, WindRose::sectorCount> wanted;
    for (int s = 0; s < WindRose::sectorCount; ++s)
        wanted[size_t(s)] = rose.lineLength(s, R);
    bool whole = m_image.size() != size;
    for (int s = 0; s < WindRose::sectorCount && !whole; ++s)
        whole = !lengthens(m_lengths[size_t(s)], wanted[size_t(s)]);
    if (whole) {
        m_lengths = wanted;
        drawWhole(size);
        return m_image.rect();
    }
    QRect changed;
    for (int s = 0; s < WindRose::sectorCount; ++s) {
        if (wanted[size_t(s)] == m_lengths[size_t(s)])
            continue;
        m_lengths[size_t(s)] = wanted[size_t(s)];
        changed |= drawSector(s, wanted[size_t(s)]);
    }
    return changed;
}

void RosePicture::drawWhole(QSize size)
{
    if (m_rings.size() != size) {
        m_rings = QImage(size, QImage::Format_RGB32);
        m_rings.fill(Qt::black);
        QPainter p(&m_rings);
        const Centre c(size);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(228, 114, 114), 1));
        for (int i = 1; i <= 10; ++i)
            p.drawEllipse(QPointF(c.x, c.y), c.R * i / 10, c.R * i / 10);
        p.drawLine(QPointF(c.x - c.R, c.y), QPointF(c.x + c.R, c.y));
        p.drawLine(QPointF(c.x, c.y - c.R), QPointF(c.x, c.y + c.R));
    }
    m_image = m_rings;
    m_image.detach();
    for (int s = 0; s < WindRose::sectorCount; ++s)
        drawSector(s, m_lengths[size_t(s)]);
}

QRect RosePicture::drawSector(int sector, double L)
{
    if (L == 0)
        return {};
    // The pixels of a line depend on its degree and on how far it goes, never on where it ends:
    // a longer line covers every pixel of a shorter one, so lines can grow in place.
    const Centre c(m_image.size());
    const int w = m_image.width(), h = m_image.height();
    const int cx = int(c.x), cy = int(c.y);
    auto* bits = reinterpret_cast<QRgb*>(m_image.bits());
    const qsizetype stride = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRect bounds;
    for (int d = sector * WindRose::sectorWidth + 1; d <= (sector + 1) * WindRose::sectorWidth;
         ++d) {
        // Green lines lie over blue ones wherever they cross, whatever was drawn first.
        const QRgb colour = WindRose::isHeadOrTailDegree(d) ? kGreen : kBlue;
        double dx = std::cos(d * kRadians), dy = -std::sin(d * kRadians);
        if (L < 0) {
            dx = -dx;
            dy = -dy;
        }
        // As Qt's raster engine draws thin lines: one pixel per step along the longer axis,
        // taken where the line crosses the middle of the step (its start where the line runs
        // the other way across), the slope in 16.16 fixed point.
        const bool alongX = std::abs(dx) >= std::abs(dy);
        const double major = alongX ? dx : dy;
        const qint64 slope = std::llround((alongX ? dy : dx) / major * 65536);
        const int step = major < 0 ? -1 : 1;
        const int from = alongX ? cx : cy, across0 = alongX ? cy : cx;
        // Pixel i of the line: `along` moves one step, `across` follows the slope in halves.
        const qint64 first = (slope > 0 ? 1 : 0) * slope, perStep = 2 * step * slope;
        const auto pixelAt = [&](int i) {
            const int along = from + step * i;
            const int across = across0 + int((first + i * perStep) >> 17);
            return alongX ? QPoint(along, across) : QPoint(across, along);
        };
        // Beyond w + h steps every pixel is outside the picture.
        const double reach = std::min(std::abs(L * major), double(w + h));
        const int n = int(step > 0 ? std::floor(reach) : std::ceil(reach));
        // x and y each move one way: a line that left the picture stays out.
        const int alongEnd = alongX ? w : h, acrossEnd = alongX ? h : w;
        const qsizetype alongStride = alongX ? 1 : stride, acrossStride = alongX ? stride : 1;
        int i = 0;
        for (qint64 offset = first; i <= n; ++i, offset += perStep) {
            const int along = from + step * i, across = across0 + int(offset >> 17);
            if (along < 0 || along >= alongEnd || across < 0 || across >= acrossEnd)
                break;
            QRgb& pixel = bits[along * alongStride + across * acrossStride];
            if (colour == kGreen || pixel != kGreen)
                pixel = colour;
        }
        if (i > 0) {
            const QPoint a = pixelAt(0), b = pixelAt(i - 1);
            bounds |= QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                            QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        }
    }
    return bounds;
}

QImage RosePicture::whole(const WindRose& rose, QSize size)
{
    RosePicture picture;
    picture.update(rose, size);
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

QRect RosePicture::needleArea(QSize size, int angle)
{
    const Centre c(size);
    const double a = angle * kRadians;
    const QRectF line(QPointF(c.x, c.y), QPointF(c.x + c.R * std::cos(a), c.y - c.R * std::sin(a)));
    // The smoothed pen of width 2 reaches a pixel and a half beyond the line.
    return line.normalized().adjusted(-3, -3, 3, 3).toAlignedRect();
}
