/*
 * Checks that decoding and encoding undo each other for all 256 bytes, and what encoding makes of
 * text outside the code page: a best fit, a composed letter or a question mark.
 */
#include "text/Windows1252.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    // The counter is an int because an unsigned char could not reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

TEST(Windows1252, EveryByteIsOneCharacterAndComesBackUnchanged)
{
    const QString text = DecodeWindows1252(allBytes());
    // Stops the test here on a wrong size, since the indexing below needs all 256 characters.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE4], QChar(u'ä'));
    // The page assigns these five bytes no character; each decodes to the code point of its own
    // number, which keeps the round trip lossless.
    for (const int undefined : { 0x81, 0x8D, 0x8F, 0x90, 0x9D })
        EXPECT_EQ(text[undefined], QChar(undefined));
    EXPECT_EQ(EncodeWindows1252(text), allBytes());
}

TEST(Windows1252, ACharacterTheCodePageLacksGetsItsBestFit)
{
    // A hex escape takes in every hex digit that follows, so the literal with \xDF is cut before
    // the "e".
    const struct {
        const char* what;
        QString text;
        QByteArray bytes;
    } cases[] = {
        { "base letters, or the nearest letter the page has", u"ā ł Ł ő ș ı ǖ"_s, "a l L o s i \xFC" },
        { "capital sharp s", u"Straße ẞ"_s, QByteArray("Stra\xDF") + "e \xDF" },
        { "hyphens and minus", u"‐‑−‒―"_s, "-----" },
        { "quotes and primes", u"‛‟′″"_s, "'\"'\"" },
        { "full width", u"Ａｂ１　x"_s, "Ab1 x" },
        { "typographic spaces", u"a\u2002b\u202Fc"_s, "a b c" },
        { "circled, superscript, subscript", u"①⁴₂"_s, "142" },
        { "Ohm is Greek, Kelvin a K", u"\u2126 \u212A \u212B"_s, "? K \xC5" },
        { "no look-alike", u"中文 →"_s, "?? ?" },
        { "a ligature is no one character", u"ﬁ"_s, "?" },
        { "the page has these", u"€ „x“ – …"_s, "\x80 \x84x\x93 \x96 \x85" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeWindows1252(c.text), c.bytes) << c.what;
}

TEST(Windows1252, DecomposedLettersAreComposedBeforeTheyAreWritten)
{
    EXPECT_EQ(EncodeWindows1252(u"Suchvorschla\u0308ge"_s), QByteArray("Suchvorschl\xE4ge"));
    // No composed q with tilde exists, so the mark is dropped; e takes the first acute (\xE9) and
    // loses the second.
    EXPECT_EQ(EncodeWindows1252(u"q\u0303 e\u0301\u0301"_s), QByteArray("q \xE9"));
    EXPECT_EQ(EncodeWindows1252(u"\u0301a"_s), QByteArray("?a"));
    // A line keeps its unknown diacritic inside a list as it does alone.
    EXPECT_EQ(EncodeWindows1252(u"x\r\n\u0301a\r\u0308\n\uFE0A"_s), QByteArray("x\r\n?a\r?\n?"));
}

TEST(Windows1252, ASurrogatePairIsOneCharacterAndALoneSurrogateIsUnknown)
{
    EXPECT_EQ(EncodeWindows1252(u"a\U0001F600b"_s), QByteArray("a?b"));
    EXPECT_EQ(EncodeWindows1252(u"\U0001D400"_s), QByteArray("A")); // mathematical bold A
    const QChar lone[] = { QChar(0xD800), QChar(u'a'), QChar(0xDC00) };
    EXPECT_EQ(EncodeWindows1252(QString(lone, 3)), QByteArray("?a?"));
}

TEST(Windows1252, NulIsWrittenAsAByte)
{
    // The length 3 is needed: without it QByteArray would stop at the NUL and hold only "a".
    EXPECT_EQ(EncodeWindows1252(u"a\0ł"_s), QByteArray("a\0l", 3));
}

} // namespace
