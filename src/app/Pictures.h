#pragma once
// The program's own pictures, drawn here rather than kept as files.
#include <QColor>
#include <QImage>

// The splash picture, 537 x 101 pixels; its top-left pixel has the see-through colour. The
// program carries it drawn at build time; drawSplashPicture draws it.
QImage splashPicture();
QImage drawSplashPicture();
inline const QColor kSplashBackColor(255, 0, 255);
// The logo of the about box and of the main window's icon.
QImage logoPicture(int size = 64);
QImage drawLogoPicture(int size);
