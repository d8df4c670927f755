// Column widening with its unsigned 16-bit rules.

#include "feeds/QuestionHarvest.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// A cell's text is its width in pixels, so that every width can be written down.
class NumberMeasurer final : public TextMeasurer {
public:
    int textWidth(const QString& text) const override { return text.toInt(); }
};

// The same widths, with a cheap comparison as the window's measurer has one: `slack`
// is how far above the text's own width its bound may lie (0: the exact comparison,
// which skips the most). Counts what it measures, per text.
class ComparingMeasurer final : public TextMeasurer {
public:
    explicit ComparingMeasurer(int slack)
        : slack_(slack)
    { }
    int textWidth(const QString& text) const override
    {
        ++timesMeasured[text];
        return text.toInt();
    }
    bool isNoWiderThan(const QString& text, const QString& measured) const override
    {
        return text.toInt() + slack_ <= measured.toInt();
    }
    mutable std::map<QString, int> timesMeasured;

private:
    int slack_;
};

// The widening as the rule reads, every cell measured: the reference for the one that
// skips and caches.
std::vector<int> widenedSlowly(const StringGridModel& grid, quint16 min)
{
    const auto passes = [](int count) { return count <= 0 ? 0 : (count % 65536 == 0 ? 65536 : count % 65536); };
    std::vector<int> widths;
    for (int col = 0; col < grid.colCount(); ++col)
        widths.push_back(grid.colWidth(col));
    for (int col = 0; col < passes(grid.colCount()); ++col) {
        quint16 widest = 0;
        for (int row = 0; row < passes(grid.rowCount()); ++row)
            widest = std::max(widest, static_cast<quint16>(grid.cell(col, row).toInt()));
        if (widest > min)
            widths[static_cast<size_t>(col)] = widest + 6;
    }
    return widths;
}

struct WidthCase {
    std::vector<const char*> cells; // column 0, from row 0
    int before;
    quint16 min;
    int after;
};

class WidenColumnTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidenColumnTest, SetsWidestPlusLineAndFiveOrKeepsTheWidth)
{
    const WidthCase& c = GetParam();
    StringGridModel grid;
    grid.setColCount(1);
    grid.setRowCount(static_cast<int>(c.cells.size()));
    for (size_t r = 0; r < c.cells.size(); ++r)
        grid.setCell(0, static_cast<int>(r), QString::fromLatin1(c.cells[r]));
    grid.setColWidth(0, c.before);

    WidenGridColumns(grid, c.min, NumberMeasurer());

    EXPECT_EQ(grid.colWidth(0), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidenColumnTest,
    ::testing::Values(WidthCase{{"40", "12"}, 64, 40, 64},      // fits within min: kept
                      WidthCase{{"12", "41"}, 64, 40, 47},      // one pixel more: widest + 6
                      WidthCase{{"100"}, 500, 40, 106},         // can narrow a wider column
                      WidthCase{{"30"}, 64, 40, 64},            // never narrows to content below min
                      WidthCase{{"90", "30"}, 64, 40, 96},      // the header row counts
                      WidthCase{{"65577"}, 64, 40, 47},         // measured modulo 65536: 41
                      WidthCase{{"65536", "20"}, 64, 0, 26},    // 65536 is 0
                      WidthCase{{"65535"}, 64, 40, 65541},      // the new width has no 16-bit limit
                      WidthCase{{"1"}, 64, 0, 7}));

// Rows beyond the count modulo 65536 are not measured.
TEST(WidenGridColumns, MeasuresRowsModuloSixteenBits)
{
    struct Case {
        int rows;
        int wideRow;
        int after;
    };
    for (const Case& c : {Case{65536, 65535, 106}, Case{65537, 65536, 64}, Case{65537, 1, 64}, Case{65537, 0, 106}}) {
        StringGridModel grid;
        grid.setColCount(2);
        grid.setRowCount(c.rows);
        grid.setCell(1, c.wideRow, u"100"_s);
        WidenGridColumns(grid, 40, NumberMeasurer());
        EXPECT_EQ(grid.colWidth(1), c.after) << c.rows << " rows, wide row " << c.wideRow;
        EXPECT_EQ(grid.colWidth(0), StringGridModel::DefaultColWidth);
    }
}

// Skipping texts that are no wider than one measured, and measuring each text once,
// give the widths of measuring every cell; widths beyond 16 bits wrap as before, so a
// wrapped text must not become the yardstick of the texts after it.
TEST(WidenGridColumns, SkippingAndCachingGiveTheWidthsOfMeasuringEveryCell)
{
    QRandomGenerator random(20240611);
    for (int round = 0; round < 200; ++round) {
        StringGridModel grid;
        grid.setColCount(1 + random.bounded(4));
        grid.setRowCount(1 + random.bounded(60));
        for (int col = 0; col < grid.colCount(); ++col) {
            for (int row = 0; row < grid.rowCount(); ++row) {
                // Few distinct texts, some beyond 16 bits, some empty.
                const int kind = random.bounded(10);
                const int width = kind == 0 ? 65536 + random.bounded(200)
                    : kind == 1             ? 65400 + random.bounded(136)
                                            : random.bounded(200);
                grid.setCell(col, row, kind == 2 ? QString() : QString::number(width));
            }
        }
        const auto min = static_cast<quint16>(random.bounded(120));
        const std::vector<int> expected = widenedSlowly(grid, min);
        for (const int slack : { 0, 7 }) {
            StringGridModel widened;
            widened.setColCount(grid.colCount());
            widened.setRowCount(grid.rowCount());
            for (int col = 0; col < grid.colCount(); ++col)
                for (int row = 0; row < grid.rowCount(); ++row)
                    widened.setCell(col, row, grid.cell(col, row));
            const ComparingMeasurer measurer(slack);
            WidenGridColumns(widened, min, measurer);
            for (int col = 0; col < grid.colCount(); ++col)
                ASSERT_EQ(widened.colWidth(col), expected[static_cast<size_t>(col)])
                    << "round " << round << ", slack " << slack << ", column " << col;
            for (const auto& [text, times] : measurer.timesMeasured)
                ASSERT_EQ(times, 1) << text.toStdString();
        }
    }
}

// The cheap comparison spares measuring: after the widest text, none of the narrower
// ones is measured; a text beyond 16 bits is no yardstick.
TEST(WidenGridColumns, TextsNoWiderThanAMeasuredOneAreNotMeasured)
{
    struct Case {
        std::vector<const char*> cells;
        std::vector<const char*> measured;
        int after;
    };
    for (const Case& c : { Case { { "100", "50", "99", "100", "7" }, { "100" }, 106 },
             Case { { "5", "100", "50", "101" }, { "5", "100", "101" }, 107 },
             Case { { "65600", "100", "50" }, { "65600", "100" }, 106 } }) {
        StringGridModel grid;
        grid.setColCount(1);
        grid.setRowCount(static_cast<int>(c.cells.size()));
        for (size_t r = 0; r < c.cells.size(); ++r)
            grid.setCell(0, static_cast<int>(r), QString::fromLatin1(c.cells[r]));
        const ComparingMeasurer measurer(0);
        WidenGridColumns(grid, 40, measurer);
        EXPECT_EQ(grid.colWidth(0), c.after) << c.cells.front();
        std::vector<std::string> measured;
        for (const auto& entry : measurer.timesMeasured)
            measured.push_back(entry.first.toStdString());
        std::vector<std::string> expected(c.measured.begin(), c.measured.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(measured, expected) << c.cells.front();
    }
}

// Without rows and columns a 16-bit loop would run 65536 x 65536 times over cells that
// do not exist; it returns at once and leaves the grid as it was.
TEST(WidenGridColumns, EmptyGridReturnsAtOnce)
{
    StringGridModel grid;
    grid.setColCount(0);
    grid.setRowCount(0);
    WidenGridColumns(grid, 40, NumberMeasurer());
    EXPECT_EQ(grid.colCount(), 0);
    EXPECT_EQ(grid.rowCount(), 0);
}

} // namespace
} // namespace tarnel::test
