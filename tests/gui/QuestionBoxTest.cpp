// The question and notice boxes with real keys: Enter presses the question's default
// button, Escape its escape button, so that no key slip replaces or drops the user's work.

#include "ViewTestSupport.h"

#include "gui/QtErrorBox.h"
#include "gui/QtQuestionBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// What the box showed and what pressing `key` in it answered.
struct Asked {
    Answer answer = Answer::Yes;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions; // in the order of the box's buttons
    QString defaultCaption;
};

Asked AskWithKey(const Question& question, Qt::Key key)
{
    QtQuestionBox box;
    Asked asked;
    AnswerNextModal([&asked, key](QWidget& modal) {
        auto* message = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(message, nullptr);
        asked.icon = message->icon();
        for (QAbstractButton* button : message->buttons())
            asked.captions.append(button->text());
        asked.defaultCaption = message->defaultButton() ? message->defaultButton()->text() : QString();
        QTest::keyClick(message, key);
    });
    asked.answer = box.ask(u"Tarnel"_s, question);
    return asked;
}

TEST(QuestionBox, EnterPressesTheDefaultButtonAndEscapeTheEscapeButton)
{
    struct Case {
        const char* name;
        Question question;
        Qt::Key key;
        Answer expected;
    };
    const Case cases[] = {
        // Before a file is replaced: Enter and Escape both keep it.
        { "replace, Enter", Question::YesNo(u"Ersetzen?"_s), Qt::Key_Return, Answer::No },
        { "replace, Escape", Question::YesNo(u"Ersetzen?"_s), Qt::Key_Escape, Answer::No },
        // Before changed keywords go: Enter saves, Escape keeps the program as it is.
        { "changes, Enter", Question::SaveChanges(u"Änderungen speichern?"_s), Qt::Key_Return, Answer::Yes },
        { "changes, keypad Enter", Question::SaveChanges(u"Änderungen speichern?"_s), Qt::Key_Enter, Answer::Yes },
        { "changes, Escape", Question::SaveChanges(u"Änderungen speichern?"_s), Qt::Key_Escape, Answer::Cancel },
        // An expanded list: Enter saves the project's own keywords, Escape nothing.
        { "which list, Enter", Question::WhichList(u"Welche Liste?"_s), Qt::Key_Return, Answer::Original },
        { "which list, Escape", Question::WhichList(u"Welche Liste?"_s), Qt::Key_Escape, Answer::Cancel },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Asked asked = AskWithKey(c.question, c.key);
        EXPECT_EQ(asked.answer, c.expected);
        EXPECT_EQ(asked.icon, QMessageBox::Question);
        EXPECT_EQ(asked.defaultCaption, c.question.captionOf(c.question.defaultAnswer));
    }
}

TEST(QuestionBox, ShowsTheButtonsOfTheQuestion)
{
    const std::pair<Question, QStringList> cases[] = {
        { Question::YesNo(u"?"_s), { u"&Ja"_s, u"&Nein"_s } },
        { Question::SaveChanges(u"?"_s), { u"&Ja"_s, u"&Nein"_s, u"Abbrechen"_s } },
        { Question::WhichList(u"?"_s), { u"&Ursprüngliche Liste"_s, u"&Erweiterte Liste"_s, u"Abbrechen"_s } },
    };
    for (const auto& [question, captions] : cases) {
        SCOPED_TRACE(question.buttons.size());
        QStringList shown = AskWithKey(question, Qt::Key_Escape).captions;
        // The box lays its buttons out by role; the set is what counts.
        shown.sort();
        QStringList expected = captions;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST(NoticeBox, InformationIconWithOneOkButton)
{
    QtErrorBox box;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    AnswerNextModal([&](QWidget& modal) {
        auto* message = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(message, nullptr);
        icon = message->icon();
        buttons = message->buttons().size();
        QTest::keyClick(message, Qt::Key_Return);
    });
    box.showNotice(u"Tarnel"_s, u"Abgebrochen nach 2 von 4 Keywords."_s);
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, 1);
}

} // namespace
} // namespace tarnel::test
