/*
 * Builds the splash window: a frameless, always-on-top widget that is sized to the splash picture,
 * centred on the primary screen and masked so that only the picture's non-background pixels show.
 * The constructor passes a colour of 0 to fRegionFromBitmap, so the background is the colour of
 * the top-left pixel. paintEvent then draws the picture at the origin.
 */
#include "app/frmSplash.h"

#include "app/Pictures.h"
#include "platform/Colors.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(splashPicture())
{
    setObjectName("frmSplash");
    setAttribute(Qt::WA_TranslucentBackground, false);
    setCursor(Qt::WaitCursor);
    setFixedSize(m_picture.size());
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    // A value below 1 makes fRegionFromBitmap take the top-left pixel's colour as the background.
    qint32 backColor = 0;
    const QRegion region = fRegionFromBitmap(m_picture, backColor);
    // Only a non-empty region becomes the mask; a null or all-background picture leaves the whole
    // rectangle visible.
    if (!region.isEmpty())
        setMask(region);
}

frmSplash::~frmSplash()
{
    unsetCursor();
}

QRegion frmSplash::fRegionFromBitmap(const QImage& picSource, qint32& lBackColor)
{
    if (picSource.isNull())
        return QRegion();
    const QImage image = picSource.convertToFormat(QImage::Format_RGB32);
    if (lBackColor < 1)
        lBackColor = qint32(valueFromColor(QColor(image.pixel(0, 0))));
    // RGB_MASK drops the alpha byte, so pixels are compared by colour alone.
    const QRgb back = colorFromValue(quint32(lBackColor)).rgb() & RGB_MASK;
    // The size is read once: asked for each pixel, it costs more than the scan itself.
    const int width = image.width(), height = image.height();
    QList<QRect> runs;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            // Each pass skips a run of background pixels and then collects the run of other pixels
            // after it; a row with background at x 0–2, picture at 3–5 and background at 6 gives
            // one rectangle (3, y, 3, 1).
            while (x < width && (row[x] & RGB_MASK) == back)
                ++x;
            if (x >= width)
                break;
            const int x0 = x;
            while (x < width && (row[x] & RGB_MASK) != back)
                ++x;
            runs.append(QRect(x0, y, x - x0, 1));
        }
    }
    QRegion region;
    // The rectangles are one row high and never overlap, so setRects can build the region in one
    // call.
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}
