#pragma once

#include <QString>

#include <vector>

namespace tarnel {

// The button that ends a question box.
enum class Answer { Yes, No, Cancel, Original, Expanded };

// What a question box shows: its text, its buttons in order, the one Enter presses and
// the one Escape and the close button press.
struct Question {
    struct Button {
        Answer answer;
        QString caption; // with "&" before the letter Alt presses
    };

    QString text;
    std::vector<Button> buttons;
    Answer defaultAnswer = Answer::No;
    Answer escapeAnswer = Answer::No;

    // "Ja" and "Nein" before a file is replaced or deleted: "Nein" for Enter and Escape,
    // so nothing goes by a slip of a key.
    static Question YesNo(QString text);
    // "Ja", "Nein" and "Abbrechen" before changed keywords are dropped: Enter saves,
    // Escape keeps everything as it is, only an explicit "Nein" discards.
    static Question SaveChanges(QString text);
    // "Ursprüngliche Liste", "Erweiterte Liste" and "Abbrechen" before an expanded
    // keyword list is saved: Enter keeps the project's own keywords, Escape saves nothing.
    static Question WhichList(QString text);

    bool offers(Answer answer) const;
    // The caption of the button that gives `answer`; empty when none does.
    QString captionOf(Answer answer) const;
};

// A caption as shown: without the "&" that marks its access key ("&&" stays one "&").
QString ShownCaption(const QString& caption);

} // namespace tarnel
