#pragma once

// The answers of a host without a window system: the automation driver and the tests.

#include "controls/UserInterface.h"
#include "controls/WorkProgress.h"

#include <QString>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace tarnel {

class RecordingErrorBox final : public ErrorBox {
public:
    struct Shown {
        QString title;
        QString text;
        bool notice = false; // shown with the information icon, not the error icon
    };

    void showError(const QString& title, const QString& text) override { shown_.push_back({ title, text }); }
    void showNotice(const QString& title, const QString& text) override { shown_.push_back({ title, text, true }); }

    const std::vector<Shown>& shown() const { return shown_; }
    // The boxes shown since the last call, which are then forgotten.
    std::vector<Shown> takeShown() { return std::exchange(shown_, {}); }

private:
    std::vector<Shown> shown_;
};

class ScriptedSaveDialog final : public SaveDialogHost {
public:
    // The next dialog is answered with OK and this name (and, when given, encoding).
    void answerOk(QString fileName, std::optional<QString> encoding = std::nullopt)
    {
        answers_.push_back(Answer{true, std::move(fileName), std::move(encoding)});
    }
    void answerCancel() { answers_.push_back(Answer{false, {}, std::nullopt}); }

    // Returns false (cancel) when no answer is scripted, or for an unknown encoding.
    bool execute(SaveDialogModel& dialog) override
    {
        if (answers_.empty())
            return false;
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        if (!answer.ok)
            return false;
        if (answer.encoding) {
            const qsizetype index = dialog.encodings.indexOf(*answer.encoding);
            if (index < 0)
                return false;
            dialog.encodingIndex = static_cast<int>(index);
        }
        dialog.fileName = answer.fileName;
        return true;
    }

private:
    struct Answer {
        bool ok;
        QString fileName;
        std::optional<QString> encoding;
    };
    std::deque<Answer> answers_;
};

// Answers questions from a queue. A question with no answer queued is closed, as
// Escape does ("Nein", or "Abbrechen" where offered), so that nothing is replaced or lost
// by accident; so is one whose queued answer is none of its buttons.
class ScriptedQuestions final : public QuestionBox {
public:
    void queue(Answer answer) { answers_.push_back(answer); }

    Answer ask(const QString&, const Question& question) override
    {
        asked_.push_back(question);
        if (answers_.empty())
            return question.escapeAnswer;
        const Answer answer = answers_.front();
        answers_.pop_front();
        return question.offers(answer) ? answer : question.escapeAnswer;
    }

    // The questions asked since the last call, which are then forgotten.
    std::vector<Question> takeQuestions() { return std::exchange(asked_, {}); }
    // Their texts alone.
    std::vector<QString> takeAsked()
    {
        std::vector<QString> texts;
        for (Question& question : takeQuestions())
            texts.push_back(std::move(question.text));
        return texts;
    }

private:
    std::deque<Answer> answers_;
    std::vector<Question> asked_;
};

// Records the steps of the last run and cancels, when armed, before step index
// cancelAfter: after that many steps of every later run.
class RecordingWorkProgress final : public WorkProgress {
public:
    struct Step {
        int index;
        QString keyword;
        int found;
        // The requests that had failed before the step.
        int failed;
    };

    void begin(int total) override
    {
        total_ = total;
        steps_.clear();
        cancelled_ = false;
        running_ = true;
        failed_ = 0;
    }
    bool step(int index, const QString& keyword, int found) override
    {
        if (cancelAfter_ && index >= *cancelAfter_) {
            cancelled_ = true;
            return false;
        }
        steps_.push_back({ index, keyword, found, failed_ });
        return true;
    }
    void failed(int failures) override { failed_ = failures; }
    // A refresh outside a harvest is never ended by an earlier harvest's cancel.
    bool keepAlive() override { return !(running_ && cancelled_); }
    void end() override { running_ = false; }

    void setCancelAfter(std::optional<int> steps) { cancelAfter_ = steps; }
    int total() const { return total_; }
    // The steps the last run took; a refused step is not among them.
    const std::vector<Step>& steps() const { return steps_; }
    bool cancelled() const { return cancelled_; }
    // The requests of the last run that failed.
    int failures() const { return failed_; }
    // Between begin() and end().
    bool running() const { return running_; }

private:
    std::optional<int> cancelAfter_;
    int total_ = 0;
    std::vector<Step> steps_;
    bool cancelled_ = false;
    bool running_ = false;
    int failed_ = 0;
};

// Headless, a text is 7 pixels wide per UTF-16 code unit.
class FixedWidthMeasurer final : public TextMeasurer {
public:
    int textWidth(const QString& text) const override { return static_cast<int>(7 * text.size()); }
    bool isNoWiderThan(const QString& text, const QString& measured) const override
    {
        return text.size() <= measured.size();
    }
};

} // namespace tarnel
