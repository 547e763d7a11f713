#pragma once
// 32-bit colour values as the settings store keeps them: red in the low byte, then green, then
// blue; values from 0x80000000 name system colours.
#include <QColor>

QColor colorFromValue(quint32 value);
quint32 valueFromColor(const QColor& color);
