/*
 * Puts the same text into the keyword and into the two outer fields of a row, passes the result
 * through cli::MendLoneSurrogates and compares the strings with the expected ones. The cases run
 * from text without surrogates through a proper pair to halves that stand alone or in the wrong
 * order.
 */
#include "Results.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct SurrogateCase {
    const char* name;
    QString text;
    QString mended;
};

void PrintTo(const SurrogateCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoneSurrogates : public testing::TestWithParam<SurrogateCase> { };

// Every keyword and every field of a row is mended; only the halves without a partner
// are replaced.
TEST_P(LoneSurrogates, BecomeTheReplacementCharacter)
{
    const SurrogateCase& c = GetParam();
    cli::Results results = cli::QuestionResults({ c.text });
    // The plain field in the middle shows that mending its neighbours leaves it and the field
    // order unchanged.
    results.rows.push_back({ 0, { c.text, u"text"_s, c.text } });
    cli::MendLoneSurrogates(results);
    EXPECT_EQ(results.keywords, QStringList { c.mended });
    EXPECT_EQ(results.rows.front().fields, (QStringList { c.mended, u"text"_s, c.mended }));
}

// High followed by Low encodes one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. Low
// followed by High is no pair, so both halves are replaced.
const QChar High(char16_t(0xD83D));
const QChar Low(char16_t(0xDE00));
const QChar Fffd(QChar::ReplacementCharacter);

INSTANTIATE_TEST_SUITE_P(Texts, LoneSurrogates,
    testing::Values(SurrogateCase { "None", u"tee grün"_s, u"tee grün"_s },
        SurrogateCase { "Pair", u"a"_s + High + Low + u"b"_s, u"a"_s + High + Low + u"b"_s },
        SurrogateCase { "HighInside", u"a"_s + High + u"b"_s, u"a"_s + Fffd + u"b"_s },
        SurrogateCase { "HighAtTheEnd", u"a"_s + High, u"a"_s + Fffd },
        SurrogateCase { "LowAtTheStart", QString(Low) + u"a"_s, QString(Fffd) + u"a"_s },
        SurrogateCase { "HighBeforeAPair", QString(High) + High + Low, QString(Fffd) + High + Low },
        SurrogateCase { "PairAfterALow", QString(Low) + High + Low, QString(Fffd) + High + Low },
        SurrogateCase { "Reversed", QString(Low) + High, QString(Fffd) + Fffd }),
    [](const testing::TestParamInfo<SurrogateCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnel::test
