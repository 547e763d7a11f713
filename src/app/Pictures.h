#pragma once
// The program's own pictures, drawn here rather than kept as files.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// The splash picture, 537 x 101 pixels; its top-left pixel has the see-through colour. The
// program carries it drawn at build time, as the rows of its pixels that splashPixels gives
// (":/pictures/splash.rgb32", uncompressed); drawSplashPicture draws it.
inline constexpr QSize kSplashSize(537, 101);
QImage splashPicture();
QImage drawSplashPicture();
QByteArray splashPixels(const QImage& picture);
inline const QColor kSplashBackColor(255, 0, 255);
// The logo of the about box and of the main window's icon.
QImage logoPicture(int size = 64);
QImage drawLogoPicture(int size);
