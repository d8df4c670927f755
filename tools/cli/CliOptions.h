#pragma once

#include "ConnectionOptions.h"
#include "suggest/SuggestionSource.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tarnel::cli {

// What the command line asks for.
enum class Command {
    Suggest, // the suggestion harvest, recorded in the history with --project
    Questions, // the question harvest
    History, // the runs of a project that the history keeps
};
enum class Source { Google, Bing, YouTube, Amazon };
// The word lists of --expand, named as on the command line.
enum class Expansion { None, Fragen, Staedte, Alphabet, Praepositionen, Vergleiche };
enum class Format { Text, Csv, Json, Xlsx };

// A run's choices. The choices of "Einstellungen" given here replace those of the
// settings file for this run only; unset ones keep the file's.
struct CliOptions {
    Command command = Command::Suggest;
    tools::ConnectionOptions connection;
    Source source = Source::Google;
    Expansion expansion = Expansion::None;
    std::optional<QString> googleLanguage; // --hl
    std::optional<QString> googleCountry; // --gl
    std::optional<QString> bingMarket; // --mkt
    std::optional<int> parallelRequests; // --parallel
    std::optional<int> pauseMs; // --pause
    std::optional<int> depth; // --depth: rounds of suggestions of suggestions, 1 to 3
    std::optional<int> maxRequests; // --max-requests: the most requests of a later round
    bool https = false; // --https: the services asked over HTTPS; without it the settings file's choice
    QStringList proxies; // --proxy, each a proxy of the run's list; empty: the settings file's choice
    Format format = Format::Text;
    QString outputFile; // -o; empty: standard output
    QString sinceFile; // --since; empty: everything is written
    QString project; // --project: the project whose runs the history keeps; empty: no history
    bool newOnly = false; // --new-only: only the suggestions no earlier run of the project and source had
    QString keywordFile = QStringLiteral("-"); // "-": standard input
    bool quiet = false;
    bool csvRaw = false; // --csv-raw: csv cells exactly as found, without the formula guard, for scripts
};

// What the command line amounts to: a run, a request for the usage or the version, or
// a usage error with its German reason.
struct ShowUsage { };
struct ShowVersion { };
struct UsageError {
    QString reason;
};
using ParsedCommandLine = std::variant<CliOptions, ShowUsage, ShowVersion, UsageError>;

// Reads the command line (without the program name): the command first, then options
// and at most one KEYWORDS operand in any order. Options may be written "--name VALUE"
// or "--name=VALUE"; a repeated option takes its last value; "--" ends the options.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

// The name of the source as --source takes it, which is also the "source" field of the
// results and the source of a run in the history: "google", "bing", "youtube" or "amazon".
QString SourceName(Source source);
// The service that --source names.
SuggestionService ServiceOf(Source source);
// The name of the expansion as --expand takes it ("alphabet", ...); empty for None.
QString ExpansionName(Expansion expansion);

// The text --help prints.
QString Usage();

} // namespace tarnel::cli
