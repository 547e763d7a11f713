#include "app/Pictures.h"

#include "shared/Support.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResource>
#include <cstring>

namespace {
// A cloud over a dark sky with a strip of track below: the program's mark.
void drawCloud(QPainter& p, const QRectF& box)
{
    const qreal w = box.width(), h = box.height();
    QPainterPath cloud;
    cloud.addEllipse(QRectF(box.left() + 0.05 * w, box.top() + 0.40 * h, 0.40 * w, 0.40 * h));
    cloud.addEllipse(QRectF(box.left() + 0.25 * w, box.top() + 0.15 * h, 0.45 * w, 0.50 * h));
    cloud.addEllipse(QRectF(box.left() + 0.50 * w, box.top() + 0.35 * h, 0.42 * w, 0.42 * h));
    cloud.addRect(QRectF(box.left() + 0.20 * w, box.top() + 0.55 * h, 0.55 * w, 0.25 * h));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 248, 255));
    cloud.setFillRule(Qt::WindingFill);
    p.drawPath(cloud.simplified());
}
} // namespace

QImage splashPicture()
{
    // Drawn at build time into the program's resources, when the program has them, as bare
    // pixels kept uncompressed: nothing to decode and no image plugin to look for.
    const QResource built(QStringLiteral(":/pictures/splash.rgb32"));
    QImage image(kSplashSize, QImage::Format_RGB32);
    if (!built.isValid() || built.compressionAlgorithm() != QResource::NoCompression
        || built.size() != image.sizeInBytes())
        return drawSplashPicture();
    std::memcpy(image.bits(), built.data(), size_t(image.sizeInBytes()));
    return image;
}

QByteArray splashPixels(const QImage& picture)
{
    // A row of 32-bit pixels needs no padding: the rows follow each other as in the image.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    return QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
}

QImage drawSplashPicture()
{
    QImage image(kSplashSize, QImage::Format_RGB32);
    image.fill(kSplashBackColor);
    QPainter p(&image);
    // The outline is drawn without smoothing, so its edge pixels are not mixed with the
    // see-through colour and the window's shape stays clean.
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient sky(0, 0, 0, 101);
    sky.setColorAt(0, QColor(16, 40, 92));
    sky.setColorAt(1, QColor(40, 96, 168));
    QPainterPath band;
    band.addRoundedRect(QRectF(0, 6, 537, 89), 30, 30);
    p.fillPath(band, sky);
    // The mark stands out of the band at the left.
    p.setBrush(QColor(250, 190, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(12, 0, 100, 100));

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawCloud(p, QRectF(18, 20, 88, 62));
    // A strip of track under the words.
    p.fillRect(QRect(128, 80, 380, 4), QColor(250, 190, 30));
    QFont title(QStringLiteral("Liberation Sans"), 34, QFont::Bold);
    title.setPixelSize(46);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(128, 8, 300, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Cirrodyn"));
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(14);
    p.setFont(small);
    p.setPen(QColor(220, 230, 250));
    p.drawText(QRect(128, 56, 380, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Weather at the track, predictions for the next run"));
    p.drawText(QRect(400, 14, 120, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Version") + GetVersionString());
    p.end();
    return image;
}

QImage logoPicture(int size)
{
    QImage built(QStringLiteral(":/pictures/logo.png"));
    if (!built.isNull() && built.width() == size)
        return built;
    return drawLogoPicture(size);
}

QImage drawLogoPicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 190, 30));
    p.drawEllipse(QRectF(0, 0, size, size));
    p.setBrush(QColor(16, 40, 92));
    p.drawEllipse(QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88));
    drawCloud(p, QRectF(size * 0.10, size * 0.18, size * 0.80, size * 0.60));
    p.end();
    return image;
}
