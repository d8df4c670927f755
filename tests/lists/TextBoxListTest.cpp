/*
 * Pins down how a list over a text box maps lines to the single string the box holds, with CR LF
 * as the only separator. Changes made through the list end up in the box text, so most tests
 * compare that text and the line count after each operation. The later tests cover index errors,
 * the bracket that holds back redraws, and the line index the box maintains between edits, which
 * is compared with one built from scratch.
 */
#include "lists/TextBoxList.h"

#include "platform/AppError.h"

#include <gtest/gtest.h>

#include <random>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

QStringList linesOf(TextList& list)
{
    QStringList lines;
    for (qsizetype i = 0; i < list.Count(); ++i)
        lines.append(list.Line(i));
    return lines;
}

struct BoxCase {
    // Read up to its terminating NUL by fromUtf16, so a case with a NUL inside the text cannot be
    // written in this table.
    const char16_t* text;
    QStringList lines;
};

class BoxLines : public testing::TestWithParam<BoxCase> { };

// Text set on the box directly keeps its lone CR and LF as ordinary characters. In "a\r\r\nb" the
// second CR belongs to the break and the first one to the line, giving "a\r" and "b".
TEST_P(BoxLines, OnlyCrLfSeparatesAndAFinalBreakAddsNoLine)
{
    TextBoxModel box;
    box.setText(QString::fromUtf16(GetParam().text));
    TextBoxList list(box);
    EXPECT_EQ(linesOf(list), GetParam().lines);
    EXPECT_EQ(list.Text(), QString::fromUtf16(GetParam().text));
}

const BoxCase boxCases[] = {
    { u"", {} },
    { u"a", { u"a"_s } },
    { u"a\r\n", { u"a"_s } },
    { u"\r\n", { u""_s } },
    { u"a\r\n\r\n", { u"a"_s, u""_s } },
    { u"a\rb\nc\r\n\n\r", { u"a\rb\nc"_s, u"\n\r"_s } },
    { u"a\r\r\nb", { u"a\r"_s, u"b"_s } },
};

INSTANTIATE_TEST_SUITE_P(Texts, BoxLines, testing::ValuesIn(boxCases));

// Setting text through the list, unlike setting it on the box, turns each lone CR or LF into CR
// LF, so "a\n\rb" gets two breaks and three lines. The text ends at the first NUL, which leaves
// nothing of "\0a".
TEST(TextBoxList, SettingTextThroughTheListWritesEveryBreakAsCrLf)
{
    const struct {
        QString given;
        QString boxText;
        qsizetype count;
    } cases[] = {
        { u"a\nb\n"_s, u"a\r\nb\r\n"_s, 2 },
        { u"a\n\rb"_s, u"a\r\n\r\nb"_s, 3 },
        { u"a\rb"_s, u"a\r\nb"_s, 2 },
        { u"a\r\nb"_s, u"a\r\nb"_s, 2 },
        { u"a\r\nb\0c\r\nd"_s, u"a\r\nb"_s, 2 },
        { u"\0a"_s, u""_s, 0 },
    };
    for (const auto& c : cases) {
        TextBoxModel box;
        box.setText(u"alt"_s);
        TextBoxList list(box);
        list.SetText(c.given);
        EXPECT_EQ(box.text(), c.boxText) << c.given.toStdString();
        EXPECT_EQ(list.Count(), c.count) << c.given.toStdString();
    }
}

TEST(TextBoxList, SettingTheSameTextChangesNothing)
{
    TextBoxModel box;
    TextBoxList list(box);
    list.SetText(u"a\nb"_s);
    const quint64 revision = box.revision();
    // The comparison has to be made after the breaks are converted: "a\rb" differs from the first
    // text as given, but both become "a\r\nb", so the revision stays.
    list.SetText(u"a\rb"_s);
    box.setText(u"a\r\nb"_s);
    EXPECT_EQ(box.revision(), revision);
}

TEST(TextBoxList, TheBoxCutsItsTextAtNul)
{
    TextBoxModel box;
    box.setText(u"a\nb\0c"_s);
    EXPECT_EQ(box.text(), u"a\nb"_s);
    TextBoxList list(box);
    list.Add(u"x\0y"_s);
    // The line and its break end at the NUL, as in the toolkit's edit control.
    EXPECT_EQ(box.text(), u"a\nb\r\nx"_s);
}

// An empty box, or one ending in CR LF, takes the line with a break behind it. Otherwise the break
// goes in front and none follows. A lone CR at the end is no final break, so "a\r" plus "\nc" gets
// a full CR LF between them.
TEST(TextBoxList, AddAppendsBehindAFinalBreakOrPutsOneInFront)
{
    const struct {
        QString before;
        QString added;
        QString after;
    } cases[] = {
        { u""_s, u"c"_s, u"c\r\n"_s },
        { u"a\r\nb"_s, u"c"_s, u"a\r\nb\r\nc"_s },
        { u"a\r\nb\r\n"_s, u"c"_s, u"a\r\nb\r\nc\r\n"_s },
        { u"a\r"_s, u"\nc"_s, u"a\r\r\n\nc"_s },
        { u"a\r\n"_s, u"b\r\nc"_s, u"a\r\nb\r\nc\r\n"_s },
        { u"a\r\n"_s, u""_s, u"a\r\n\r\n"_s },
    };
    for (const auto& c : cases) {
        TextBoxModel box;
        box.setText(c.before);
        TextBoxList list(box);
        (void)list.Count(); // the index is built before the append and kept up to date
        list.Add(c.added);
        EXPECT_EQ(box.text(), c.after);
        // A new box has no earlier index to carry over, so its count is the reference for the
        // updated one.
        TextBoxModel fresh;
        fresh.setText(c.after);
        EXPECT_EQ(list.Count(), TextBoxList(fresh).Count()) << c.after.toStdString();
    }
}

// Deleting the last line of "a\r\nb" leaves "a\r\n", which is still one line because a final break
// adds none. In the last case "b" goes with the CR LF behind it, while the CR before and the LF
// after stay parts of their own lines.
TEST(TextBoxList, DeleteTakesTheLineWithItsBreakOrLeavesTheBreakInFront)
{
    const struct {
        QString before;
        qsizetype index;
        QString after;
        qsizetype count;
    } cases[] = {
        { u"a\r\nb"_s, 1, u"a\r\n"_s, 1 },
        { u"a\r\nb\r\n"_s, 1, u"a\r\n"_s, 1 },
        { u"a\r\nb"_s, 0, u"b"_s, 1 },
        { u"a"_s, 0, u""_s, 0 },
        { u"\r\n"_s, 0, u""_s, 0 },
        { u"a\r\n\r\n"_s, 1, u"a\r\n"_s, 1 },
        { u"a\r\r\nb\r\n\nc"_s, 1, u"a\r\r\n\nc"_s, 2 },
    };
    for (const auto& c : cases) {
        TextBoxModel box;
        box.setText(c.before);
        TextBoxList list(box);
        list.Delete(c.index);
        EXPECT_EQ(box.text(), c.after) << c.before.toStdString();
        EXPECT_EQ(list.Count(), c.count) << c.before.toStdString();
    }
}

TEST(TextBoxList, ALineIsReadUpTo4096CharactersAndKeptWhole)
{
    TextBoxModel box;
    TextBoxList list(box);
    const QString line = QString(4096, u'x') + QString(904, u'y');
    list.Add(line);
    list.Add(QString(4096, u'z'));
    EXPECT_EQ(list.Line(0), QString(4096, u'x'));
    EXPECT_EQ(list.Line(1), QString(4096, u'z'));
    EXPECT_EQ(list.Text(), line + u"\r\n"_s + QString(4096, u'z') + u"\r\n"_s);
}

TEST(TextBoxList, AnIndexOutsideTheListIsAnErrorAndChangesNothing)
{
    TextBoxModel box;
    box.setText(u"a\r\nb"_s);
    TextBoxList list(box);
    for (const qsizetype index : { qsizetype(-1), qsizetype(2) }) {
        EXPECT_THROW(list.Line(index), AppError);
        // The message is checked as well as the type, so the exception has to be caught here.
        try {
            list.Delete(index);
            ADD_FAILURE() << "Delete(" << index << ") did not throw";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), u"Listenindex überschreitet das Maximum (%1)"_s.arg(index));
        }
    }
    EXPECT_EQ(box.text(), u"a\r\nb"_s);
}

TEST(TextBoxList, NestedBracketsRedrawOnceAtTheOutermostEnd)
{
    TextBoxModel box;
    TextBoxList list(box);
    int redraws = 0;
    QObject::connect(&box, &ControlModel::changed, [&] { ++redraws; });
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(u"a"_s);
    list.Add(u"b"_s);
    list.EndUpdate();
    // One bracket is still open, so this must not redraw either. It takes "a" out of "a\r\nb\r\n"
    // and leaves one line.
    list.Delete(0);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(list.Count(), 1); // operations inside a bracket behave as outside
    list.EndUpdate();
    EXPECT_EQ(redraws, 1);
    list.EndUpdate(); // an unmatched end neither redraws nor unbalances later brackets
    list.Add(u"c"_s);
    EXPECT_EQ(redraws, 2);
}

// The box keeps its line index up to date through appends and edits; after any series
// of them it must agree with an index built from scratch.
TEST(TextBoxModel, TheKeptIndexAgreesWithAFreshOneAfterRandomEdits)
{
    // Lone CR and LF are included so that an edit can complete a break across its edge, as when
    // "\n" is appended to "a\r", or split an existing one.
    const QString pieces[] = { u"\r"_s, u"\n"_s, u"\r\n"_s, u"a"_s, u"bc"_s, u"\r\n\r\n"_s, u""_s };
    // The fixed seed repeats the same edits in every run, so a failure can be reproduced.
    std::mt19937 random(7);
    auto pick = [&](qsizetype n) { return static_cast<qsizetype>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        TextBoxModel box;
        for (int step = 0; step < 12; ++step) {
            QString piece;
            for (int k = pick(4); k >= 0; --k)
                piece += pieces[pick(std::size(pieces))];
            const qsizetype size = box.text().size();
            switch (pick(3)) {
            case 0:
                box.appendText(piece);
                break;
            case 1: {
                // pick(n) yields 0 to n - 1 and needs n above zero. Adding 1 allows a position at
                // the very end and a length up to the rest of the text, and keeps an empty box
                // valid.
                const qsizetype position = pick(size + 1);
                box.replaceText(position, pick(size - position + 1), piece);
                break;
            }
            default:
                (void)box.lineCount();
            }
            TextBoxModel fresh;
            fresh.setText(box.text());
            // Compared first, because the loop below reads both boxes up to the fresh count.
            ASSERT_EQ(box.lineCount(), fresh.lineCount()) << box.text().toStdString();
            for (qsizetype i = 0; i < fresh.lineCount(); ++i)
                ASSERT_EQ(box.line(i), fresh.line(i)) << box.text().toStdString();
        }
    }
}

} // namespace
