/*
 * Key filters that pass or zero a typed character code, plus small text helpers for file names,
 * the version text and today's date. Every filter ends in acceptIf, so each lets backspace through
 * whatever its own character set is.
 */
#include "shared/Support.h"

#include "platform/Clock.h"
#include "platform/DataFolder.h"

namespace {
constexpr int kBackspace = 8;

bool inRange(int c, char from, char to)
{
    return c >= from && c <= to;
}
bool isDigitKey(int c)
{
    return inRange(c, '0', '9');
}
bool isLetterKey(int c)
{
    return inRange(c, 'A', 'Z') || inRange(c, 'a', 'z');
}
int acceptIf(int keyAscii, bool accepted)
{
    return (accepted || keyAscii == kBackspace) ? keyAscii : 0;
}
} // namespace

int FilterKeyAlphaNumeric(int& keyAscii)
{
    // Lower-case letters are turned into upper case in the caller's variable before the test, so
    // 'b' (98) is both accepted and returned as 'B' (66).
    if (inRange(keyAscii, 'a', 'z'))
        keyAscii = keyAscii - 'a' + 'A';
    return acceptIf(keyAscii, isDigitKey(keyAscii) || inRange(keyAscii, 'A', 'Z'));
}

int FilterKeyLetters(int keyAscii)
{
    return acceptIf(keyAscii, isLetterKey(keyAscii));
}

int FilterKeyDate(int keyAscii)
{
    return acceptIf(keyAscii, isDigitKey(keyAscii) || keyAscii == '/');
}

int FilterKeyTime(int keyAscii)
{
    const bool ok =
        isDigitKey(keyAscii) || keyAscii == ':' || QByteArray("AaPpMm").contains(char(keyAscii));
    // The range test matters because char(keyAscii) keeps only the low byte: 321 would truncate to
    // 'A' (65) and pass the set test without it.
    return acceptIf(keyAscii, ok && keyAscii > 0 && keyAscii < 128);
}

int FilterKeyDecimal(int keyAscii)
{
    return acceptIf(keyAscii, isDigitKey(keyAscii) || keyAscii == '.');
}

int FilterKeySignedDecimal(int keyAscii)
{
    return acceptIf(keyAscii, isDigitKey(keyAscii) || keyAscii == '.' || keyAscii == '-');
}

int FilterKeyAlphaNumericSpace(int keyAscii)
{
    return acceptIf(keyAscii, isDigitKey(keyAscii) || isLetterKey(keyAscii) || keyAscii == ' ');
}

QString GetExtension(const QString& fileName)
{
    return fileName.right(3);
}

QString GetVersionString()
{
    return QStringLiteral(" v%1.%2.%3")
        .arg(CIRRODYN_VERSION_MAJOR)
        .arg(CIRRODYN_VERSION_MINOR)
        .arg(CIRRODYN_VERSION_PATCH);
}

QString GetTodayString()
{
    return clockToday().toString(QStringLiteral("yyyy-MM-dd"));
}

QString GetTextBefore(const QString& text, const QString& find)
{
    const qsizetype at = text.indexOf(find);
    if (at < 0)
        return programFolder();
    return text.left(at);
}

QString GetFileName(const QString& path)
{
    if (path.size() < 3)
        return QString();
    // Either separator counts, whichever comes last, so "C:\data/log.csv" yields "log.csv"; with
    // neither, both searches give -1.
    const qsizetype at = std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    if (at < 0)
        return QString();
    return path.mid(at + 1);
}
