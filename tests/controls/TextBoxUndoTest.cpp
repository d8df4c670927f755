#include "controls/TextBoxModel.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

TEST(TextBoxUndo, OneStepBringsBackTheTextFromBeforeAllChangesOfTheAction)
{
    TextBoxModel box;
    box.setText(u"kaffee\r\ntee"_s);

    box.beginUndoStep();
    box.setText(QString());
    for (const QString& line : { u"a\r\n"_s, u"b\r\n"_s })
        box.appendText(line);
    box.beginUndoStep(); // a handler that clicks another runs inside the same step
    box.replaceText(0, 1, u"x"_s);
    box.endUndoStep();
    box.endUndoStep();
    ASSERT_EQ(box.text(), u"x\r\nb\r\n"_s);

    box.undo();
    EXPECT_EQ(box.text(), u"kaffee\r\ntee"_s);
    EXPECT_EQ(box.lineCount(), 2);
    EXPECT_EQ(box.line(1), u"tee"_s);
    EXPECT_FALSE(box.canUndo());
}

TEST(TextBoxUndo, StepsUndoNewestFirstAndSkipThoseThatChangeNothing)
{
    TextBoxModel box;
    const QString texts[] = { u"eins"_s, u"zwei"_s, u"zwei"_s, u"drei"_s };
    for (const QString& text : texts) {
        box.beginUndoStep();
        box.setText(text);
        box.endUndoStep();
    }
    // An action that ends where it began leaves no step.
    box.beginUndoStep();
    box.setText(u"vier"_s);
    box.setText(u"drei"_s);
    box.endUndoStep();

    QStringList seen;
    while (box.canUndo()) {
        box.undo();
        seen << box.text();
    }
    EXPECT_EQ(seen, (QStringList { u"zwei"_s, u"eins"_s, QString() }));
    box.undo(); // nothing left: no change
    EXPECT_EQ(box.text(), QString());
}

TEST(TextBoxUndo, ChangesOutsideAStepAreNotSteps)
{
    TextBoxModel box;
    box.setText(u"alt"_s);
    box.appendText(u"\r\nneu"_s);
    EXPECT_FALSE(box.canUndo());
}

TEST(TextBoxUndo, HugeTextsKeepOnlyTheNewestStep)
{
    // Two texts of 20 million characters exceed what the box keeps; the newest stays.
    const QString big1(20'000'000, u'a');
    const QString big2(20'000'000, u'b');
    TextBoxModel box;
    for (const QString& text : { big1, big2, u"klein"_s }) {
        box.beginUndoStep();
        box.setText(text);
        box.endUndoStep();
    }
    box.undo();
    EXPECT_EQ(box.text(), big2);
    EXPECT_FALSE(box.canUndo());
}

} // namespace
} // namespace tarnel::test
