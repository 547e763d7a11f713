#pragma once
// Character tests that the number and the date readers share.
#include <QStringView>

namespace textchars {

inline bool isBlank(QChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool isDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

// The text between surrounding blanks.
inline QStringView trimmedBlanks(QStringView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace textchars
