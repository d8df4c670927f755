// The escapes of a workbook's cell text: every UTF-16 text comes back from
// EncodeXlsxText and DecodeXlsxText as it was, and what EncodeXlsxText writes is text
// that XML 1.0 can hold, so that no reader refuses the file or loses a character.
//
// The texts are the input read as UTF-16 units (little-endian byte pairs), so that lone
// surrogate halves, U+FFFE and U+FFFF and controls occur, and the input read as a string
// of the pieces an escape is made of, so that escapes and near-escapes touch and overlap.

#include "FuzzCheck.h"
#include "FuzzText.h"
#include "export/XlsxText.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

// Whether the text is a string of characters of XML 1.0: TAB, LF, CR, U+0020 to U+D7FF,
// U+E000 to U+FFFD and the characters beyond U+FFFF as surrogate pairs.
bool isXmlText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1].unicode() < 0xDC00 || text[i + 1].unicode() > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        const bool allowed
            = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            return false;
    }
    return true;
}

void check(const QString& text)
{
    const QString encoded = tarnel::EncodeXlsxText(text);
    FuzzRequire(isXmlText(encoded), "an encoded cell text holds only characters of XML 1.0",
        Shown(text) + u" gives " + Shown(encoded));
    const QString decoded = tarnel::DecodeXlsxText(encoded);
    FuzzRequire(decoded == text, "decoding gives back the encoded text",
        Shown(text) + u" gives " + Shown(encoded) + u" and back " + Shown(decoded));
    // A text without an escape's start and without anything XML cannot hold is written
    // as it is; the escapes are for those alone.
    if (!text.contains(u'_') && isXmlText(text))
        FuzzRequire(encoded == text, "a plain text is written unchanged", Shown(text) + u" gives " + Shown(encoded));
}

QString fromUnits(const std::uint8_t* data, std::size_t size)
{
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    return text;
}

QString fromPieces(const std::uint8_t* data, std::size_t size)
{
    static const QStringList pieces = { QStringLiteral("_"), QStringLiteral("x"), QStringLiteral("X"),
        QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("F"), QStringLiteral("f"), QStringLiteral("D"),
        QStringLiteral("_x"), QStringLiteral("_x00"), QStringLiteral("_x005F_"), QStringLiteral("_x000D_"),
        QStringLiteral("_x0041"), QStringLiteral("_xd800_"), QStringLiteral("_xFFFE_"), QStringLiteral("g"),
        QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\n"), QString(QChar(0x01)), QString(QChar(0x1F)),
        QString(QChar(0xD83D)), QString(QChar(0xDE00)), QString(QChar(0xFFFE)), QString(QChar(0xFFFF)),
        QString(QChar(0xFFFD)), QStringLiteral("ü"), QStringLiteral(" ") };
    QString text;
    for (std::size_t i = 0; i < size; ++i)
        text += pieces[data[i] % pieces.size()];
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(fromUnits(data, size));
    check(fromPieces(data, size));
    return 0;
}
