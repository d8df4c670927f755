/*
 * Exercises the implementations of TextList through the common interface, in two groups. The
 * parameterised tests run the editable lists, one over a combo box model and one plain, against a
 * list built anew for each test. The grid tests read rows and columns of one small grid as lists
 * and expect every change to be refused. Loading, reading back by line and reading back as one
 * text follow different break rules, so the tests check them separately.
 */
#include "lists/ComboItemList.h"
#include "lists/GridLists.h"
#include "lists/PlainList.h"
#include "platform/AppError.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// The combo item list and the plain list follow the same rules; each test runs on both.
enum class OneByOneKind { Combo, Plain };

class OneByOneList : public testing::TestWithParam<OneByOneKind> {
protected:
    void SetUp() override
    {
        if (GetParam() == OneByOneKind::Combo)
            list = std::make_unique<ComboItemList>(combo);
        else
            list = std::make_unique<PlainList>();
    }
    QStringList lines() const
    {
        QStringList result;
        for (qsizetype i = 0; i < list->Count(); ++i)
            result.append(list->Line(i));
        return result;
    }
    // Must stay declared before the list: members are destroyed in reverse order, and the combo
    // list is built on this model.
    ComboBoxModel combo;
    std::unique_ptr<TextList> list;
};

INSTANTIATE_TEST_SUITE_P(Kinds, OneByOneList, testing::Values(OneByOneKind::Combo, OneByOneKind::Plain),
    [](const auto& test) { return std::string(test.param == OneByOneKind::Combo ? "Combo" : "Plain"); });

// CR LF counts as one break, a lone CR or LF as one each, so "a\n\rb" has an empty line in the
// middle. A final break adds no line, and a NUL ends the text.
TEST_P(OneByOneList, SettingTextCutsAtEveryKindOfBreak)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        { u""_s, {} },
        { u"\r\n"_s, { u""_s } },
        { u"a\nb"_s, { u"a"_s, u"b"_s } },
        { u"a\n\rb"_s, { u"a"_s, u""_s, u"b"_s } },
        { u"a\r\nb\rc\n"_s, { u"a"_s, u"b"_s, u"c"_s } },
        { u"a\r\n\r\n"_s, { u"a"_s, u""_s } },
        { u"a\r\nb\0c\r\nd"_s, { u"a"_s, u"b"_s } },
    };
    for (const auto& c : cases) {
        // Leaves a line for SetText to replace; otherwise the empty text would pass even if
        // SetText did nothing.
        list->Add(u"alt"_s);
        list->SetText(c.text);
        EXPECT_EQ(lines(), c.lines) << c.text.toStdString();
    }
}

// Add does not cut at breaks as SetText does: "a\rb" stays one line. Text is therefore not always
// reversible; setting this one again would give four lines instead of three.
TEST_P(OneByOneList, LinesAreKeptUnchangedAndTextEndsEveryLineWithCrLf)
{
    EXPECT_EQ(list->Text(), u""_s);
    list->Add(u"a\rb"_s);
    list->Add(u""_s);
    list->Add(QString(5000, u'x'));
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Line(0), u"a\rb"_s);
    EXPECT_EQ(list->Line(2).size(), 5000);
    EXPECT_EQ(list->Text(), u"a\rb\r\n\r\n"_s + QString(5000, u'x') + u"\r\n"_s);
    list->Delete(0);
    EXPECT_EQ(lines(), (QStringList { u""_s, QString(5000, u'x') }));
    EXPECT_THROW(list->Delete(2), AppError);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

TEST(ComboItemList, ClearAndLoadingKeepTheProjectNameShown)
{
    ComboBoxModel combo;
    combo.setEditText(u"Projekt A"_s);
    ComboItemList items(combo);
    items.SetText(u"x\ny"_s);
    items.Clear();
    EXPECT_EQ(combo.editText(), u"Projekt A"_s);
    EXPECT_TRUE(combo.items().isEmpty());
}

class GridLists : public testing::Test {
protected:
    void SetUp() override
    {
        grid.setColCount(3);
        grid.setRowCount(2);
        // The arguments are column, then row.
        grid.setCell(0, 0, u"Nr."_s);
        grid.setCell(1, 0, u"Titel"_s);
        grid.setCell(1, 1, u"Frage"_s);
        grid.setCell(2, 1, u"a\r\nb"_s);
        grid.setCell(0, 5, u"hinter dem Raster"_s);
    }
    StringGridModel grid;
};

TEST_F(GridLists, ARowHasOneLinePerColumnTheFixedOneIncluded)
{
    GridRowList row = Rows(grid, 1);
    EXPECT_EQ(row.Count(), 3);
    EXPECT_EQ(row.Line(0), u""_s); // never set
    EXPECT_EQ(row.Line(1), u"Frage"_s);
    // The break inside the last cell is copied as it is, so this text has four breaks for three
    // lines.
    EXPECT_EQ(row.Text(), u"\r\nFrage\r\na\r\nb\r\n"_s);
}

TEST_F(GridLists, AColumnHasOneLinePerRowTheFixedOneIncluded)
{
    GridColumnList column = Cols(grid, 1);
    EXPECT_EQ(column.Count(), 2);
    EXPECT_EQ(column.Line(0), u"Titel"_s);
    EXPECT_EQ(column.Text(), u"Titel\r\nFrage\r\n"_s);
    EXPECT_THROW(column.Line(2), AppError);
    EXPECT_EQ(Cols(grid, 0).Text(), u"Nr.\r\n\r\n"_s); // a cell beyond the row count is not part of it
}

TEST_F(GridLists, AreOnlyReadAndRefuseEveryChange)
{
    GridRowList row = Rows(grid, 0);
    GridColumnList column = Cols(grid, 1);
    for (TextList* list : std::initializer_list<TextList*> { &row, &column }) {
        const QString before = list->Text();
        EXPECT_THROW(list->Add(u"x"_s), AppError);
        EXPECT_THROW(list->Delete(0), AppError);
        EXPECT_THROW(list->Clear(), AppError);
        EXPECT_THROW(list->SetText(u"x"_s), AppError);
        // Unlike the changes above, the update bracket must be accepted, and it leaves the text
        // alone.
        list->BeginUpdate();
        list->EndUpdate();
        EXPECT_EQ(list->Text(), before);
    }
}

} // namespace
