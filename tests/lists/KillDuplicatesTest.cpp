/*
 * Checks that KillDuplicates removes later repeats of a line and keeps the first, in order, for
 * text boxes, combo box items and plain lists. Fixed cases spell out the rule, and random lists
 * are compared with KillDuplicatesByPairs, a slow but simple reference. DeleteLines is held
 * against single Delete calls in the same way. The generators have fixed seeds, so a failing round
 * can be run again.
 */
#include "lists/KillDuplicates.h"

#include "lists/ComboItemList.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// The rule as first written: n(n-1)/2 comparisons through Count, Line and Delete. It is
// the reference the one-pass version must match exactly.
void KillDuplicatesByPairs(TextList& s)
{
    const qsizetype n = s.Count();
    if (n < 2)
        return;
    // `n` is the count before any deletion. Once the list is shorter than `i`, `j` starts below i
    // + 1 and the inner loop does nothing: for a, a, a the pass with i = 0 deletes places 2 and 1,
    // and i = 1 finds one line left. Going backwards, a Delete moves only lines already compared.
    for (qsizetype i = 0; i <= n - 2; ++i) {
        qsizetype j = s.Count() - 1;
        while (j >= i + 1) {
            if (s.Line(i) == s.Line(j))
                s.Delete(j);
            --j;
        }
    }
}

QStringList linesOf(const TextList& list)
{
    QStringList lines;
    for (qsizetype i = 0; i < list.Count(); ++i)
        lines.append(list.Line(i));
    return lines;
}

TEST(KillDuplicates, KeepsTheFirstOfEqualLinesExactlyAsTheyAre)
{
    const struct {
        QStringList before;
        QStringList after;
    } cases[] = {
        { {}, {} },
        { { u"a"_s }, { u"a"_s } },
        { { u"a"_s, u"a"_s }, { u"a"_s } },
        { { u"A"_s, u"a"_s }, { u"A"_s, u"a"_s } },
        { { u""_s, u""_s, u""_s }, { u""_s } },
        { { u"wie"_s, u"was"_s, u"wie"_s, u"Wie"_s, u""_s, u"was"_s, u""_s, u"wie "_s },
            { u"wie"_s, u"was"_s, u"Wie"_s, u""_s, u"wie "_s } },
    };
    for (const auto& c : cases) {
        PlainList plain(c.before);
        KillDuplicates(plain);
        EXPECT_EQ(plain.lines(), c.after);
        TextBoxModel box;
        TextBoxList boxLines(box);
        // Add keeps the line count exact; a list of one empty line, joined to a text, would be a
        // text without lines.
        for (const QString& line : c.before)
            boxLines.Add(line);
        KillDuplicates(boxLines);
        EXPECT_EQ(linesOf(boxLines), c.after);
    }
}

TEST(KillDuplicates, TextBoxLinesEqualInTheir4096ReadCharactersAreDuplicates)
{
    // Both lines have 4100 characters and differ only in the last four. A text box line is read up
    // to 4096, so the second counts as a repeat and goes, while the first stays whole with its
    // break. PlainList compares full lines and keeps both.
    const QString first = QString(4096, u'k') + u"eins"_s;
    const QString second = QString(4096, u'k') + u"zwei"_s;
    TextBoxModel box;
    box.setText(first + u"\r\n"_s + second);
    TextBoxList list(box);
    KillDuplicates(list);
    EXPECT_EQ(box.text(), first + u"\r\n"_s);

    PlainList plain({ first, second });
    KillDuplicates(plain);
    EXPECT_EQ(plain.Count(), 2);
}

TEST(KillDuplicates, ASingleLineOrNoneIsNotTouched)
{
    for (const QString& text : { u""_s, u"a"_s, u"\r\n"_s }) {
        TextBoxModel box;
        box.setText(text);
        // Taken after setText, so a change can only come from KillDuplicates, even one that writes
        // the same text back.
        const quint64 revision = box.revision();
        TextBoxList list(box);
        KillDuplicates(list);
        EXPECT_EQ(box.revision(), revision);
    }
}

// Random lists from a small pool, so that repeats are frequent: empty lines, case and
// blank variants, lone CR and LF inside lines, long lines agreeing in 4096 characters.
QStringList randomLines(std::mt19937& random, int count)
{
    // The entries of 4096 L, alone or followed by 1 or 2, are one line to a text box and three to
    // a plain list; the entry with M differs within the 4096 and stays apart in both. The composed
    // and decomposed ä are different strings. With 16 entries, a list of 17 or more lines must
    // hold a repeat.
    static const QStringList pool = {
        u""_s,
        u"wie"_s,
        u"Wie"_s,
        u"wie "_s,
        u" wie"_s,
        u"wie\r"_s,
        u"\nwie"_s,
        u"a\rb"_s,
        u"ä"_s,
        u"a\u0308"_s,
        u"\U0001F600"_s,
        u"x"_s,
        QString(4096, u'L'),
        QString(4096, u'L') + u"1"_s,
        QString(4096, u'L') + u"2"_s,
        QString(4095, u'L') + u"M"_s,
    };
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(pool[static_cast<qsizetype>(random() % pool.size())]);
    return lines;
}

TEST(KillDuplicates, MatchesThePairwiseRuleOnRandomTextBoxes)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
        const QStringList lines = randomLines(random, static_cast<int>(random() % 40));
        QString text = lines.join(u"\r\n"_s);
        if (random() % 2 && !lines.isEmpty())
            text += u"\r\n"_s;
        TextBoxModel fast;
        fast.setText(text);
        TextBoxModel reference;
        reference.setText(text);
        TextBoxList fastList(fast);
        TextBoxList referenceList(reference);
        KillDuplicates(fastList);
        KillDuplicatesByPairs(referenceList);
        // Comparing the whole text also covers the final break and the characters past 4096, which
        // Line does not show.
        ASSERT_EQ(fast.text(), reference.text()) << "round " << round;
    }
}

TEST(KillDuplicates, MatchesThePairwiseRuleOnRandomItemAndPlainLists)
{
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        const QStringList lines = randomLines(random, static_cast<int>(random() % 40));
        PlainList fast(lines);
        PlainList reference(lines);
        KillDuplicates(fast);
        KillDuplicatesByPairs(reference);
        ASSERT_EQ(fast.lines(), reference.lines());
        ComboBoxModel combo;
        combo.setItems(lines);
        ComboItemList items(combo);
        KillDuplicates(items);
        // Combo items are compared in full length like plain lines, so the plain reference serves
        // for both.
        ASSERT_EQ(combo.items(), reference.lines());
    }
}

// Deleting many lines in one pass must leave the text that deleting them one by one
// leaves, final break or not.
TEST(DeleteLines, GivesTheTextOfOneByOneDeletesOnRandomTextBoxes)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const QStringList lines = randomLines(random, static_cast<int>(random() % 12));
        QString text = lines.join(u"\r\n"_s);
        if (random() % 2 && !lines.isEmpty())
            text += u"\r\n"_s;
        TextBoxModel inOnePass;
        inOnePass.setText(text);
        TextBoxModel oneByOne;
        oneByOne.setText(text);
        TextBoxList onePassList(inOnePass);
        TextBoxList oneByOneList(oneByOne);
        // Sized by the box's own count, which can differ from lines.size(): a single empty line
        // without a break is no line in the box.
        std::vector<bool> remove(static_cast<size_t>(onePassList.Count()));
        for (size_t i = 0; i < remove.size(); ++i)
            remove[i] = random() % 2;
        onePassList.DeleteLines(remove);
        // One by one in a random order, each at the place it has moved to by then.
        std::vector<qsizetype> remaining(remove.size());
        std::iota(remaining.begin(), remaining.end(), 0);
        std::vector<qsizetype> doomed;
        for (size_t i = 0; i < remove.size(); ++i)
            if (remove[i])
                doomed.push_back(static_cast<qsizetype>(i));
        std::shuffle(doomed.begin(), doomed.end(), random);
        for (const qsizetype original : doomed) {
            const auto at = std::find(remaining.begin(), remaining.end(), original);
            oneByOneList.Delete(at - remaining.begin());
            remaining.erase(at);
        }
        ASSERT_EQ(inOnePass.text(), oneByOne.text()) << text.toStdString();
    }
}

} // namespace
