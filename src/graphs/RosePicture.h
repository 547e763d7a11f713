#pragma once
// The wind rose as drawn, kept between readings: rings, diameters and the radial lines (the
// needle is laid on top when painting). A reading changes only the pixels its lines gain or lose,
// also when a new largest sum changes the scale; another size draws it whole.
#include "WindRose.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>
#include <vector>

class QPainter;

class RosePicture {
public:
    // Brings the picture up to the rose at that size; returns the area that changed.
    QRegion takeIn(const WindRose& rose, QSize size);
    const QImage& image() const { return m_image; }

    // The rose drawn whole at that size, needle included (print, PDF, and what the kept picture
    // must always equal).
    static QImage whole(const WindRose& rose, QSize size);
    // The red needle at a rose angle, and the area it covers.
    static void drawNeedle(QPainter& painter, QSize size, int angle);
    static QRegion needleArea(QSize size, int angle);

private:
    void drawRings(QSize size);
    // Adds (+1) or takes away (-1) pixels from..to - 1 of the line of a degree, pointing back
    // when reverse; returns their bounds.
    QRect trace(int degree, bool reverse, int from, int to, int change);

    QImage m_rings; // rings and diameters: they change only with the size
    QImage m_image;
    // Per pixel, the blue lines (low half) and green lines (high half) that cover it.
    std::vector<quint32> m_cover;
    // Per degree 1..360 (index 0 unused), the pixels its line has, negative when it points back.
    std::array<int, 361> m_pixels{};
};
