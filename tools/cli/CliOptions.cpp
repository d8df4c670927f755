#include "CliOptions.h"

#include "platform/UserSettingsFile.h"

#include <QList>

#include <utility>

namespace tarnel::cli {

namespace {

UsageError refuse(QString reason)
{
    return UsageError { std::move(reason) };
}

// The value among the names, as the option's enum value; nothing for any other text.
template <typename Value>
std::optional<Value> oneOf(const QString& text, std::initializer_list<std::pair<QStringView, Value>> names)
{
    for (const auto& [name, value] : names) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

QString connectionProblem(tools::ConnectionFault fault, const QString& name, const QString& value)
{
    switch (fault) {
    case tools::ConnectionFault::None:
        break;
    case tools::ConnectionFault::EmptyAppDir:
        return QStringLiteral("--app-dir braucht einen Ordner.");
    case tools::ConnectionFault::BadSuggestHost:
        return QStringLiteral("Ungültiger Wert für %1 (HOST[:PORT], HOST ein Name oder eine IPv4-Adresse): %2")
            .arg(name, value);
    case tools::ConnectionFault::BadFeedHost:
        return QStringLiteral("Ungültiger Wert für %1 (HOST[:PORT] oder [IPV6][:PORT]): %2").arg(name, value);
    case tools::ConnectionFault::BadFeedScheme:
        return QStringLiteral("--feed-scheme ist https oder http, nicht: %1").arg(value);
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
    for (const QStringView option :
        { u"--source", u"--expand", u"--hl", u"--gl", u"--mkt", u"--parallel", u"--pause", u"--since" }) {
        if (name == option)
            return true;
    }
    return false;
}

bool takesValue(QStringView name)
{
    return onlyForSuggest(name) || name == u"--format" || name == u"--output" || name == u"-o"
        || tools::IsConnectionOption(name);
}

} // namespace

QString Usage()
{
    return QStringLiteral(
        "Aufruf: tarnel-cli suggest [--source google|bing]\n"
        "                           [--expand fragen|staedte|alphabet|praepositionen|vergleiche]\n"
        "                           [--hl SPRACHE --gl LAND | --mkt MARKT] [--parallel N] [--pause MS]\n"
        "                           [--format text|csv|json|xlsx] [--csv-raw] [-o DATEI] [--since DATEI]\n"
        "                           [KEYWORDS|-]\n"
        "        tarnel-cli questions [--format text|csv|json|xlsx] [--csv-raw] [-o DATEI] [KEYWORDS|-]\n"
        "        tarnel-cli --help | --version\n"
        "\n"
        "suggest fragt die Suchvorschläge jeder Zeile der Keyword-Liste ab, questions die neuen\n"
        "Fragen je Keyword. KEYWORDS ist eine Listendatei; \"-\" oder keine liest die\n"
        "Standardeingabe (UTF-8). Das Ergebnis geht auf die Standardausgabe oder mit -o in DATEI.\n"
        "\n"
        "  --source google|bing   der Dienst der Vorschläge (Standard: google)\n"
        "  --expand LISTE         jedes Keyword zuerst mit den Wörtern der Liste erweitern\n"
        "  --hl, --gl, --mkt      Sprache, Land (Google) oder Markt (Bing); ersetzen tarnel.ini\n"
        "  --parallel N           gleichzeitige Anfragen, 1 bis 8\n"
        "  --pause MS             Pause zwischen zwei Anfragen, 0 bis 60000 ms\n"
        "  --format FORMAT        text (Standard), csv, json oder xlsx (nur mit -o)\n"
        "  --csv-raw              csv-Zellen unverändert, auch solche, die mit =, +, -, @ beginnen\n"
        "                         (sonst steht wie beim CSV-Export ein ' davor); für Skripte\n"
        "  -o, --output DATEI     das Ergebnis in DATEI statt auf die Standardausgabe; schlägt\n"
        "                         jede Anfrage fehl, bleibt eine bisherige DATEI unverändert\n"
        "  --since DATEI          nur Vorschläge, die in DATEI (einer früheren Ausgabe) fehlen\n"
        "  -q, --quiet            keine Fortschrittsanzeige\n"
        "  --app-dir ORDNER       der Programmordner mit tarnel.ini und den Wortlisten\n"
        "  --google-host, --bing-host, --feed-host HOST[:PORT], --feed-scheme https|http,\n"
        "  --ca-file DATEI, --timeout-ms N   wohin die Anfragen gehen (wie tarnel-automation)\n"
        "\n"
        "Rückgabewert: 0 alles geladen, 1 Anfragen fehlgeschlagen, 2 falscher Aufruf oder\n"
        "Datei nicht lesbar/schreibbar, 130 mit Strg+C abgebrochen.\n");
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    CliOptions options;
    bool haveCommand = false;
    bool haveKeywords = false;
    bool optionsEnded = false;
    QStringList suggestOnly; // the suggestion options given, for a questions run
    bool languageGiven = false;
    bool marketGiven = false;

    const auto operand = [&](const QString& argument) -> std::optional<UsageError> {
        if (!haveCommand) {
            const std::optional<Command> command
                = oneOf<Command>(argument, { { u"suggest", Command::Suggest }, { u"questions", Command::Questions } });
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

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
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
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0 && name.startsWith(QStringLiteral("--"))) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        if (name == u"--help" || name == u"-h")
            return ShowUsage {};
        if (name == u"--version")
            return ShowVersion {};
        if (name == u"--quiet" || name == u"-q" || name == u"--csv-raw") {
            if (inlineValue)
                return refuse(QStringLiteral("%1 nimmt keinen Wert.").arg(name));
            (name == u"--csv-raw" ? options.csvRaw : options.quiet) = true;
            continue;
        }
        if (!takesValue(name))
            return refuse(QStringLiteral("Unbekannte Option: %1").arg(name));
        QString value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("Die Option %1 braucht einen Wert.").arg(name));
            value = arguments[++i];
        }
        if (onlyForSuggest(name) && !suggestOnly.contains(name))
            suggestOnly.append(name);

        if (tools::IsConnectionOption(name)) {
            const tools::ConnectionFault fault = tools::TakeConnectionOption(name, value, options.connection);
            if (fault != tools::ConnectionFault::None)
                return refuse(connectionProblem(fault, name, value));
        } else if (name == u"--source") {
            const std::optional<Source> source
                = oneOf<Source>(value, { { u"google", Source::Google }, { u"bing", Source::Bing } });
            if (!source)
                return refuse(QStringLiteral("--source ist google oder bing, nicht: %1").arg(value));
            options.source = *source;
        } else if (name == u"--expand") {
            const std::optional<Expansion> expansion = oneOf<Expansion>(value,
                { { u"fragen", Expansion::Fragen }, { u"staedte", Expansion::Staedte },
                    { u"alphabet", Expansion::Alphabet }, { u"praepositionen", Expansion::Praepositionen },
                    { u"vergleiche", Expansion::Vergleiche } });
            if (!expansion)
                return refuse(
                    QStringLiteral("--expand ist fragen, staedte, alphabet, praepositionen oder vergleiche, nicht: %1")
                        .arg(value));
            options.expansion = *expansion;
        } else if (name == u"--hl" || name == u"--gl" || name == u"--mkt") {
            // Checked alone, by the rule of "Einstellungen".
            UserSettings alone;
            (name == u"--hl" ? alone.googleLanguage : name == u"--gl" ? alone.googleCountry : alone.bingMarket) = value;
            if (const QString problem = UserSettingsProblem(alone); !problem.isEmpty())
                return refuse(problem);
            (name == u"--hl"          ? options.googleLanguage
                    : name == u"--gl" ? options.googleCountry
                                      : options.bingMarket)
                = value;
            (name == u"--mkt" ? marketGiven : languageGiven) = true;
        } else if (name == u"--parallel" || name == u"--pause") {
            const bool parallel = name == u"--parallel";
            const std::optional<int> number = PlainNumber(value);
            if (!number)
                return refuse(QStringLiteral("%1 braucht eine ganze Zahl ab 0, nicht: %2").arg(name, value));
            UserSettings alone;
            (parallel ? alone.parallelRequests : alone.pauseMs) = *number;
            if (const QString problem = UserSettingsProblem(alone); !problem.isEmpty())
                return refuse(problem);
            (parallel ? options.parallelRequests : options.pauseMs) = *number;
        } else if (name == u"--format") {
            const std::optional<Format> format = oneOf<Format>(value,
                { { u"text", Format::Text }, { u"csv", Format::Csv }, { u"json", Format::Json },
                    { u"xlsx", Format::Xlsx } });
            if (!format)
                return refuse(QStringLiteral("--format ist text, csv, json oder xlsx, nicht: %1").arg(value));
            options.format = *format;
        } else if (name == u"--output" || name == u"-o") {
            if (value.isEmpty())
                return refuse(QStringLiteral("%1 braucht einen Dateinamen.").arg(name));
            options.outputFile = value;
        } else if (name == u"--since") {
            if (value.isEmpty())
                return refuse(QStringLiteral("--since braucht einen Dateinamen."));
            options.sinceFile = value;
        }
    }

    if (!haveCommand)
        return refuse(QStringLiteral("Kein Befehl angegeben (suggest oder questions)."));
    if (options.command == Command::Questions && !suggestOnly.isEmpty())
        return refuse(QStringLiteral("%1 gilt nur für suggest.").arg(suggestOnly.front()));
    if (languageGiven && options.source != Source::Google)
        return refuse(QStringLiteral("--hl und --gl gelten nur mit --source google."));
    if (marketGiven && options.source != Source::Bing)
        return refuse(QStringLiteral("--mkt gilt nur mit --source bing."));
    if (options.csvRaw && options.format != Format::Csv)
        return refuse(QStringLiteral("--csv-raw gilt nur mit --format csv."));
    if (options.format == Format::Xlsx && options.outputFile.isEmpty())
        return refuse(QStringLiteral("--format xlsx braucht -o DATEI: eine Excel-Datei gehört nicht auf die "
                                     "Standardausgabe."));
    return options;
}

} // namespace tarnel::cli
