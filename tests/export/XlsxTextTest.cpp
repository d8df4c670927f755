/*
 * Checks the text escaping of workbooks in both directions. One test encodes each text of the
 * shared hostile list, requires every position of the result to be a character XML can hold, and
 * decodes it back to the same text. As a round trip would also pass if both directions shared a
 * mistake, the other two tests pin exact strings, one for the encoder and one for the decoder.
 */
#include "export/XlsxText.h"

#include "XmlHostileTexts.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

QString Printable(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c.unicode() < 0x20 || c.unicode() > 0x7E ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'))
                                                        : QString(c);
    return out;
}

// Whatever the text, the workbook's form holds only what XML 1.0 can, and reading it
// gives back exactly the text.
TEST(XlsxText, EveryHostileTextComesBackExactly)
{
    for (const QString& text : XmlHostileTexts()) {
        SCOPED_TRACE(Printable(text).toStdString());
        const QString encoded = EncodeXlsxText(text);
        // The index steps through code units, so both halves of a valid surrogate pair must pass.
        for (qsizetype i = 0; i < encoded.size(); ++i)
            EXPECT_TRUE(IsXmlCharacterAt(encoded, i)) << "at " << i << ": " << Printable(encoded).toStdString();
        EXPECT_EQ(DecodeXlsxText(encoded), text) << Printable(encoded).toStdString();
    }
}

// Escaping just the underscore is enough: in "_x005F_x0041_" the decoder turns "_x005F_" into "_",
// and the remaining "x0041_" has no leading underscore to start another escape. Unprotected,
// "_x0041" before U+0001 would be written "_x0041_x0001_" and read back as "Ax0001_".
TEST(XlsxText, EscapesWhatXmlCannotHoldAndTheUnderscoreOfLookalikes)
{
    const struct {
        QString text;
        QString written;
    } cases[] = {
        { QStringLiteral("a\x01z"), QStringLiteral("a_x0001_z") },
        { QString(QChar(0)), QStringLiteral("_x0000_") },
        { QStringLiteral("\x1F\x1B"), QStringLiteral("_x001F__x001B_") },
        { QStringLiteral("\uFFFE\uFFFF"), QStringLiteral("_xFFFE__xFFFF_") },
        { QStringLiteral("a") + QChar(0xD800), QStringLiteral("a_xD800_") },
        { QChar(0xDC00) + QStringLiteral("b"), QStringLiteral("_xDC00_b") },
        { QString(QChar(0xDE00)) + QChar(0xD83D), QStringLiteral("_xDE00__xD83D_") },
        { QStringLiteral("_x0041_"), QStringLiteral("_x005F_x0041_") },
        { QStringLiteral("_x005F_"), QStringLiteral("_x005F_x005F_") },
        { QStringLiteral("_x00e9_"), QStringLiteral("_x005F_x00e9_") },
        // A lookalike that a written escape or the writer's own "_x000D_" would complete.
        { QStringLiteral("_x0041\x01"), QStringLiteral("_x005F_x0041_x0001_") },
        { QStringLiteral("_x0041\r"), QStringLiteral("_x005F_x0041\r") },
        // No escape, so nothing to protect.
        { QStringLiteral("_xZZZZ_"), QStringLiteral("_xZZZZ_") },
        { QStringLiteral("_x41_"), QStringLiteral("_x41_") },
        { QStringLiteral("_x0041"), QStringLiteral("_x0041") },
        { QStringLiteral("x0041_"), QStringLiteral("x0041_") },
        // What XML holds stays as it is.
        { QStringLiteral("tab\tlf\ncr\r"), QStringLiteral("tab\tlf\ncr\r") },
        { QStringLiteral("😀 ä \u0085 \x7F \uFFFD"), QStringLiteral("😀 ä \u0085 \x7F \uFFFD") },
        { QString(), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.text).toStdString());
        EXPECT_EQ(Printable(EncodeXlsxText(c.text)), Printable(c.written));
    }
}

// A workbook of another program may write the hex digits in lower case.
TEST(XlsxText, ReadsEscapesInEitherCase)
{
    // Each escape stands for one UTF-16 unit, so D83D and DE00 decoded side by side form one
    // emoji. Near misses stay literal: a non-hex digit, two digits instead of four, no closing
    // underscore.
    const struct {
        QString written;
        QString text;
    } cases[] = {
        { QStringLiteral("_x000d__x000A_"), QStringLiteral("\r\n") },
        { QStringLiteral("_x00e9_"), QStringLiteral("é") },
        { QStringLiteral("_xd83d__xde00_"), QStringLiteral("😀") },
        { QStringLiteral("_x00g9_ _x41_ _x0041"), QStringLiteral("_x00g9_ _x41_ _x0041") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeXlsxText(c.written), c.text) << c.written.toStdString();
}

} // namespace
} // namespace tarnel::test
