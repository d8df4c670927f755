/*
 * Checks which character set a response body is decoded by, given the charset name in its content
 * type. One parameterised test is fed from three tables: names that select a set, sets whose byte
 * order matters, and names that must fall back to ISO-8859-1. A separate test asks for a working
 * decoder for each name the table lists, since a missing one would not show up as an error.
 */
#include "net/http/BodyText.h"

#include "support/QtPrinters.h"
#include "text/CharsetNames.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

struct CharsetCase {
    const char* charset;
    // A body with zero bytes needs its length given, as in QByteArray("\x00k", 2); from a bare
    // literal it would end at the first zero.
    QByteArray body;
    QString text;
};

// Has to be in the namespace of CharsetCase, where GoogleTest finds it by argument-dependent
// lookup.
void PrintTo(const CharsetCase& c, std::ostream* os)
{
    *os << "charset=" << c.charset;
}

class CharsetNames : public testing::TestWithParam<CharsetCase> { };

// A name or alias of the registry, in any case, decodes by its set; every other name,
// also one the decoder itself would know, reads the bytes as ISO-8859-1.
TEST_P(CharsetNames, DecodeByTheRegistrysNamesOnly)
{
    const QByteArray contentType = "text/plain; charset=" + QByteArray(GetParam().charset);
    EXPECT_EQ(http::DecodeBody(GetParam().body, contentType), GetParam().text) << GetParam().charset;
}

// Tests are named by index because charset names contain characters such as '-' and ':' that test
// names may not have. Most bodies read differently as ISO-8859-1, so a fallback would be noticed:
// 0xA4 is € in ISO-8859-15 but ¤ there.
INSTANTIATE_TEST_SUITE_P(Registry, CharsetNames,
    testing::Values(CharsetCase { "csUTF8", "k\xC3\xBC", QStringLiteral("kü") },
        CharsetCase { "CSutf8", "k\xC3\xBC", QStringLiteral("kü") },
        CharsetCase { "csWindows1252", "\x80", QStringLiteral("€") },
        CharsetCase { "cswindows1250", "\x8A", QStringLiteral("Š") },
        CharsetCase { "csISO885915", "\xA4", QStringLiteral("€") },
        CharsetCase { "Latin-9", "\xA4", QStringLiteral("€") },
        CharsetCase { "ISO_8859-1:1987", "\x80\xE4", QStringLiteral("\u0080ä") },
        CharsetCase { "L1", "\x80\xE4", QStringLiteral("\u0080ä") },
        CharsetCase { "ANSI_X3.4-1968", "abc", QStringLiteral("abc") },
        CharsetCase { "ISO_8859-8-I", "\xE0", QStringLiteral("א") },
        CharsetCase { "koi8-r", "\xC1", QStringLiteral("а") },
        CharsetCase { "MS_Kanji", "\x82\xA0", QStringLiteral("あ") },
        CharsetCase { "csEUCPkdFmtJapanese", "\xA4\xA2", QStringLiteral("あ") },
        CharsetCase { "windows-936", "\xC4\xE3", QStringLiteral("你") },
        CharsetCase { "csBig5", "\xA4\x40", QStringLiteral("一") }, CharsetCase { "437", "\x80", QStringLiteral("Ç") },
        CharsetCase { "ebcdic-cp-us", "\xC1\x81", QStringLiteral("Aa") },
        CharsetCase { "ebcdic-de-273+euro", "\x9F", QStringLiteral("€") },
        CharsetCase { "csUnicode11UTF7", "a+AOQ-", QStringLiteral("aä") }),
    [](const testing::TestParamInfo<CharsetCase>& param) { return std::to_string(param.index); });

// UTF-16 and UTF-32 take their byte order from a byte-order mark and are big-endian
// without one, whatever the machine's order.
INSTANTIATE_TEST_SUITE_P(ByteOrder, CharsetNames,
    testing::Values(CharsetCase { "csUTF16", QByteArray("\x00k\x00\xFC", 4), QStringLiteral("kü") },
        CharsetCase { "UTF-16", QByteArray("\xFF\xFEk\x00", 4), QStringLiteral("k") },
        CharsetCase { "UTF-16", QByteArray("\xFE\xFF\x00k", 4), QStringLiteral("k") },
        CharsetCase { "UTF-16LE", QByteArray("k\x00", 2), QStringLiteral("k") },
        CharsetCase { "ISO-10646-UCS-2", QByteArray("\x00k", 2), QStringLiteral("k") },
        CharsetCase { "UTF-32", QByteArray("\x00\x00\x00k", 4), QStringLiteral("k") },
        CharsetCase { "csUTF32", QByteArray("\xFF\xFE\x00\x00k\x00\x00\x00", 8), QStringLiteral("k") },
        CharsetCase { "UTF-32LE", QByteArray("k\x00\x00\x00", 4), QStringLiteral("k") }),
    [](const testing::TestParamInfo<CharsetCase>& param) { return std::to_string(param.index); });

// The fallback gives one character per byte, so the UTF-8 bytes C3 BC come out as "Ã¼" instead of
// "ü", and 0x80 as U+0080 instead of €. In the last case the comma does not start a second choice:
// utf-8 behind it is not used.
INSTANTIATE_TEST_SUITE_P(NotInTheRegistry, CharsetNames,
    testing::Values(CharsetCase { "utf8", "k\xC3\xBC", QStringLiteral("kÃ¼") },
        CharsetCase { "cp1252", "\x80", QStringLiteral("\u0080") },
        CharsetCase { "UTF_8", "k\xC3\xBC", QStringLiteral("kÃ¼") },
        CharsetCase { "ibm-1204", QByteArray("\x00k", 2), QString::fromLatin1(QByteArray("\x00k", 2)) },
        CharsetCase { "Locale", "\xE4", QStringLiteral("ä") },
        CharsetCase { "csISOLatin1,utf-8", "k\xC3\xBC", QStringLiteral("kÃ¼") }),
    [](const testing::TestParamInfo<CharsetCase>& param) { return std::to_string(param.index); });

// A set whose decoder is missing would be read as ISO-8859-1 without a word.
TEST(CharsetNames, EverySetOfTheTableHasADecoder)
{
    // Apart from the Unicode encodings, Latin-1 and the system's own, QStringDecoder relies on
    // ICU, so the result depends on how Qt was built as well as on the table. EXPECT lets the loop
    // go on and report every missing name in one run.
    for (const QByteArray& name : text::DecoderNames())
        EXPECT_TRUE(QStringDecoder(name.constData()).isValid()) << name.constData();
}

} // namespace
} // namespace tarnel::test
