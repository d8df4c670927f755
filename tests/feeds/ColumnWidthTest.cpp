// Column widening with its unsigned 16-bit rules.

#include "feeds/QuestionHarvest.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// A cell's text is its width in pixels, so that every width can be written down.
class NumberMeasurer final : public TextMeasurer {
public:
    int textWidth(const QString& text) const override { return text.toInt(); }
};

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
