// The grid measurer's cheap comparison, against measuring with the font itself.

#include "gui/GridTextMeasurer.h"

#include "ViewTestSupport.h"
#include "feeds/QuestionHarvest.h"
#include "gui/WindowFont.h"

#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Pieces of grid texts: German questions and links, and what would break a sum of
// advances: tab stops, ligatures, kerning pairs, combining marks, right-to-left and
// shaped scripts (Devanagari, Thai), characters from fallback fonts, invisible ones, a
// letter that capitals double.
const QStringList Pieces { u"Wie lange"_s, u" braucht"_s, u" ein Hund"_s, u"für"_s, u" Übung"_s, u"ß"_s, u"Nr. "_s,
    u"0"_s, u"1"_s, u"7"_s, u"42"_s, u"?"_s, u"!"_s, u"…"_s, u"„Zitat“"_s, u"–"_s, u"€"_s, u"https://"_s,
    u"www.example.invalid/"_s, u"frage/"_s, u"<p>"_s, u"</p>"_s, u"AV"_s, u"To"_s, u"Ty"_s, u"fi"_s, u"ffl"_s, u"W"_s,
    u"m"_s, u"i"_s, u"l"_s, u" "_s, u"\u00a0"_s, u"\t"_s, u"\u00ad"_s, u"\u200b"_s, u"e\u0301"_s, u"\ufb01"_s,
    u"αβγΩ"_s, u"жЩ"_s, u"سلام"_s, u"שלום"_s, u"(1)"_s, u"中文"_s, u"😀"_s, u"\u2028"_s, u"\u0915\u094d\u0937"_s,
    u"\u0e44\u0e17\u0e22"_s };

QString randomText(QRandomGenerator& random)
{
    QString text;
    for (int n = random.bounded(12); n > 0; --n)
        text += Pieces[random.bounded(static_cast<int>(Pieces.size()))];
    return text;
}

// A measurer that counts the texts the comparison spared.
class CountingMeasurer final : public TextMeasurer {
public:
    explicit CountingMeasurer(const TextMeasurer& inner)
        : inner_(inner)
    { }
    int textWidth(const QString& text) const override { return inner_.textWidth(text); }
    bool isNoWiderThan(const QString& text, const QString& measured) const override
    {
        const bool noWider = inner_.isNoWiderThan(text, measured);
        spared += noWider ? 1 : 0;
        return noWider;
    }
    mutable int spared = 0;

private:
    const TextMeasurer& inner_;
};

struct FontCase {
    const char* name;
    std::function<void(QFont&)> change;
    bool spares; // whether the comparison must spare many of the texts
};

class ComparisonTest : public ::testing::TestWithParam<FontCase> { };

// "No wider" is never said of a wider text, in the grid's font and in fonts that space,
// shape or capitalise their texts. The texts are compared with each other and with a
// ladder of texts a few pixels apart, which finds any text said to be narrower than it is.
TEST_P(ComparisonTest, NeverCallsAWiderTextNoWider)
{
    QTableView grid;
    QFont font = GridFont();
    GetParam().change(font);
    grid.setFont(font);
    GridTextMeasurer measurer;
    measurer.measureIn(&grid);
    const QFontMetrics metrics(grid.font());

    QRandomGenerator random(77);
    QStringList texts = Pieces;
    for (int i = 0; i < 300; ++i) {
        texts << randomText(random);
        // The same pieces in another order are often just as wide.
        QStringList words = texts.constLast().split(u' ');
        std::shuffle(words.begin(), words.end(), random);
        texts << words.join(u' ');
    }
    QStringList references = texts;
    const QString ladder = u"il.i,l:i;l!i|l'"_s.repeated(12);
    for (qsizetype n = 0; n <= ladder.size(); ++n)
        references << ladder.first(n);

    std::vector<int> widths;
    for (const QString& text : std::as_const(texts))
        widths.push_back(metrics.horizontalAdvance(text));

    int saidNoWider = 0;
    for (const QString& reference : std::as_const(references)) {
        const int referenceWidth = metrics.horizontalAdvance(reference);
        for (qsizetype t = 0; t < texts.size(); ++t) {
            if (!measurer.isNoWiderThan(texts[t], reference))
                continue;
            ++saidNoWider;
            ASSERT_LE(widths[static_cast<size_t>(t)], referenceWidth)
                << texts[t].toStdString() << " | " << reference.toStdString();
        }
    }
    if (GetParam().spares) {
        EXPECT_GT(saidNoWider, 10000);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, ComparisonTest,
    ::testing::Values(FontCase { "GridFont", [](QFont&) {}, true },
        FontCase { "LargeBoldItalic",
            [](QFont& f) {
                f.setPointSize(17);
                f.setBold(true);
                f.setItalic(true);
            },
            true },
        FontCase { "LetterSpacing", [](QFont& f) { f.setLetterSpacing(QFont::AbsoluteSpacing, 3); }, false },
        FontCase { "WordSpacing", [](QFont& f) { f.setWordSpacing(9); }, false },
        FontCase { "Capitals", [](QFont& f) { f.setCapitalization(QFont::AllUppercase); }, false },
        FontCase { "Shaped", [](QFont& f) { f.setStyleStrategy(QFont::PreferDefault); }, false }),
    [](const ::testing::TestParamInfo<FontCase>& tested) { return std::string(tested.param.name); });

// The widths of the result grid's columns are those of measuring every cell with the
// font, while most cells are spared.
TEST(GridTextMeasurer, WideningGivesTheWidthsOfMeasuringEveryCell)
{
    const QFontMetrics metrics(GridFont());
    GridTextMeasurer measurer; // the grid not yet built: its font stands in
    QRandomGenerator random(4711);
    int spared = 0;
    for (int round = 0; round < 20; ++round) {
        StringGridModel grid;
        grid.setColCount(4);
        grid.setRowCount(300);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 300; ++row)
                grid.setCell(col, row, row % 3 == 0 ? randomText(random) : Pieces[random.bounded(8)] + u"?"_s);
        const auto min = static_cast<quint16>(random.bounded(100));

        const CountingMeasurer counting(measurer);
        WidenGridColumns(grid, min, counting);
        spared += counting.spared;

        for (int col = 0; col < 4; ++col) {
            int widest = 0;
            for (int row = 0; row < 300; ++row)
                widest = std::max(widest, metrics.horizontalAdvance(grid.cell(col, row)));
            const int expected = widest > min ? widest + 6 : StringGridModel::DefaultColWidth;
            ASSERT_EQ(grid.colWidth(col), expected) << "round " << round << ", column " << col;
        }
    }
    EXPECT_GT(spared, 20 * 4 * 300 / 2);
}

} // namespace
} // namespace tarnel::test
