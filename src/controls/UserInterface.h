#pragma once

// The few things the logic asks of whoever shows it: the window program answers them
// with real dialogs, the automation driver and the tests from a script.

#include "controls/Question.h"

#include <QString>
#include <QStringList>

namespace tarnel {

class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    // A modal box with the error icon and one OK button.
    virtual void showError(const QString& title, const QString& text) = 0;
    // The same with the information icon: news that is no failure, such as a harvest the
    // user cancelled.
    virtual void showNotice(const QString& title, const QString& text) = 0;
};

// What the save dialog remembers during a run.
struct SaveDialogModel {
    QString fileName;
    // Where the dialog opens as long as no file name was chosen in this run.
    QString initialFolder;
    QString encodingLabel = QStringLiteral("Codierung:");
    QStringList encodings{QStringLiteral("ANSI"), QStringLiteral("ASCII"), QStringLiteral("Unicode"),
                          QStringLiteral("Big Endian Unicode"), QStringLiteral("UTF-8"), QStringLiteral("UTF-7")};
    int encodingIndex = 0;
    // The file types the dialog offers, such as "PNG-Bild (*.png)"; empty: every file.
    QStringList nameFilters;
};

class SaveDialogHost {
public:
    virtual ~SaveDialogHost() = default;
    // Shows the dialog modally. On OK it stores the chosen name and encoding in the
    // model and returns true; on cancel it changes nothing and returns false.
    virtual bool execute(SaveDialogModel& dialog) = 0;
};

class QuestionBox {
public:
    virtual ~QuestionBox() = default;
    // A modal question with the question's buttons; returns the button pressed. Closing
    // the box answers the question's escape answer.
    virtual Answer ask(const QString& title, const Question& question) = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width in pixels of the text in the font the result grid draws its cells in.
    virtual int textWidth(const QString& text) const = 0;
    // Whether textWidth(text) is sure not to exceed textWidth(measured), told far more
    // cheaply than measuring `text` (`measured` was measured before). False where that
    // cannot be told so; never true of a text that is wider.
    virtual bool isNoWiderThan(const QString& text, const QString& measured) const
    {
        Q_UNUSED(text);
        Q_UNUSED(measured);
        return false;
    }
};

} // namespace tarnel
