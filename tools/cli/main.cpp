#include "CliOptions.h"
#include "CliRun.h"
#include "TerminalProgress.h"

#include "TextOutput.h"
#include "app/ProgramVersion.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace tarnel;
using namespace tarnel::cli;

namespace {

// Only the flag: everything else happens when the harvest looks at it. A second
// Ctrl+C ends the program at once (the handler is reset after the first).
extern "C" void onInterrupt(int)
{
    Interrupted = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // An output beyond a file-size limit is reported as an unwritable file.
    KeepRunningPastFileSizeLimit();
    QCoreApplication app(argc, argv);

    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments().mid(1));
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        tools::WriteText(stderr, QStringLiteral("tarnel-cli: ") + error->reason + QStringLiteral("\nMehr mit tarnel-cli --help.\n"));
        return ExitUsage;
    }
    if (std::holds_alternative<ShowUsage>(parsed)) {
        tools::WriteText(stdout, Usage());
        return ExitSuccess;
    }
    if (std::holds_alternative<ShowVersion>(parsed)) {
        tools::WriteText(stdout, QStringLiteral("tarnel-cli ") + ProgramVersion + u'\n');
        return ExitSuccess;
    }

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);

    return RunCommand(std::get<CliOptions>(parsed),
        RunStreams{stdin, stdout, stderr, QCoreApplication::applicationDirPath()});
}
