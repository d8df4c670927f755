#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarnel {

// The single-byte code page of list files, which keeps them interchangeable with
// German Windows systems.

// Every byte becomes exactly one character; the five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) become the character with the byte's own code.
QString DecodeWindows1252(QByteArrayView bytes);

// One byte a character. A character the code page lacks becomes its best-fit
// substitute: a letter with a diacritic the code page does not have becomes its base
// letter ("ā" → "a", "ł" → "l"), a typographic character becomes its plain look-alike
// ("‐" → "-", "′" → "'", a full-width "Ａ" → "A"), anything else "?". A surrogate pair
// is one character. Decomposed text is composed first, so "a" + combining diaeresis
// is written as "ä".
QByteArray EncodeWindows1252(QStringView text);

// The bytes of EncodeWindows1252 when they read back to the text (or to its composed
// form: "a" + combining diaeresis is held as "ä"); nothing when a character would
// become a substitute.
std::optional<QByteArray> EncodeWindows1252Exactly(QStringView text);

// One byte below 80 a character, for a file the user asked to have in plain ASCII:
// the code page's substitute first, then a character of the page's upper half becomes
// its base letter or plain look-alike ("ä" → "a", "„" → '"', "–" → "-"), and "?" where
// there is none ("ß", "€"). Read back, the file gives that folded text.
QByteArray EncodeAscii(QStringView text);

} // namespace tarnel
