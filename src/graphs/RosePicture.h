#pragma once
// The wind rose as drawn, kept between readings: rings, diameters and the radial lines (the
// needle is laid on top when painting). A reading that only lengthens lines adds them to the
// picture; anything else (another size, a cleared rose, a new largest sum) draws it whole.
#include "WindRose.h"

#include <QImage>
#include <QRect>
#include <array>

class QPainter;

class RosePicture {
public:
    // Brings the picture up to the rose at that size; returns the area that changed.
    QRect update(const WindRose& rose, QSize size);
    const QImage& image() const { return m_image; }

    // The rose drawn whole at that size, needle included (print, PDF, and what the kept picture
    // must always equal).
    static QImage whole(const WindRose& rose, QSize size);
    // The red needle at a rose angle, and the area it covers.
    static void drawNeedle(QPainter& painter, QSize size, int angle);
    static QRect needleArea(QSize size, int angle);

private:
    void drawWhole(QSize size);
    // Sets the pixels of the lines of one sector at length L; returns their bounds.
    QRect drawSector(int sector, double L);

    QImage m_rings; // rings and diameters: they change only with the size
    QImage m_image;
    std::array<double, WindRose::sectorCount> m_lengths{}; // as drawn
};
