#include "gui/TextBoxView.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

struct Case {
    const char16_t* box;
    const char16_t* editor;
};

// The box's text and the editor's raw text (blocks end with U+2029) of the same lines.
const Case cases[] = {
    {u"", u""},
    {u"a", u"a"},
    {u"a\r\nb", u"a\u2029b"},
    {u"a\r\n", u"a\u2029"},
    {u"\r\n\r\n", u"\u2029\u2029"},
    {u"tab\there\u00a0nbsp", u"tab\there\u00a0nbsp"},
};

TEST(EditorText, LinesSurviveTheWayThroughTheEditor)
{
    for (const Case& c : cases) {
        const QString box = QString::fromUtf16(c.box);
        const QString editor = QString::fromUtf16(c.editor);
        EXPECT_EQ(FromEditorText(editor), box);
        // What the editor is given shows the same lines as plain text.
        QString shown = ToEditorText(box);
        shown.replace(u'\n', QChar::ParagraphSeparator);
        EXPECT_EQ(shown, editor);
    }
}

TEST(EditorText, ASoftLineBreakTypedByTheUserIsALineBreak)
{
    EXPECT_EQ(FromEditorText(QStringLiteral("a\u2028b")), QStringLiteral("a\r\nb"));
}

} // namespace
} // namespace tarnel::test
