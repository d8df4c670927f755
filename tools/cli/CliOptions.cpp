/*
 * Turns the argument list into either a run's choices, a request for usage or version, or a usage
 * error with a German reason. ParseCommandLine reads the arguments once from left to right,
 * storing each checked value in CliOptions, and stops at the first error. Rules that tie options
 * to the command or to each other wait until after that loop, because the arguments they compare
 * may come in either order. The small predicates at the top classify option names for both stages,
 * and the name functions for sources and expansions serve the parser as its lists of accepted
 * words.
 */
#include "CliOptions.h"

#include "platform/UserSettingsFile.h"

#include <QList>

#include <utility>

namespace tarnel::cli {

namespace {

// Gives every refusal one form. The result converts both to the ParsedCommandLine that the parser
// returns and to the optional error that its operand lambda returns.
UsageError refuse(QString reason)
{
    return UsageError { std::move(reason) };
}

// The value among the names, as the option's enum value; nothing for any other text.
template <typename Value>
std::optional<Value> oneOf(const QString& text, std::initializer_list<std::pair<QStringView, Value>> names)
{
    // The comparison is exact, so "csv" matches and "CSV" does not. Callers must spell out the
    // enum type, as in oneOf<Format>, since it cannot be deduced from the nested braces.
    for (const auto& [name, value] : names) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

// Words a connection fault for the user. The option's name goes into the text only where several
// host options share one fault; the other faults belong to a single option that the text names
// itself.
QString connectionProblem(tools::ConnectionFault fault, const QString& name, const QString& value)
{
    // There is no default branch: a fault added to the enum needs its own case here, or the user
    // gets a usage error with an empty reason.
    switch (fault) {
    case tools::ConnectionFault::None:
        break;
    case tools::ConnectionFault::EmptyAppDir:
        return QStringLiteral("--app-dir braucht einen Ordner.");
    case tools::ConnectionFault::BadSuggestHost:
        // Name and value go into one arg call, which fills both places in a single pass. With two
        // chained calls, a "%2" typed inside the first text would be taken for a placeholder.
        return QStringLiteral("Ungültiger Wert für %1 (HOST[:PORT], HOST ein Name oder eine IPv4-Adresse): %2")
            .arg(name, value);
    case tools::ConnectionFault::BadFeedHost:
        return QStringLiteral("Ungültiger Wert für %1 (HOST[:PORT] oder [IPV6][:PORT]): %2").arg(name, value);
    case tools::ConnectionFault::BadFeedScheme:
        return QStringLiteral("--feed-scheme ist https oder http, nicht: %1").arg(value);
    case tools::ConnectionFault::BadAmazonScheme:
        return QStringLiteral("--amazon-scheme ist https oder http, nicht: %1").arg(value);
    case tools::ConnectionFault::UnreadableCaFile:
        return QStringLiteral("--ca-file: %1 kann nicht gelesen werden.").arg(value);
    case tools::ConnectionFault::BadTimeout:
        return QStringLiteral("--timeout-ms braucht eine positive ganze Zahl, nicht: %1").arg(value);
    }
    return {};
}

// The options that only the suggestion harvest takes.
bool onlyForSuggest(QStringView name)
{
    // takesValue builds on this list too, so a value option added here is thereby known to the
    // parser. --project and --proxy are absent because two commands take each of them; takenBy and
    // takersOf treat those two by name.
    for (const QStringView option : { u"--source", u"--expand", u"--hl", u"--gl", u"--mkt", u"--parallel", u"--pause",
             u"--depth", u"--max-requests", u"--https", u"--since", u"--new-only" }) {
        if (name == option)
            return true;
    }
    return false;
}

// Whether the command takes the option; every command takes those of the output, the
// connection and the program folder.
bool takenBy(QStringView name, Command command)
{
    // --project and --proxy must be settled before the general rule, which would let every command
    // have them, as they are not in the list of onlyForSuggest.
    if (name == u"--project")
        return command != Command::Questions;
    if (name == u"--proxy")
        return command != Command::History;
    return command == Command::Suggest || !onlyForSuggest(name);
}

// The commands that take an option that not every command takes, as a usage error names them.
QString takersOf(QStringView name)
{
    // Meant for names that takenBy has just refused, so whatever is neither --proxy nor --project
    // belongs to suggest alone. For example, --depth with history yields "--depth gilt nur für
    // suggest."
    if (name == u"--proxy")
        return QStringLiteral("suggest und questions");
    return name == u"--project" ? QStringLiteral("suggest und history") : QStringLiteral("suggest");
}

// The options that stand alone, without a value.
bool isFlag(QStringView name)
{
    // A flag added here also needs its own branch where ParseCommandLine sets the flags, because
    // the last branch there sets quiet for every name not tested before it.
    return name == u"--quiet" || name == u"-q" || name == u"--csv-raw" || name == u"--new-only" || name == u"--https";
}

// Decides whether an option that is no flag is known at all; a name refused here is reported as
// unknown.
bool takesValue(QStringView name)
{
    // Flags are excluded first because --https and --new-only are also in the list of
    // onlyForSuggest and would otherwise swallow the next argument as their value.
    return !isFlag(name)
        && (onlyForSuggest(name) || name == u"--project" || name == u"--proxy" || name == u"--format"
            || name == u"--output" || name == u"-o" || tools::IsConnectionOption(name));
}

// The value whose name the text is, as `nameOf` names the values; nothing for any other text.
template <typename Value>
std::optional<Value> named(const QString& text, std::initializer_list<Value> values, QString (*nameOf)(Value))
{
    // Asking the same function that prints the names keeps the accepted words and the printed ones
    // equal. The value list is the caller's, so a new enum value is accepted only once it is added
    // there.
    for (const Value value : values) {
        if (text == nameOf(value))
            return value;
    }
    return std::nullopt;
}

} // namespace

// Google leaves the switch and shares the final return, which so also covers a value outside the
// enum.
SuggestionService ServiceOf(Source source)
{
    switch (source) {
    case Source::Bing:
        return SuggestionService::Bing;
    case Source::YouTube:
        return SuggestionService::YouTube;
    case Source::Amazon:
        return SuggestionService::Amazon;
    case Source::Google:
        break;
    }
    return SuggestionService::Google;
}

// Takes the name from the service's own id, so a change of that id also changes what --source
// accepts and what the history stores as the source.
QString SourceName(Source source)
{
    return ServiceId(ServiceOf(source));
}

// None has no name of its own, and the parser leaves it out of the values it offers: with it in
// that list, "--expand=" would match the empty name and pass as a valid choice.
QString ExpansionName(Expansion expansion)
{
    switch (expansion) {
    case Expansion::Fragen:
        return QStringLiteral("fragen");
    case Expansion::Staedte:
        return QStringLiteral("staedte");
    case Expansion::Alphabet:
        return QStringLiteral("alphabet");
    case Expansion::Praepositionen:
        return QStringLiteral("praepositionen");
    case Expansion::Vergleiche:
        return QStringLiteral("vergleiche");
    case Expansion::None:
        break;
    }
    return {};
}

// The ranges and defaults in this text are plain words that nothing compares with the checks. When
// a limit in UserSettingsProblem, a default or an exit code changes, the text has to be changed by
// hand.
QString Usage()
{
    return QStringLiteral(
        "Aufruf: tarnel-cli suggest [--source google|bing|youtube|amazon]\n"
        "                           [--expand fragen|staedte|alphabet|praepositionen|vergleiche]\n"
        "                           [--hl SPRACHE --gl LAND | --mkt MARKT] [--parallel N] [--pause MS]\n"
        "                           [--depth N] [--max-requests N] [--https] [--proxy URL]...\n"
        "                           [--format text|csv|json|xlsx] [--csv-raw] [-o DATEI] [--since DATEI]\n"
        "                           [--project NAME [--new-only]] [KEYWORDS|-]\n"
        "        tarnel-cli questions [--proxy URL]... [--format text|csv|json|xlsx] [--csv-raw] [-o DATEI]\n"
        "                             [KEYWORDS|-]\n"
        "        tarnel-cli history --project NAME [--format text|csv|json|xlsx] [--csv-raw] [-o DATEI]\n"
        "        tarnel-cli --help | --version\n"
        "\n"
        "suggest fragt die Suchvorschläge jeder Zeile der Keyword-Liste ab, questions die neuen\n"
        "Fragen je Keyword. KEYWORDS ist eine Listendatei; \"-\" oder keine liest die\n"
        "Standardeingabe (UTF-8). Das Ergebnis geht auf die Standardausgabe oder mit -o in DATEI.\n"
        "history listet die Läufe, die suggest für das Projekt im Verlauf (tarnel.sqlite im\n"
        "Programmordner) eingetragen hat, den ältesten zuerst.\n"
        "\n"
        "  --source QUELLE        der Dienst der Vorschläge: google (Standard), bing, youtube\n"
        "                         oder amazon\n"
        "  --expand LISTE         jedes Keyword zuerst mit den Wörtern der Liste erweitern\n"
        "  --hl, --gl, --mkt      Sprache, Land (Google, YouTube) oder Markt (Bing); ersetzen\n"
        "                         tarnel.ini\n"
        "  --parallel N           gleichzeitige Anfragen, 1 bis 8\n"
        "  --pause MS             Pause zwischen zwei Anfragen, 0 bis 60000 ms\n"
        "  --depth N              1 bis 3: auch die Vorschläge der Vorschläge abfragen, eine\n"
        "                         Runde je Stufe (Standard: 1 oder tarnel.ini)\n"
        "  --max-requests N       höchstens N Anfragen in jeder weiteren Runde, 1 bis 10000\n"
        "  --https                Google, Bing und YouTube verschlüsselt über HTTPS fragen\n"
        "                         (Standard: tarnel.ini; Amazon immer)\n"
        "  --proxy URL            die Anfragen über diesen Proxy (http://HOST:PORT,\n"
        "                         socks5://HOST:PORT oder socks5h://HOST:PORT); mehrmals\n"
        "                         angegeben abwechselnd über jeden; ersetzt den Proxy aus tarnel.ini\n"
        "  --format FORMAT        text (Standard), csv, json oder xlsx (nur mit -o)\n"
        "  --csv-raw              csv-Zellen unverändert, auch solche, die mit =, +, -, @ beginnen\n"
        "                         (sonst steht wie beim CSV-Export ein ' davor); für Skripte\n"
        "  -o, --output DATEI     das Ergebnis in DATEI statt auf die Standardausgabe; schlägt\n"
        "                         jede Anfrage fehl, bleibt eine bisherige DATEI unverändert\n"
        "  --since DATEI          nur Vorschläge, die in DATEI (einer früheren Ausgabe) fehlen\n"
        "  --project NAME         den Lauf im Verlauf des Projekts eintragen (ohne: nichts wird\n"
        "                         in den Programmordner geschrieben)\n"
        "  --new-only             nur Vorschläge, die kein früherer Lauf des Projekts mit\n"
        "                         derselben Quelle hatte\n"
        "  -q, --quiet            keine Fortschrittsanzeige\n"
        "  --app-dir ORDNER       der Programmordner mit tarnel.ini, den Wortlisten und dem Verlauf\n"
        "  --google-host, --bing-host, --youtube-host, --amazon-host, --feed-host HOST[:PORT],\n"
        "  --amazon-scheme https|http, --feed-scheme https|http,\n"
        "  --ca-file DATEI, --timeout-ms N   wohin die Anfragen gehen (wie tarnel-automation)\n"
        "\n"
        "Rückgabewert: 0 alles geladen, 1 Anfragen fehlgeschlagen oder der Lauf nicht im\n"
        "Verlauf eingetragen, 2 falscher Aufruf oder Datei nicht lesbar/schreibbar, 130 mit\n"
        "Strg+C abgebrochen.\n");
}

// The first matter met decides: "suggest --help --bogus" shows the usage, while "suggest --bogus
// --help" is refused for the unknown option.
ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    CliOptions options;
    // An explicit "-" leaves keywordFile as its default has it, so haveKeywords has to record that
    // an operand was given. Likewise the default command says nothing about whether one was named.
    bool haveCommand = false;
    bool haveKeywords = false;
    bool optionsEnded = false;
    QStringList given; // every option given, once, in order: for the check of which command takes it
    bool languageGiven = false;
    bool marketGiven = false;

    // Takes the arguments that are no options: the first is the command, the second the keyword
    // list, and a further one is refused. Options may stand before, between or after them. An
    // empty result means the argument was accepted.
    const auto operand = [&](const QString& argument) -> std::optional<UsageError> {
        if (!haveCommand) {
            const std::optional<Command> command = oneOf<Command>(argument,
                { { u"suggest", Command::Suggest }, { u"questions", Command::Questions },
                    { u"history", Command::History } });
            if (!command)
                return refuse(QStringLiteral("Unbekannter Befehl: %1").arg(argument));
            options.command = *command;
            haveCommand = true;
        } else if (haveKeywords) {
            return refuse(QStringLiteral("Nur eine Keyword-Liste ist möglich, nicht auch: %1").arg(argument));
        } else {
            options.keywordFile = argument;
            haveKeywords = true;
        }
        return std::nullopt;
    };

    // Counts by index because an option written as "--name VALUE" consumes the following argument
    // as well.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is the keyword operand for standard input, not an option. After "--" even a
        // text such as "-q" is an operand, and so is a second "--", since this test comes before
        // the one for the separator.
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            if (std::optional<UsageError> error = operand(argument))
                return *error;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = argument;
        std::optional<QString> inlineValue;
        // Splits at the first "=" only: "--output=a=b.csv" has it at index 8, giving the name
        // "--output" and the value "a=b.csv". Short options are not split. "--output=" gives a
        // value that is present but empty, so the next argument is not drawn in.
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0 && name.startsWith(QStringLiteral("--"))) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        if (name == u"--help" || name == u"-h")
            return ShowUsage {};
        if (name == u"--version")
            return ShowVersion {};
        // Keeps the spelling as given, so that a later refusal names "-o" or "--output" as the
        // user wrote it.
        if (!given.contains(name))
            given.append(name);
        if (isFlag(name)) {
            // A flag's mere presence sets it, so "--quiet=no" is refused rather than read as
            // switching it off.
            if (inlineValue)
                return refuse(QStringLiteral("%1 nimmt keinen Wert.").arg(name));
            (name == u"--csv-raw"          ? options.csvRaw
                    : name == u"--new-only" ? options.newOnly
                    : name == u"--https"    ? options.https
                                            : options.quiet)
                = true;
            continue;
        }
        // The chain below has no closing else: a name that takesValue admits without a branch
        // there would lose its value silently.
        if (!takesValue(name))
            return refuse(QStringLiteral("Unbekannte Option: %1").arg(name));
        QString value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("Die Option %1 braucht einen Wert.").arg(name));
            // The next argument is taken whatever it looks like, so "-o --quiet" names an output
            // file "--quiet" and does not set the flag.
            value = arguments[++i];
        }
        if (tools::IsConnectionOption(name)) {
            // TakeConnectionOption is handed options.connection to fill; only its fault comes back
            // here, to be put into words by connectionProblem.
            const tools::ConnectionFault fault = tools::TakeConnectionOption(name, value, options.connection);
            if (fault != tools::ConnectionFault::None)
                return refuse(connectionProblem(fault, name, value));
        } else if (name == u"--source") {
            const std::optional<Source> source
                = named(value, { Source::Google, Source::Bing, Source::YouTube, Source::Amazon }, SourceName);
            if (!source)
                return refuse(QStringLiteral("--source ist google, bing, youtube oder amazon, nicht: %1").arg(value));
            options.source = *source;
        } else if (name == u"--expand") {
            const std::optional<Expansion> expansion = named(value,
                { Expansion::Fragen, Expansion::Staedte, Expansion::Alphabet, Expansion::Praepositionen,
                    Expansion::Vergleiche },
                ExpansionName);
            if (!expansion)
                return refuse(
                    QStringLiteral("--expand ist fragen, staedte, alphabet, praepositionen oder vergleiche, nicht: %1")
                        .arg(value));
            options.expansion = *expansion;
        } else if (name == u"--hl" || name == u"--gl" || name == u"--mkt") {
            // Checked alone, by the rule of "Einstellungen".
            UserSettings alone;
            (name == u"--hl" ? alone.googleLanguage : name == u"--gl" ? alone.googleCountry : alone.bingMarket) = value;
            // The fresh settings object holds defaults beside this one value, so earlier options
            // on the command line have no part in the verdict. The value reaches options only
            // after it has passed.
            if (const QString problem = UserSettingsProblem(alone); !problem.isEmpty())
                return refuse(problem);
            (name == u"--hl"          ? options.googleLanguage
                    : name == u"--gl" ? options.googleCountry
                                      : options.bingMarket)
                = value;
            (name == u"--mkt" ? marketGiven : languageGiven) = true;
        } else if (name == u"--parallel" || name == u"--pause") {
            const bool parallel = name == u"--parallel";
            // Checked in two stages: text that is no whole number is refused here with the
            // option's name, while the permitted range is left to UserSettingsProblem and its own
            // message.
            const std::optional<int> number = PlainNumber(value);
            if (!number)
                return refuse(QStringLiteral("%1 braucht eine ganze Zahl ab 0, nicht: %2").arg(name, value));
            UserSettings alone;
            (parallel ? alone.parallelRequests : alone.pauseMs) = *number;
            if (const QString problem = UserSettingsProblem(alone); !problem.isEmpty())
                return refuse(problem);
            (parallel ? options.parallelRequests : options.pauseMs) = *number;
        } else if (name == u"--depth" || name == u"--max-requests") {
            // The flag selects the same setting twice, once in the trial object and once in
            // options; both selections must stay in step, or a value would be checked by the other
            // setting's range.
            const bool depth = name == u"--depth";
            const std::optional<int> number = PlainNumber(value);
            if (!number)
                return refuse(QStringLiteral("%1 braucht eine ganze Zahl ab 0, nicht: %2").arg(name, value));
            UserSettings alone;
            (depth ? alone.depth : alone.maxRequestsPerRound) = *number;
            if (const QString problem = UserSettingsProblem(alone); !problem.isEmpty())
                return refuse(problem);
            (depth ? options.depth : options.maxRequests) = *number;
        } else if (name == u"--proxy") {
            QString problem;
            // Parsing serves only as the check here; the text itself is kept, as RunCommand passes
            // on the list as text. Unlike other options, each --proxy adds to the list instead of
            // replacing the earlier value.
            if (!ParseProxyLine(value, &problem))
                return refuse(QStringLiteral("--proxy: ") + problem);
            options.proxies.append(value);
        } else if (name == u"--format") {
            const std::optional<Format> format = oneOf<Format>(value,
                { { u"text", Format::Text }, { u"csv", Format::Csv }, { u"json", Format::Json },
                    { u"xlsx", Format::Xlsx } });
            if (!format)
                return refuse(QStringLiteral("--format ist text, csv, json oder xlsx, nicht: %1").arg(value));
            options.format = *format;
        } else if (name == u"--output" || name == u"-o") {
            // An empty outputFile stands for standard output, so accepting an empty name would
            // send the result there without a word.
            if (value.isEmpty())
                return refuse(QStringLiteral("%1 braucht einen Dateinamen.").arg(name));
            options.outputFile = value;
        } else if (name == u"--since") {
            // Empty means that no earlier output is compared, so an empty name, perhaps from an
            // unset shell variable, would switch the filter off unnoticed.
            if (value.isEmpty())
                return refuse(QStringLiteral("--since braucht einen Dateinamen."));
            options.sinceFile = value;
        } else if (name == u"--project") {
            // An empty project stands for a run without history, so it cannot also be a project's
            // name.
            if (value.isEmpty())
                return refuse(QStringLiteral("--project braucht einen Projektnamen."));
            options.project = value;
        }
    }

    if (!haveCommand)
        return refuse(QStringLiteral("Kein Befehl angegeben (suggest, questions oder history)."));
    // Comes ahead of the checks between options, so "questions --mkt de-DE" is told that --mkt
    // belongs to suggest, and not that it needs another source.
    for (const QString& name : std::as_const(given)) {
        if (!takenBy(name, options.command))
            return refuse(QStringLiteral("%1 gilt nur für %2.").arg(name, takersOf(name)));
    }
    // An explicit "-" is refused here too, because the test asks whether an operand was given and
    // not what it says.
    if (options.command == Command::History && haveKeywords)
        return refuse(QStringLiteral("history liest keine Keyword-Liste: %1").arg(options.keywordFile));
    if (options.command == Command::History && options.project.isEmpty())
        return refuse(QStringLiteral("history braucht --project NAME."));
    if (options.newOnly && options.project.isEmpty())
        return refuse(QStringLiteral("--new-only braucht --project NAME: nur der Verlauf eines Projekts weiß, was neu "
                                     "ist."));
    // Without --source the source is Google, so --hl and --gl pass on their own.
    if (languageGiven && options.source != Source::Google && options.source != Source::YouTube)
        // YouTube is Google's service and takes its language and country; the message
        // stays as scripts know it.
        return refuse(QStringLiteral("--hl und --gl gelten nur mit --source google."));
    // The default source is Google, so --mkt always needs --source bing beside it, before or
    // after.
    if (marketGiven && options.source != Source::Bing)
        return refuse(QStringLiteral("--mkt gilt nur mit --source bing."));
    // The default format is text, so --csv-raw does not imply csv and is refused when given alone.
    if (options.csvRaw && options.format != Format::Csv)
        return refuse(QStringLiteral("--csv-raw gilt nur mit --format csv."));
    if (options.format == Format::Xlsx && options.outputFile.isEmpty())
        return refuse(QStringLiteral("--format xlsx braucht -o DATEI: eine Excel-Datei gehört nicht auf die "
                                     "Standardausgabe."));
    // From here on a caller may rely on these rules: history has a project and no keyword operand,
    // newOnly has a project, csvRaw goes with csv, and xlsx has an output file.
    return options;
}

} // namespace tarnel::cli
