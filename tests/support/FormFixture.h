#pragma once

#include "app/Unit1.h"
#include "controls/HeadlessUi.h"
#include "support/TestFolder.h"

#include <memory>

namespace tarnel::test {

// A main window on a fresh program folder, with a recording error box, a scripted
// save dialog and the fixed text widths of a headless host.
class FormFixture {
public:
    explicit FormFixture(Settings settings = {});
    // Starts the window (FormCreate runs); files put into folder before count.
    TForm1& start();
    TForm1& form() { return *form_; }

    TestFolder folder;
    RecordingErrorBox errors;
    ScriptedSaveDialog saveDialog;
    ScriptedQuestions questions; // answers "Nein" (or "Abbrechen") unless told otherwise
    FixedWidthMeasurer measurer;
    Settings settings;
    bool terminated = false;

private:
    std::unique_ptr<TForm1> form_;
};

} // namespace tarnel::test
