#pragma once
// Small helpers that several windows share: key filters and text helpers.
#include <QString>

// Key filters: the character code to accept, 0 to ignore the key. Backspace (8) always passes.
int FilterKeyAlphaNumeric(int& keyAscii); // also upper-cases the caller's code
int FilterKeyLetters(int keyAscii);
int FilterKeyDate(int keyAscii);
int FilterKeyTime(int keyAscii);
int FilterKeyDecimal(int keyAscii);
int FilterKeySignedDecimal(int keyAscii);
int FilterKeyAlphaNumericSpace(int keyAscii);

// The last three characters of fileName (all of it when shorter).
QString GetExtension(const QString& fileName);
// " v" and major.minor.revision as plain numbers, for example " v2.9.2".
QString GetVersionString();
// Today's date of the program's clock as "YYYY-MM-DD".
QString GetTodayString();
// The text before the first occurrence of find; the program's folder when find does not occur.
QString GetTextBefore(const QString& text, const QString& find);
// The part after the last path separator ("\" or "/"); empty when the path is shorter than 3
// characters or holds no separator.
QString GetFileName(const QString& path);
