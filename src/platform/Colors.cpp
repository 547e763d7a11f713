/*
 * Converts stored 32-bit colour values to QColor and back; values at or above 0x80000000 become a
 * fixed colour or the palette's window colour, never stored back.
 */
#include "Colors.h"

#include <QPalette>

QColor colorFromValue(quint32 value)
{
    if (value >= 0x80000000u) {
        // System colours: the desktop and the usual window face.
        if (value == 0x80000001u)
            return QColor(0x3A, 0x6E, 0xA5);
        return QPalette().color(QPalette::Window);
    }
    // 0x00FF8040 reads as red 0x40, green 0x80, blue 0xFF.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 valueFromColor(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}
