#include "text/LoneSurrogates.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

const QChar High(char16_t(0xD83D));
const QChar Low(char16_t(0xDE00));
const QChar Fffd(QChar::ReplacementCharacter);

// Only the halves without a partner are replaced; a pair, and U+FFFE, U+FFFF and
// controls (which are characters, if odd ones) stay.
TEST(LoneSurrogates, OnlyTheHalvesWithoutAPartnerBecomeTheReplacementCharacter)
{
    const struct {
        const char* name;
        QString text;
        QString replaced;
    } cases[] = {
        { "empty", QString(), QString() },
        { "none", u"tee grün \uFFFE\uFFFF\x01"_s, u"tee grün \uFFFE\uFFFF\x01"_s },
        { "pair", u"a"_s + High + Low + u"b"_s, u"a"_s + High + Low + u"b"_s },
        { "high inside", u"a"_s + High + u"b"_s, u"a"_s + Fffd + u"b"_s },
        { "high at the end", u"a"_s + High, u"a"_s + Fffd },
        { "low at the start", QString(Low) + u"a"_s, QString(Fffd) + u"a"_s },
        { "high before a pair", QString(High) + High + Low, QString(Fffd) + High + Low },
        { "pair after a low", QString(Low) + High + Low, QString(Fffd) + High + Low },
        { "reversed", QString(Low) + High, QString(Fffd) + Fffd },
        { "two highs", QString(High) + High, QString(Fffd) + Fffd },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceLoneSurrogates(c.text), c.replaced) << c.name;
}

TEST(LoneSurrogates, AWellFormedTextIsNotCopied)
{
    const QString text = QString::fromUtf8("Grüße 😀"); // on the heap, as a list's text is
    EXPECT_TRUE(ReplaceLoneSurrogates(text).isSharedWith(text));
}

} // namespace
