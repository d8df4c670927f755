#pragma once

#include "Command.h"

#include "app/Unit1.h"
#include "controls/HeadlessUi.h"

#include <QString>

namespace tarnel::automation {

// Carries out commands on a started main window, as a user's actions.
class CommandRunner {
public:
    struct Reply {
        // Whole lines, each ended by LF; empty for most actions.
        QString output;
        bool quit = false;
    };

    CommandRunner(TForm1& form, RecordingErrorBox& errors, ScriptedSaveDialog& saveDialog,
        ScriptedQuestions& questions, RecordingWorkProgress& progress)
        : form_(form)
        , errors_(errors)
        , saveDialog_(saveDialog)
        , questions_(questions)
        , progress_(progress)
    { }

    Reply run(const Command& command);

private:
    Reply operator()(const NoCommand&) { return {}; }
    Reply operator()(const BadCommand& command);
    Reply operator()(const SetCommand& command);
    Reply operator()(const PickCommand& command);
    Reply operator()(const CheckCommand& command);
    Reply operator()(const ClickCommand& command);
    Reply operator()(const UndoCommand& command);
    Reply operator()(const SettingCommand& command);
    Reply operator()(const DialogSaveCommand& command);
    Reply operator()(const DialogCancelCommand& command);
    Reply operator()(const AnswerCommand& command);
    Reply operator()(const CloseCommand& command);
    Reply operator()(const PrintCommand& command);
    Reply operator()(const ProgressCommand& command);
    Reply operator()(const FilterCommand& command);
    Reply operator()(const TableSourceCommand& command);
    Reply operator()(const SortCommand& command);
    Reply operator()(const ClockCommand& command);
    Reply operator()(const QuitCommand&) { return {{}, true}; }

    TextBoxModel& memo(TextControl control);
    QString text(TextControl control);

    TForm1& form_;
    RecordingErrorBox& errors_;
    ScriptedSaveDialog& saveDialog_;
    ScriptedQuestions& questions_; // answered by `answer`, listed by `print questions`
    RecordingWorkProgress& progress_;
};

// The line a command that cannot be carried out prints.
QString ErrorLine(const QString& reason);

} // namespace tarnel::automation
