#include "overview/QuestionOverview.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tarnel;

namespace {

const QStringList questionWords{QStringLiteral("wie"), QStringLiteral("was"), QStringLiteral("warum"),
                                QStringLiteral("wofür"), QStringLiteral("wo")};
const QStringList prepositions{QStringLiteral("für"), QStringLiteral("mit"), QStringLiteral("über"),
                               QStringLiteral("gegen"), QStringLiteral("statt")};
const QStringList comparisons{QStringLiteral("vs"), QStringLiteral("oder"), QStringLiteral("gegen"),
                              QStringLiteral("besser als")};

QStringList allWords()
{
    return questionWords + prepositions + comparisons;
}

// The group the one suggestion falls into, for keyword "kaffee".
QString groupOf(const QString& suggestion, const QStringList& words = allWords())
{
    const QuestionOverview overview
        = GroupSuggestions({QStringList{suggestion}, words, QStringList{QStringLiteral("kaffee")}, {}});
    if (overview.groups.size() != 1)
        return QStringLiteral("<%1 groups>").arg(overview.groups.size());
    return overview.groups.first().word;
}

struct GroupCase {
    const char* suggestion;
    const char* group;
};

class GroupOfSuggestion : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupOfSuggestion, FallsIntoTheFirstGroupWhoseWholeWordItContains)
{
    const GroupCase& c = GetParam();
    EXPECT_EQ(groupOf(QString::fromUtf8(c.suggestion)), QString::fromUtf8(c.group)) << c.suggestion;
}

INSTANTIATE_TEST_SUITE_P(Table, GroupOfSuggestion, testing::Values(
    // The word at the start, in the middle, at the end.
    GroupCase{"wie kaffee kochen", "wie"},
    GroupCase{"kaffee wie espresso", "wie"},
    GroupCase{"kaffee kochen wie", "wie"},
    // Whole words only: "wie" is not in "wiener", "wo" not in "woche", "für" not in "fürth".
    GroupCase{"wiener kaffee", "Sonstige"},
    GroupCase{"kaffee der woche", "Sonstige"},
    GroupCase{"kaffee fürth", "Sonstige"},
    GroupCase{"kaffeewie", "Sonstige"},
    // Umlauts are letters: "über" is a word of its own, "überall" is not it.
    GroupCase{"kaffee über nacht", "über"},
    GroupCase{"kaffee überall", "Sonstige"},
    GroupCase{"kaffee für büro", "für"},
    // Punctuation and digits around the word bound it; digits belong to a word.
    GroupCase{"kaffee (mit) zucker", "mit"},
    GroupCase{"kaffee-mit-milch", "mit"},
    GroupCase{"wie? kaffee", "wie"},
    GroupCase{"kaffee 2mit", "Sonstige"},
    // Case does not matter, sharp s and its capital included.
    GroupCase{"WIE KAFFEE", "wie"},
    GroupCase{"Kaffee Für Kinder", "für"},
    GroupCase{"KAFFEE STATT TEE", "statt"},
    // "ü" written as "u" and a combining diaeresis is the same word.
    GroupCase{"kaffee fu\xcc\x88r kinder", "für"},
    // The first group in the order of the words, not the first word in the text.
    GroupCase{"kaffee mit milch wie", "wie"},
    GroupCase{"kaffee gegen kopfschmerzen", "gegen"},
    GroupCase{"tee oder kaffee mit milch", "mit"},
    // A phrase is matched as its words in a row.
    GroupCase{"tee besser als kaffee", "besser als"},
    GroupCase{"tee als besser kaffee", "Sonstige"},
    GroupCase{"tee besser  als kaffee", "besser als"}));

// Case is ignored with Unicode's full case folding: "ß" and its capital match "SS",
// a ligature its letters. The group keeps the word file's spelling, the suggestion its own.
TEST(GroupSuggestions, FullCaseFoldingMatchesSharpSAndLigatures)
{
    const struct {
        const char* groupWord;
        const char* suggestion;
        bool matches;
    } cases[] = {
        {"weiß", "kaffee WEISS", true},
        {"WEISS", "kaffee weiß", true},
        {"straße", "kaffee STRASSE", true},
        {"straße", "kaffee Strasse", true},
        {"groß", "kaffee GROẞ", true},
        {"gross", "kaffee groẞ", true},
        {"groß", "kaffee groß", true},
        {"finden", "kaffee ﬁnden", true}, // the ligature "fi"
        {"ﬀ", "kaffee FF", true}, // the ligature "ff" as a group word
        {"besser als", "kaffee BEẞER ALS", true},
        {"weiß", "kaffee weis", false},
        {"straße", "kaffee strase", false},
        {"groß", "kaffee großer", false},
        {"ss", "kaffee ß", true},
        {"s", "kaffee ß", false},
    };
    for (const auto& c : cases) {
        const QString word = QString::fromUtf8(c.groupWord);
        const QString suggestion = QString::fromUtf8(c.suggestion);
        SCOPED_TRACE(std::string(c.groupWord) + " / " + c.suggestion);
        const QuestionOverview overview
            = GroupSuggestions({QStringList{suggestion}, QStringList{word}, QStringList{QStringLiteral("kaffee")}, {}});
        ASSERT_EQ(overview.groups.size(), 1);
        EXPECT_EQ(overview.groups[0].word, c.matches ? word : OtherGroupName);
        EXPECT_EQ(overview.groups[0].members, QStringList{suggestion});
    }
}

// The keyword's own words are found with the same folding: "STRASSE" is no group word
// for the keyword "straße".
TEST(GroupSuggestions, KeywordWordsAreFoldedFully)
{
    const QuestionOverview overview = GroupSuggestions(
        {{QStringLiteral("wie STRASSE reinigen")}, {QStringLiteral("STRASSE"), QStringLiteral("wie")},
         {QStringLiteral("Straße")}, QStringLiteral("projekt")});
    ASSERT_EQ(overview.groups.size(), 1);
    EXPECT_EQ(overview.groups[0].word, QStringLiteral("wie"));
    EXPECT_EQ(overview.centre, QStringLiteral("Straße"));
}

TEST(GroupSuggestions, GroupsKeepWordFileOrderAndListOrderWithOthersLast)
{
    const QuestionOverview overview = GroupSuggestions({
        {QStringLiteral("kaffee vs tee"), QStringLiteral("kaffee maschine"), QStringLiteral("was kostet kaffee"),
         QStringLiteral("kaffee für hunde"), QStringLiteral("wie kaffee mahlen"), QStringLiteral("was ist kaffee")},
        allWords(), {QStringLiteral("kaffee")}, QStringLiteral("projekt")});
    ASSERT_EQ(overview.groups.size(), 5);
    const QStringList order{overview.groups[0].word, overview.groups[1].word, overview.groups[2].word,
                            overview.groups[3].word, overview.groups[4].word};
    EXPECT_EQ(order, (QStringList{QStringLiteral("wie"), QStringLiteral("was"), QStringLiteral("für"),
                                  QStringLiteral("vs"), QStringLiteral("Sonstige")}));
    EXPECT_EQ(overview.groups[1].members,
              (QStringList{QStringLiteral("was kostet kaffee"), QStringLiteral("was ist kaffee")}));
    EXPECT_EQ(overview.total(), 6);
    EXPECT_EQ(overview.centre, QStringLiteral("kaffee"));
}

TEST(GroupSuggestions, TheKeywordsOwnWordsAreNoGroupWords)
{
    // Every suggestion of "kaffee mit milch" contains "mit"; it tells nothing.
    const QuestionOverview overview = GroupSuggestions({
        {QStringLiteral("kaffee mit milch kalorien"), QStringLiteral("wie kaffee mit milch machen")}, allWords(),
        {QStringLiteral("Kaffee mit Milch")}, QStringLiteral("projekt")});
    ASSERT_EQ(overview.groups.size(), 2);
    EXPECT_EQ(overview.groups[0].word, QStringLiteral("wie"));
    EXPECT_EQ(overview.groups[1].word, QStringLiteral("Sonstige"));
    EXPECT_EQ(overview.groups[1].members, QStringList{QStringLiteral("kaffee mit milch kalorien")});
    EXPECT_EQ(overview.centre, QStringLiteral("Kaffee mit Milch"));
}

TEST(GroupSuggestions, AfterAnExpansionTheKeywordIsWhatEveryLineShares)
{
    // "Fragen" put a question word before each keyword; the keyword is what stays.
    const QStringList keywords{QStringLiteral("wie kaffee"), QStringLiteral("was kaffee"),
                               QStringLiteral("warum kaffee")};
    const QuestionOverview overview = GroupSuggestions(
        {{QStringLiteral("wie kaffee kochen"), QStringLiteral("warum kaffee bitter")}, allWords(), keywords, {}});
    ASSERT_EQ(overview.groups.size(), 2);
    EXPECT_EQ(overview.groups[0].word, QStringLiteral("wie"));
    EXPECT_EQ(overview.groups[1].word, QStringLiteral("warum"));
    EXPECT_EQ(overview.centre, QStringLiteral("kaffee"));
}

TEST(GroupSuggestions, UnrelatedKeywordsShareNothingAndTheProjectNameIsTheCentre)
{
    const QuestionOverview overview = GroupSuggestions(
        {{QStringLiteral("tee mit zitrone")}, allWords(), {QStringLiteral("tee"), QStringLiteral("kaffee"), {}},
         QStringLiteral("Getränke")});
    EXPECT_EQ(overview.centre, QStringLiteral("Getränke"));
    ASSERT_EQ(overview.groups.size(), 1);
    EXPECT_EQ(overview.groups[0].word, QStringLiteral("mit"));
}

TEST(GroupSuggestions, EmptyListsGiveNoGroups)
{
    EXPECT_TRUE(GroupSuggestions({{}, allWords(), {}, QStringLiteral("p")}).groups.isEmpty());
    EXPECT_TRUE(GroupSuggestions({{QString(), QStringLiteral("   ")}, allWords(), {}, {}}).groups.isEmpty());
    // No group words at all: everything is "Sonstige".
    const QuestionOverview noWords = GroupSuggestions({{QStringLiteral("wie kaffee")}, {}, {}, {}});
    ASSERT_EQ(noWords.groups.size(), 1);
    EXPECT_EQ(noWords.groups[0].word, QStringLiteral("Sonstige"));
}

TEST(GroupSuggestions, EditedWordFilesDecide)
{
    // A word file may hold blanks around a word, empty lines, a word twice, any case.
    const QStringList edited{QStringLiteral("  Wieso "), QString(), QStringLiteral("WIESO"), QStringLiteral("ab"),
                             QStringLiteral("   ")};
    const QuestionOverview overview = GroupSuggestions(
        {{QStringLiteral("wieso kaffee"), QStringLiteral("kaffee ab wann"), QStringLiteral("wie kaffee")}, edited,
         {QStringLiteral("kaffee")}, {}});
    ASSERT_EQ(overview.groups.size(), 3);
    EXPECT_EQ(overview.groups[0].word, QStringLiteral("Wieso"));
    EXPECT_EQ(overview.groups[1].word, QStringLiteral("ab"));
    EXPECT_EQ(overview.groups[2].members, QStringList{QStringLiteral("wie kaffee")});
}

TEST(GroupSuggestions, ASuggestionCountsOnceAndKeepsItsText)
{
    const QuestionOverview overview = GroupSuggestions(
        {{QStringLiteral("Wie Kaffee"), QStringLiteral("Wie Kaffee"), QStringLiteral(" wie kaffee ")}, allWords(),
         {QStringLiteral("kaffee")}, {}});
    ASSERT_EQ(overview.groups.size(), 1);
    EXPECT_EQ(overview.groups[0].members, (QStringList{QStringLiteral("Wie Kaffee"), QStringLiteral(" wie kaffee ")}));
    const QList<QStringList> rows = OverviewRows(overview);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("wie"), QStringLiteral(" wie kaffee ")}));
}

} // namespace
