#include "CliRun.h"

#include "EarlierOutput.h"
#include "HarvestHistory.h"
#include "Harvests.h"
#include "OutputFile.h"
#include "RunList.h"
#include "TerminalProgress.h"
#include "TextOutput.h"
#include "app/FolderLayout.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "platform/UserSettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace tarnel::cli {

namespace {

void say(std::FILE* stream, const QString& message)
{
    tools::WriteText(stream, QStringLiteral("tarnel-cli: ") + message + u'\n');
}

QByteArray readAll(std::FILE* stream)
{
    QByteArray bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0 && !Interrupted)
        bytes.append(buffer, static_cast<qsizetype>(got));
    if (std::ferror(stream) && !Interrupted)
        throw AppError(QStringLiteral("Die Standardeingabe kann nicht gelesen werden."));
    return bytes;
}

// The choices of "Einstellungen" for this run: the settings file's, with the command
// line's in their place. Broken entries are told and keep their defaults, as at the
// window's start.
UserSettings userSettings(const CliOptions& options, const QString& appDir, std::FILE* errors)
{
    const UserSettingsReading reading = ReadUserSettings(appDir + layout::SettingsFile);
    if (!reading.message.isEmpty())
        say(errors, reading.message);
    UserSettings user = reading.settings;
    if (options.googleLanguage)
        user.googleLanguage = *options.googleLanguage;
    if (options.googleCountry)
        user.googleCountry = *options.googleCountry;
    if (options.bingMarket)
        user.bingMarket = *options.bingMarket;
    if (options.depth)
        user.depth = *options.depth;
    if (options.maxRequests)
        user.maxRequestsPerRound = *options.maxRequests;
    if (options.https)
        user.https = true;
    if (options.parallelRequests)
        user.parallelRequests = *options.parallelRequests;
    if (options.pauseMs)
        user.pauseMs = *options.pauseMs;
    if (!options.proxies.isEmpty()) {
        user.proxyMode = ProxyMode::List;
        user.proxyList = options.proxies;
        // The run's own proxies take the place of the file's, broken ones too.
        user.proxyProblem.clear();
    }
    return user;
}

// The history in the program folder, named in full as its messages show it.
QString historyFile(const QString& appDir)
{
    return FullPath(appDir + layout::HistoryFile);
}

// Whether csv cells that start like a formula are guarded, as the options say.
FormulaGuard guardOf(const CliOptions& options)
{
    return options.csvRaw ? FormulaGuard::None : FormulaGuard::Apostrophe;
}

// "tarnel-cli history": writes the project's runs where the options say. The history is
// only read; without its file the project has no runs, and none is made.
int listRuns(const CliOptions& options, const QString& appDir, const RunStreams& streams)
{
    std::vector<HistoryRun> runs;
    QString cutNotice; // cells a workbook had to cut
    try {
        const OutputWay way = CheckOutputFile(options.outputFile, streams.output);
        if (const QString file = historyFile(appDir); QFileInfo::exists(file)) {
            // Listing only reads: a damaged file stays for the next run to set aside.
            OpenedHistory opened = History::open(file, History::DefaultBusyTimeoutMs, History::OnDamage::Report);
            runs = opened.history.runs(options.project);
        }
        WriteOutput(
            options.outputFile, way, FormatRuns(runs, options.format, guardOf(options), &cutNotice), streams.output);
    } catch (const HistoryError& error) {
        say(streams.errors, error.message());
        return error.kind() == HistoryError::Kind::Damaged ? ExitSomeFailed : ExitUsage;
    } catch (const AppError& error) {
        say(streams.errors, error.message());
        return ExitUsage;
    }
    // The text format is for people, who would otherwise see nothing at all.
    if (runs.empty() && options.format == Format::Text)
        say(streams.errors, QStringLiteral("Im Verlauf steht kein Lauf des Projekts „%1“.").arg(options.project));
    if (!cutNotice.isEmpty())
        say(streams.errors, cutNotice);
    return cutNotice.isEmpty() ? ExitSuccess : ExitSomeFailed;
}

} // namespace

int RunCommand(const CliOptions& options, const RunStreams& streams)
{
    const std::optional<QString> appDir = tools::ChosenAppDir(options.connection, streams.executableFolder);
    if (!appDir) {
        say(streams.errors, QStringLiteral("--app-dir: Den Ordner %1 gibt es nicht.").arg(options.connection.appDir));
        return ExitUsage;
    }
    if (options.command == Command::History)
        return listRuns(options, *appDir, streams);

    // Everything that can make the run pointless is checked before the first request.
    TextBoxModel keywords;
    QSet<QString> known;
    OutputWay way = OutputWay::StandardOutput;
    try {
        LoadKeywords(
            keywords, options.keywordFile, options.keywordFile == u"-" ? readAll(streams.input) : QByteArray());
        if (Interrupted)
            return ExitInterrupted;
        if (const QString notice = ExpandKeywords(keywords, options.expansion, *appDir); !notice.isEmpty())
            say(streams.errors, notice);
        if (!options.sinceFile.isEmpty())
            known = ReadEarlierSuggestions(options.sinceFile);
        way = CheckOutputFile(options.outputFile, streams.output);
    } catch (const AppError& error) {
        say(streams.errors, error.message());
        return ExitUsage;
    }
    const UserSettings user = userSettings(options, *appDir, streams.errors);
    // Straight to the service is no stand-in for a proxy the file asks for but cannot give.
    if (!user.proxyProblem.isEmpty()) {
        say(streams.errors, user.proxyProblem);
        return ExitUsage;
    }

    TerminalProgress progress(streams.errors, !options.quiet && isatty(fileno(streams.errors)));
    HarvestOutcome outcome;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    if (options.command == Command::Suggest) {
        outcome = HarvestSuggestionList(keywords, options.source, options.connection.settings, user, progress);
    } else {
        const QTemporaryDir scratch;
        if (!scratch.isValid()) {
            say(streams.errors, QStringLiteral("Kein Platz für die temporäre Feed-Datei: ") + scratch.errorString());
            return ExitUsage;
        }
        outcome = HarvestQuestionList(keywords, options.connection.settings,
            ProxyChoiceOf(user), QDir(scratch.path()).absolutePath() + u'/',
            progress);
    }
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    // When no request came through, the empty result says nothing about the service: the
    // user's earlier file is worth more and stays, as the window keeps its suggestion file.
    const bool keepEarlier
        = outcome.nothingCame(Interrupted) && way == OutputWay::Replace && IsExistingFile(options.outputFile);
    MendLoneSurrogates(outcome.results);
    // The history gets the whole harvest; a run it cannot take still writes its output.
    bool historyFailed = false;
    if (!options.project.isEmpty()) {
        const RecordOutcome recorded = RecordHarvest(historyFile(*appDir),
            HarvestRun(options, user, outcome, started, ended, Interrupted != 0), RecordedSuggestions(outcome.results),
            options.newOnly, [&streams](const QString& message) { say(streams.errors, message); });
        historyFailed = recorded.failed;
        if (options.newOnly)
            DropKnown(outcome.results, recorded.known);
    }
    if (!options.sinceFile.isEmpty())
        DropKnown(outcome.results, known);
    // A workbook holds a cell shorter than the harvest found it: written all the same, and said.
    QString cutNotice;
    if (!keepEarlier) {
        try {
            WriteOutput(options.outputFile, way,
                FormatResults(outcome.results, options.format, guardOf(options), &cutNotice), streams.output);
        } catch (const AppError& error) {
            say(streams.errors, error.message());
            return ExitUsage;
        }
        if (!cutNotice.isEmpty())
            say(streams.errors, cutNotice);
    }
    if (!outcome.failures.isEmpty())
        say(streams.errors, outcome.failures);
    if (keepEarlier) {
        say(streams.errors, QStringLiteral("Die bisherige Datei %1 wurde behalten.").arg(options.outputFile));
        return Interrupted ? ExitInterrupted : ExitSomeFailed;
    }
    if (Interrupted) {
        say(streams.errors, QStringLiteral("Abgebrochen; geschrieben ist, was bis dahin gefunden war."));
        return ExitInterrupted;
    }
    return outcome.failures.isEmpty() && !historyFailed && cutNotice.isEmpty() ? ExitSuccess : ExitSomeFailed;
}

} // namespace tarnel::cli
