/*
 * Builds the ready-made question boxes, each with its buttons, Enter answer and Escape answer, and
 * finds a button by the answer it gives.
 */
#include "controls/Question.h"

#include <algorithm>

namespace tarnel {

namespace {

const QString Yes = QStringLiteral("&Ja");
const QString No = QStringLiteral("&Nein");
const QString Cancel = QStringLiteral("Abbrechen");

} // namespace

Question Question::YesNo(QString text)
{
    // The last two values fill defaultAnswer and escapeAnswer, in the order the struct declares
    // them.
    return { std::move(text), { { Answer::Yes, Yes }, { Answer::No, No } }, Answer::No, Answer::No };
}

Question Question::SaveChanges(QString text)
{
    return { std::move(text), { { Answer::Yes, Yes }, { Answer::No, No }, { Answer::Cancel, Cancel } }, Answer::Yes,
        Answer::Cancel };
}

Question Question::WhichList(QString text)
{
    return { std::move(text),
        { { Answer::Original, QStringLiteral("&Ursprüngliche Liste") },
            { Answer::Expanded, QStringLiteral("&Erweiterte Liste") }, { Answer::Cancel, Cancel } },
        Answer::Original, Answer::Cancel };
}

bool Question::offers(Answer answer) const
{
    return std::ranges::any_of(buttons, [answer](const Button& button) { return button.answer == answer; });
}

QString Question::captionOf(Answer answer) const
{
    // If two buttons gave the same answer, the first would win.
    const auto button = std::ranges::find(buttons, answer, &Button::answer);
    return button == buttons.end() ? QString() : button->caption;
}

QString ShownCaption(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips one "&" and appends whatever follows: "&Ja" gives "Ja", "A&&B" gives "A&B". An "&"
        // at the very end is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown.append(caption[i]);
    }
    return shown;
}

} // namespace tarnel
