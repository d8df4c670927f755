#include "CommandParser.h"
#include "CommandRunner.h"
#include "Options.h"

#include "TextOutput.h"
#include "app/Unit1.h"
#include "controls/HeadlessUi.h"
#include "picture/WheelPictureWriter.h"
#include "platform/FileSystem.h"

#include <QGuiApplication>

#include <cstdio>
#include <iostream>
#include <string>

using namespace tarnel;
using namespace tarnel::automation;

namespace {

QtMessageHandler toolkitMessages = nullptr;

// Standard error belongs to the scripts' failures. Without a session (XDG_RUNTIME_DIR
// unset, as under a service or in a container) the GUI toolkit notes there that it
// picked a runtime folder of its own; that note is left out, every other one passes.
void withoutRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    toolkitMessages(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    // A save beyond a file-size limit is reported as the program reports it.
    KeepRunningPastFileSizeLimit();
    // The overview's pictures need fonts and a painter, that is a GUI application; the
    // driver shows nothing, so it never asks a display for one, whatever the caller set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkitMessages = qInstallMessageHandler(withoutRuntimeFolderNote);
    QGuiApplication app(argc, argv);

    const OptionsResult parsed = ParseOptions(QCoreApplication::arguments().mid(1));
    if (!parsed.options) {
        tools::WriteText(stderr, QStringLiteral("tarnel-automation: ") + parsed.error + u'\n' + Usage());
        return 2;
    }
    const DriverOptions& options = *parsed.options;
    if (options.help) {
        tools::WriteText(stdout, Usage());
        return 0;
    }

    const std::optional<QString> appDir = tools::ChosenAppDir(options, QCoreApplication::applicationDirPath());
    if (!appDir) {
        tools::WriteText(stderr, QStringLiteral("tarnel-automation: --app-dir: no such folder: ") + options.appDir + u'\n');
        return 2;
    }

    RecordingErrorBox errors;
    ScriptedSaveDialog saveDialog;
    ScriptedQuestions questions; // answered by the script's `answer` lines
    FixedWidthMeasurer measurer;
    RecordingWorkProgress progress;
    const WheelPictureWriter pictures;
    bool terminated = false;
    TForm1 form(options.settings,
                FormHost{errors, saveDialog, questions, measurer, *appDir, [&terminated] { terminated = true; }});

    form.setWorkProgress(progress);
    form.setPictureWriter(pictures);

    CommandRunner runner(form, errors, saveDialog, questions, progress);
    std::string raw;
    while (!terminated && std::getline(std::cin, raw)) {
        const CommandRunner::Reply reply =
            runner.run(ParseCommand(QString::fromUtf8(raw), form.SaveTextFileDialog1.encodings));
        if (!reply.output.isEmpty())
            tools::WriteText(stdout, reply.output);
        if (reply.quit)
            break;
    }
    return 0;
}
