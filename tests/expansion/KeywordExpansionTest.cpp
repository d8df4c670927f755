/*
 * Puts keywords and words into text boxes, lets MultiplyKeywords replace the keywords by their
 * combinations and compares the complete text, line ends included. The table covers both word
 * places, empty lists and lines, and repetitions; a separate test feeds the result of one
 * expansion into the next. The word list must come out unchanged and the scratch box empty.
 */
#include "expansion/KeywordExpansion.h"
#include "lists/TextBoxList.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct ExpansionCase {
    const char* name;
    QString keywords;
    QString words;
    QString phrases;
    // Cases that name no place put the word first.
    WordPlace place = WordPlace::BeforeKeyword;
};

class KeywordExpansionTest : public testing::TestWithParam<ExpansionCase> {};

TEST_P(KeywordExpansionTest, ReplacesTheKeywordsByTheDistinctPhrases)
{
    const ExpansionCase& c = GetParam();
    TextBoxModel keywords;
    TextBoxModel words;
    TextBoxModel scratch;
    keywords.setText(c.keywords);
    words.setText(c.words);

    MultiplyKeywords(keywords, TextBoxList(words), scratch, c.place);

    EXPECT_EQ(keywords.text(), c.phrases);
    EXPECT_TRUE(scratch.text().isEmpty());
    EXPECT_EQ(words.text(), c.words);
    // Updates begun on the keyword box must also be ended, even when a list is empty and there is
    // nothing to combine.
    EXPECT_EQ(keywords.updateCount(), 0);
}

// Repetitions are judged by the finished phrase, not by keyword or word. In the last case "kaffee"
// + "für für" and "kaffee für" + "für" are the same phrase, so 3 * 3 = 9 combinations shrink to 3
// lines, each where it first appeared.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordExpansionTest,
    testing::Values(
        ExpansionCase{"KeywordMajorWordFirst", u"garten\r\npool"_s, u"wie\r\nwas\r\n"_s,
                      u"wie garten\r\nwas garten\r\nwie pool\r\nwas pool\r\n"_s},
        ExpansionCase{"EmptyKeywordList", {}, u"wie\r\nwas\r\n"_s, {}},
        ExpansionCase{"EmptyWordListEmptiesTheKeywords", u"garten\r\npool\r\n"_s, {}, {}},
        ExpansionCase{"EmptyKeywordLineGivesATrailingBlank", u"garten\r\n\r\npool"_s, u"wie"_s,
                      u"wie garten\r\nwie \r\nwie pool\r\n"_s},
        ExpansionCase{"EmptyWordLineGivesALeadingBlank", u"garten"_s, u"wie\r\n\r\nwas"_s,
                      u"wie garten\r\n garten\r\nwas garten\r\n"_s},
        ExpansionCase{"RepeatedKeywordAndWordGiveEachPhraseOnce", u"pool\r\ngarten\r\npool"_s,
                      u"wie\r\nwie\r\nwas"_s, u"wie pool\r\nwas pool\r\nwie garten\r\nwas garten\r\n"_s},
        ExpansionCase{"NothingIsTrimmedOrFolded", u" Küche  alt \r\nküche"_s, u"Wie\r\nwie "_s,
                      u"Wie  Küche  alt \r\nwie   Küche  alt \r\nWie küche\r\nwie  küche\r\n"_s},
        ExpansionCase{"APhraseStaysOneLineWhateverItHolds", u"a\nb"_s, u"wo"_s, u"wo a\nb\r\n"_s},
        ExpansionCase{"AfterKeywordMajor", u"kaffee\r\ntee"_s, u"für\r\nvs\r\n"_s,
                      u"kaffee für\r\nkaffee vs\r\ntee für\r\ntee vs\r\n"_s, WordPlace::AfterKeyword},
        ExpansionCase{"AfterEmptyWordLineGivesATrailingBlank", u"kaffee"_s, u"a\r\n\r\nb"_s,
                      u"kaffee a\r\nkaffee \r\nkaffee b\r\n"_s, WordPlace::AfterKeyword},
        ExpansionCase{"AfterRepeatedPhrasesOnceInFirstPlace", u"kaffee\r\nkaffee für\r\nkaffee"_s,
                      u"für\r\nfür für\r\nfür"_s,
                      u"kaffee für\r\nkaffee für für\r\nkaffee für für für\r\n"_s, WordPlace::AfterKeyword}),
    [](const testing::TestParamInfo<ExpansionCase>& param) { return std::string(param.param.name); });

// One keyword becomes two phrases, then four. The first result ends with a line break, and that
// must not count as an empty keyword, or the second pass would add "wie " and "was ".
TEST(KeywordExpansion, ExpandingTwiceMultipliesThePhrasesAgain)
{
    TextBoxModel keywords;
    TextBoxModel words;
    TextBoxModel scratch;
    keywords.setText(u"garten"_s);
    words.setText(u"wie\r\nwas"_s);

    MultiplyKeywords(keywords, TextBoxList(words), scratch);
    MultiplyKeywords(keywords, TextBoxList(words), scratch);

    EXPECT_EQ(keywords.text(), u"wie wie garten\r\nwas wie garten\r\nwie was garten\r\nwas was garten\r\n"_s);
}

} // namespace
} // namespace tarnel::test
