/*
 * Checks ApplyChain against a plain, slow replace-all on random texts and on a few fixed ones. The
 * replacement steps come from the Google and Bing sources, so the tests cover the chains the
 * harvest really uses.
 */
#include "suggest/ReplacementChain.h"
#include "suggest/SuggestionSource.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace tarnel::test {
namespace {

// The replace-all as its rule reads: scan from the left, copy up to the leftmost
// occurrence, write the replacement, go on behind the occurrence.
QString SlowReplaceAll(const QString& text, const QString& from, const QString& to)
{
    // The pattern must not be empty: it would match everywhere without moving p, and the loop
    // would not end.
    QString result;
    qsizetype p = 0;
    while (p < text.size()) {
        if (text.mid(p, from.size()) == from) {
            result += to;
            p += from.size();
        } else {
            result += text[p];
            ++p;
        }
    }
    return result;
}

TEST(ReplacementChain, MatchesTheSlowRuleOnRandomTexts)
{
    // Texts made of the pieces the chains look for, so that patterns touch, overlap
    // and come out of replaced text.
    const QStringList pieces = {QStringLiteral("<"),       QStringLiteral(">"),      QStringLiteral("\""),
                                QStringLiteral("/"),       QStringLiteral("["),      QStringLiteral("]"),
                                QStringLiteral(","),       QStringLiteral("a"),      QStringLiteral("\r\n"),
                                QStringLiteral("\\"),     QStringLiteral("u00e4"),  QStringLiteral("\\u00fc"),
                                QStringLiteral("\\u00df"), QStringLiteral("\\u00f6"), QStringLiteral("\\u00E4"),
                                QStringLiteral("<suggestion data=\""), QStringLiteral("\"/>")};
    // A fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937 random(20240517);
    for (const SuggestionSource& source : {GoogleSource({}), BingSource({})}) {
        for (int round = 0; round < 2000; ++round) {
            QString text;
            // 0 to 29 pieces, so the empty text is tried too.
            const int length = static_cast<int>(random() % 30);
            for (int i = 0; i < length; ++i)
                text += pieces[static_cast<qsizetype>(random() % pieces.size())];
            // Each step works on the whole output of the one before, and the escapes follow the
            // chain. Another order could give another text.
            QString expected = text;
            for (const Replacement& step : source.chain)
                expected = SlowReplaceAll(expected, step.from.toString(), step.to.toString());
            for (const Replacement& step : source.escapes)
                expected = SlowReplaceAll(expected, step.from.toString(), step.to.toString());
            EXPECT_EQ(ApplyChain(ApplyChain(text, source.chain), source.escapes), expected) << text.toStdString();
        }
    }
}

TEST(ReplacementChain, ReplacedTextIsNotSearchedAgain)
{
    // "aaaaa" is read as aa, aa, a and becomes "aaa"; searching the result again would shrink it
    // further. "<" turns into "<<" once, though the result contains the pattern.
    const Replacement steps[] = {{u"aa", u"a"}, {u"<", u"<<"}};
    EXPECT_EQ(ApplyChain(QStringLiteral("aaaaa<"), steps), QStringLiteral("aaa<<"));
}

struct EscapeCase {
    const char16_t* text;
    const char16_t* expected;
};

class BingEscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(BingEscapeTest, TurnsOnlyTheFourLowerCaseEscapesIntoLetters)
{
    EXPECT_EQ(ApplyChain(QString::fromUtf16(GetParam().text), BingSource({}).escapes),
              QString::fromUtf16(GetParam().expected));
}

// Upper-case hex digits, other letters and a cut-off escape stay as they are. With two backslashes
// the second one begins the escape, so the first remains before the "ä".
INSTANTIATE_TEST_SUITE_P(Cases, BingEscapeTest,
                         testing::Values(EscapeCase{u"k\\u00fcche \\u00e4\\u00df\\u00f6", u"küche äßö"},
                                         EscapeCase{u"\\u00E4 \\u00c4 \\u00e9 \\u00FC", u"\\u00E4 \\u00c4 \\u00e9 \\u00FC"},
                                         EscapeCase{u"\\\\u00e4", u"\\ä"}, EscapeCase{u"\\u00e", u"\\u00e"}));

} // namespace
} // namespace tarnel::test
