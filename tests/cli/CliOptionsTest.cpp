/*
 * Checks how ParseCommandLine turns a list of arguments into one of four outcomes: options, a
 * usage error with a German reason, or the wish to see the help or the version. Refused command
 * lines stand in one table and run through a single parameterised test. The accepted ones go
 * through Parsed(), which unwraps the options and reports an unexpected refusal. The lists hold
 * what follows the program's name, and apart from the check for an unreadable CA file the cases
 * need no files.
 */
#include "CliOptions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using cli::CliOptions;
using cli::ParseCommandLine;

// One command line that must be refused. The name becomes the end of the test's name, so it must
// be unique in the table and made of letters and digits.
struct RefusedCase {
    const char* name;
    // Without the program's name: an empty list is a call with no arguments.
    QStringList arguments;
    QString reason; // a part of the German reason
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of RefusedCase.
// Failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedCommandLine : public testing::TestWithParam<RefusedCase> { };

TEST_P(RefusedCommandLine, GivesTheReason)
{
    const cli::ParsedCommandLine parsed = ParseCommandLine(GetParam().arguments);
    // get_if gives null when the line was accepted or asked for help or the version; the assertion
    // then stops the test before the pointer is used.
    const auto* error = std::get_if<cli::UsageError>(&parsed);
    ASSERT_NE(error, nullptr);
    // A part is enough, so a case can give just the end, such as "nicht: yahoo", and does not
    // depend on the list of allowed values before it.
    EXPECT_TRUE(error->reason.contains(GetParam().reason)) << error->reason.toStdString();
}

// Limits are tried just outside: 0 and 9 connections for 1 to 8, a pause of 60001 ms for 0 to
// 60000. The long market has 5 + 1 + 12 = 18 characters where 16 are allowed. "+2" is refused
// although it could be read as a number, and "-oaus.txt" because a short option takes its value as
// the next argument. In LanguageWithBing "--gl" stands before "--source bing", and in
// RawCsvForJson "--csv-raw" before the format, so rules between options can be judged only once
// the whole line is read.
INSTANTIATE_TEST_SUITE_P(Arguments, RefusedCommandLine,
    testing::Values(RefusedCase { "NoCommand", {}, u"Kein Befehl angegeben"_s },
        RefusedCase { "OnlyAnOption", { u"-q"_s }, u"Kein Befehl angegeben"_s },
        RefusedCase { "UnknownCommand", { u"ernten"_s }, u"Unbekannter Befehl: ernten"_s },
        RefusedCase { "UnknownOption", { u"suggest"_s, u"--bogus"_s }, u"Unbekannte Option: --bogus"_s },
        RefusedCase { "GluedShortOption", { u"suggest"_s, u"-oaus.txt"_s }, u"Unbekannte Option: -oaus.txt"_s },
        RefusedCase { "MissingValue", { u"suggest"_s, u"--source"_s }, u"Die Option --source braucht einen Wert."_s },
        RefusedCase { "BadSource", { u"suggest"_s, u"--source"_s, u"yahoo"_s }, u"nicht: yahoo"_s },
        RefusedCase { "BadExpansion", { u"suggest"_s, u"--expand=staedte.txt"_s }, u"nicht: staedte.txt"_s },
        RefusedCase { "BadFormat", { u"suggest"_s, u"--format"_s, u"xls"_s }, u"nicht: xls"_s },
        RefusedCase { "LanguageWithBing", { u"suggest"_s, u"--gl"_s, u"AT"_s, u"--source"_s, u"bing"_s },
            u"--hl und --gl gelten nur mit --source google."_s },
        RefusedCase {
            "MarketWithGoogle", { u"suggest"_s, u"--mkt"_s, u"de-DE"_s }, u"--mkt gilt nur mit --source bing."_s },
        RefusedCase { "LanguageOfTheWrongLetters", { u"suggest"_s, u"--hl"_s, u"de_DE"_s },
            u"Ungültige Angabe für die Sprache (Google): \"de_DE\""_s },
        RefusedCase { "MarketTooLong", { u"suggest"_s, u"--source=bing"_s, u"--mkt"_s, u"de-DE-0123456789ab"_s },
            u"Ungültige Angabe für den Markt (Bing)"_s },
        RefusedCase { "TooManyConnections", { u"suggest"_s, u"--parallel"_s, u"9"_s },
            u"Gleichzeitige Anfragen: 9 liegt nicht zwischen 1 und 8."_s },
        RefusedCase { "NoConnection", { u"suggest"_s, u"--parallel=0"_s },
            u"Gleichzeitige Anfragen: 0 liegt nicht zwischen 1 und 8."_s },
        RefusedCase { "ConnectionsNoNumber", { u"suggest"_s, u"--parallel"_s, u"+2"_s },
            u"--parallel braucht eine ganze Zahl ab 0, nicht: +2"_s },
        RefusedCase { "PauseTooLong", { u"suggest"_s, u"--pause"_s, u"60001"_s },
            u"Pause zwischen Anfragen: 60001 ms liegt nicht zwischen 0 und 60000 ms."_s },
        RefusedCase { "PauseNegative", { u"suggest"_s, u"--pause=-1"_s }, u"ganze Zahl ab 0, nicht: -1"_s },
        RefusedCase {
            "WorkbookWithoutFile", { u"suggest"_s, u"--format"_s, u"xlsx"_s }, u"--format xlsx braucht -o"_s },
        RefusedCase { "SuggestOptionForQuestions", { u"questions"_s, u"--since"_s, u"alt.txt"_s },
            u"--since gilt nur für suggest."_s },
        RefusedCase { "TwoKeywordLists", { u"suggest"_s, u"a.txt"_s, u"-"_s }, u"nicht auch: -"_s },
        RefusedCase { "QuietWithAValue", { u"suggest"_s, u"--quiet=1"_s }, u"--quiet nimmt keinen Wert."_s },
        RefusedCase { "RawCsvWithAValue", { u"suggest"_s, u"--csv-raw=ja"_s }, u"--csv-raw nimmt keinen Wert."_s },
        RefusedCase { "RawCsvForJson", { u"suggest"_s, u"--csv-raw"_s, u"--format=json"_s },
            u"--csv-raw gilt nur mit --format csv."_s },
        RefusedCase { "RawCsvForText", { u"questions"_s, u"--csv-raw"_s }, u"--csv-raw gilt nur mit --format csv."_s },
        RefusedCase { "EmptyOutputName", { u"suggest"_s, u"-o"_s, u""_s }, u"-o braucht einen Dateinamen."_s },
        RefusedCase { "Ipv6ForGoogle", { u"suggest"_s, u"--google-host"_s, u"[::1]:8080"_s },
            u"Ungültiger Wert für --google-host (HOST[:PORT], HOST ein Name oder eine IPv4-Adresse): [::1]:8080"_s },
        RefusedCase {
            "FeedHostWithoutPort", { u"questions"_s, u"--feed-host=host:"_s }, u"Ungültiger Wert für --feed-host"_s },
        RefusedCase { "FeedScheme", { u"questions"_s, u"--feed-scheme"_s, u"ftp"_s },
            u"--feed-scheme ist https oder http, nicht: ftp"_s },
        RefusedCase { "UnreadableCaFile", { u"questions"_s, u"--ca-file"_s, u"/nicht/da.pem"_s },
            u"--ca-file: /nicht/da.pem kann nicht gelesen werden."_s },
        RefusedCase {
            "ZeroTimeout", { u"suggest"_s, u"--timeout-ms=0"_s }, u"--timeout-ms braucht eine positive ganze Zahl"_s },
        RefusedCase { "EmptyAppDir", { u"suggest"_s, u"--app-dir="_s }, u"--app-dir braucht einen Ordner."_s },
        RefusedCase {
            "NewOnlyWithoutProject", { u"suggest"_s, u"--new-only"_s }, u"--new-only braucht --project NAME"_s },
        RefusedCase {
            "NewOnlyWithAValue", { u"suggest"_s, u"--project=p"_s, u"--new-only=ja"_s }, u"nimmt keinen Wert."_s },
        RefusedCase {
            "EmptyProject", { u"suggest"_s, u"--project"_s, u""_s }, u"--project braucht einen Projektnamen."_s },
        RefusedCase { "ProjectForQuestions", { u"questions"_s, u"--project"_s, u"p"_s },
            u"--project gilt nur für suggest und history."_s },
        RefusedCase {
            "NewOnlyForQuestions", { u"questions"_s, u"--new-only"_s }, u"--new-only gilt nur für suggest."_s },
        RefusedCase {
            "HistoryWithoutProject", { u"history"_s, u"--format=csv"_s }, u"history braucht --project NAME."_s },
        RefusedCase { "HistoryOfOneSource", { u"history"_s, u"--project=p"_s, u"--source"_s, u"bing"_s },
            u"--source gilt nur für suggest."_s },
        RefusedCase { "HistoryOfNewOnes", { u"history"_s, u"--project=p"_s, u"--new-only"_s },
            u"--new-only gilt nur für suggest."_s },
        RefusedCase { "HistoryWithKeywords", { u"history"_s, u"--project=p"_s, u"liste.txt"_s },
            u"history liest keine Keyword-Liste: liste.txt"_s },
        RefusedCase { "HistoryWorkbookWithoutFile", { u"history"_s, u"--project=p"_s, u"--format=xlsx"_s },
            u"--format xlsx braucht -o"_s }),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

// For command lines that should be accepted. A refusal is recorded with its reason, and the caller
// goes on with default options, so its checks run without a null pointer. ASSERT_ macros cannot be
// used here, as they return without a value.
CliOptions Parsed(const QStringList& arguments)
{
    const cli::ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (const auto* error = std::get_if<cli::UsageError>(&parsed))
        ADD_FAILURE() << error->reason.toStdString();
    const auto* options = std::get_if<CliOptions>(&parsed);
    return options ? *options : CliOptions {};
}

TEST(CommandLine, DefaultsReadStandardInputAsTextFromGoogle)
{
    const CliOptions options = Parsed({ u"suggest"_s });
    EXPECT_EQ(options.command, cli::Command::Suggest);
    EXPECT_EQ(options.source, cli::Source::Google);
    EXPECT_EQ(options.expansion, cli::Expansion::None);
    EXPECT_EQ(options.format, cli::Format::Text);
    // "-" stands for standard input, and it is what holds when no keyword file is named.
    EXPECT_EQ(options.keywordFile, u"-"_s);
    EXPECT_TRUE(options.outputFile.isEmpty());
    EXPECT_TRUE(options.sinceFile.isEmpty());
    EXPECT_TRUE(options.project.isEmpty());
    EXPECT_FALSE(options.newOnly);
    EXPECT_FALSE(options.quiet);
    EXPECT_FALSE(options.csvRaw);
    // Left out is a state of its own for these choices, different from an empty text or a number
    // given: the harvest can then fall back on the user's settings.
    EXPECT_FALSE(options.parallelRequests || options.pauseMs || options.googleLanguage || options.bingMarket);
    EXPECT_EQ(options.connection.settings.googleSuggestHost.host, u"suggestqueries.google.com"_s);
}

TEST(CommandLine, EveryChoiceInEitherSpellingAndTheLastOfARepeatedOne)
{
    // Mixes "--name value" with "--name=value", puts one option before the command and others on
    // both sides of the keyword file. "--format" comes twice, first as csv and then as json.
    const CliOptions options = Parsed({ u"--quiet"_s, u"suggest"_s, u"--source=bing"_s, u"--mkt"_s, u"de-AT"_s,
        u"--expand"_s, u"alphabet"_s, u"liste.txt"_s, u"--parallel"_s, u"3"_s, u"--pause=250"_s, u"--format"_s,
        u"csv"_s, u"--format=json"_s, u"-o"_s, u"neu.json"_s, u"--since"_s, u"alt.csv"_s, u"--bing-host"_s,
        u"127.0.0.1:8080"_s, u"--timeout-ms=500"_s, u"--app-dir"_s, u"/tmp"_s });
    EXPECT_EQ(options.source, cli::Source::Bing);
    EXPECT_EQ(options.bingMarket, u"de-AT"_s);
    EXPECT_EQ(options.expansion, cli::Expansion::Alphabet);
    EXPECT_EQ(options.keywordFile, u"liste.txt"_s);
    EXPECT_EQ(options.parallelRequests, 3);
    EXPECT_EQ(options.pauseMs, 250);
    // The json given last replaces the csv; the repetition is no error.
    EXPECT_EQ(options.format, cli::Format::Json);
    EXPECT_EQ(options.outputFile, u"neu.json"_s);
    EXPECT_EQ(options.sinceFile, u"alt.csv"_s);
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.connection.settings.bingSuggestHost.host, u"127.0.0.1"_s);
    EXPECT_EQ(options.connection.settings.bingSuggestHost.port, 8080);
    EXPECT_EQ(options.connection.settings.timeoutOverrideMs, 500);
    EXPECT_EQ(options.connection.appDir, u"/tmp"_s);
}

TEST(CommandLine, QuestionsTakeTheFeedOptions)
{
    // The feed accepts an IPv6 address, which the table above shows refused for --google-host.
    // "--output" is the long form of "-o"; without a file name the xlsx format would be refused.
    const CliOptions options = Parsed({ u"questions"_s, u"--feed-host"_s, u"[::1]:8443"_s, u"--feed-scheme=http"_s,
        u"--format"_s, u"xlsx"_s, u"--output=f.xlsx"_s, u"-"_s });
    EXPECT_EQ(options.command, cli::Command::Questions);
    // The brackets stay part of the host, and only the colon after them begins the port:
    // "[::1]:8443" gives "[::1]" and 8443.
    EXPECT_EQ(options.connection.settings.questionFeedHost.host, u"[::1]"_s);
    EXPECT_EQ(options.connection.settings.questionFeedHost.port, 8443);
    EXPECT_EQ(options.connection.settings.questionFeedScheme, u"http"_s);
    EXPECT_EQ(options.format, cli::Format::Xlsx);
    // A single "-" is taken as the keyword file, not as an unknown option.
    EXPECT_EQ(options.keywordFile, u"-"_s);
}

TEST(CommandLine, RawCsvForEitherCommand)
{
    // "--csv-raw" may stand before the format it depends on or, as in the next line, after it.
    EXPECT_TRUE(Parsed({ u"suggest"_s, u"--csv-raw"_s, u"--format=csv"_s }).csvRaw);
    EXPECT_TRUE(Parsed({ u"questions"_s, u"--format"_s, u"csv"_s, u"--csv-raw"_s, u"-o"_s, u"f.csv"_s }).csvRaw);
}

TEST(CommandLine, ProjectAndNewOnlyForSuggestAlsoWithSince)
{
    // "--new-only" needs a project but may come before it. The name keeps its umlaut, its blanks
    // and its "&" unchanged.
    const CliOptions options
        = Parsed({ u"suggest"_s, u"--new-only"_s, u"--since=alt.txt"_s, u"--project"_s, u"Küche & Bad"_s });
    EXPECT_EQ(options.project, u"Küche & Bad"_s);
    EXPECT_TRUE(options.newOnly);
    EXPECT_EQ(options.sinceFile, u"alt.txt"_s);
    // A project alone does not switch on the restriction to new suggestions.
    EXPECT_FALSE(Parsed({ u"suggest"_s, u"--project=p"_s }).newOnly);
}

TEST(CommandLine, HistoryTakesTheProjectAndTheOutputOptions)
{
    // The history takes the project and the options for output, but the table above refuses it a
    // keyword file, "--source" and "--new-only".
    const CliOptions options = Parsed({ u"history"_s, u"--project=p"_s, u"--format"_s, u"csv"_s, u"--csv-raw"_s,
        u"-o"_s, u"laeufe.csv"_s, u"--app-dir"_s, u"/tmp"_s, u"-q"_s });
    EXPECT_EQ(options.command, cli::Command::History);
    EXPECT_EQ(options.project, u"p"_s);
    EXPECT_EQ(options.format, cli::Format::Csv);
    EXPECT_TRUE(options.csvRaw);
    EXPECT_EQ(options.outputFile, u"laeufe.csv"_s);
    EXPECT_EQ(options.connection.appDir, u"/tmp"_s);
}

TEST(CommandLine, AfterTwoDashesEveryArgumentIsTheKeywordFile)
{
    // Without the "--" before it, "--liste" would be looked up as an option and refused.
    EXPECT_EQ(Parsed({ u"suggest"_s, u"--"_s, u"--liste"_s }).keywordFile, u"--liste"_s);
    // An empty value counts as given: a choice left out would not compare equal to an empty text.
    // So "--hl" with "" can stand for no language, unlike "-o" or "--project", where an empty
    // value is refused.
    EXPECT_EQ(Parsed({ u"suggest"_s, u"--hl"_s, u""_s, u"--gl"_s, u"AT"_s }).googleLanguage, QString());
}

TEST(CommandLine, HelpAndVersionWinWhereverTheyStand)
{
    // "--help" needs no command, although a line without one is otherwise refused.
    EXPECT_TRUE(std::holds_alternative<cli::ShowUsage>(ParseCommandLine({ u"--help"_s })));
    // The help is asked for before "--bogus", which on its own would make this a usage error.
    EXPECT_TRUE(std::holds_alternative<cli::ShowUsage>(ParseCommandLine({ u"suggest"_s, u"-h"_s, u"--bogus"_s })));
    EXPECT_TRUE(std::holds_alternative<cli::ShowVersion>(ParseCommandLine({ u"questions"_s, u"--version"_s })));
}

} // namespace
} // namespace tarnel::test
