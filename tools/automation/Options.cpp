/*
 * Turns the command line's words into the driver's options, from left to right. Help is handled
 * here; any other option is checked by name, paired with its value and passed to the connection
 * options' own reader, together with the object to fill. The first fault ends the reading through
 * refuse(), so a caller gets either options or an error text.
 */
#include "Options.h"

namespace tarnel::automation {

namespace {

OptionsResult refuse(const QString& error)
{
    return OptionsResult{std::nullopt, error};
}

} // namespace

QString Usage()
{
    return QStringLiteral(
        "usage: tarnel-automation [--app-dir DIR] [--google-host HOST[:PORT]] [--bing-host HOST[:PORT]]\n"
        "                         [--youtube-host HOST[:PORT]] [--amazon-host HOST[:PORT]]\n"
        "                         [--amazon-scheme https|http]\n"
        "                         [--feed-host HOST[:PORT]] [--feed-scheme https|http] [--ca-file FILE]\n"
        "                         [--timeout-ms N]\n"
        "Reads commands from standard input, one a line; see docs/automation.md.\n");
}

OptionsResult ParseOptions(const QStringList& arguments)
{
    DriverOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // Help does not end the reading, so a faulty argument after it is still refused.
        if (name == u"--help" || name == u"-h") {
            options.help = true;
            continue;
        }
        if (!name.startsWith(QStringLiteral("--")))
            return refuse(QStringLiteral("unexpected argument: ") + name);
        std::optional<QString> inlineValue;
        // Cuts at the first equals sign, so --ca-file=a=b has the value a=b. The optional tells
        // --app-dir= with its empty value apart from --app-dir with none, which takes the next
        // word.
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        // Tested before a value is looked for, so an unknown last word is reported as unknown, not
        // as lacking a value.
        if (!tools::IsConnectionOption(name))
            return refuse(QStringLiteral("unknown option: ") + name);
        QString value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("option ") + name + QStringLiteral(" needs a value"));
            // Takes the next word whatever it looks like, even with leading dashes, and moves i so
            // that the loop does not read it again as an option.
            value = arguments[++i];
        }
        switch (tools::TakeConnectionOption(name, value, options)) {
        case tools::ConnectionFault::None:
            break;
        case tools::ConnectionFault::EmptyAppDir:
            return refuse(QStringLiteral("--app-dir needs a folder"));
        case tools::ConnectionFault::BadSuggestHost:
            return refuse(QStringLiteral("bad value for ") + name
                          + QStringLiteral(" (HOST[:PORT], HOST a name or an IPv4 address): ") + value);
        case tools::ConnectionFault::BadFeedHost:
            return refuse(QStringLiteral("bad value for ") + name + QStringLiteral(" (HOST[:PORT] or [IPV6][:PORT]): ")
                          + value);
        case tools::ConnectionFault::BadFeedScheme:
            return refuse(QStringLiteral("--feed-scheme must be https or http, not: ") + value);
        case tools::ConnectionFault::BadAmazonScheme:
            return refuse(QStringLiteral("--amazon-scheme must be https or http, not: ") + value);
        case tools::ConnectionFault::UnreadableCaFile:
            return refuse(QStringLiteral("--ca-file: cannot read ") + value);
        case tools::ConnectionFault::BadTimeout:
            return refuse(QStringLiteral("--timeout-ms needs a positive whole number, not: ") + value);
        }
    }
    return OptionsResult{options, {}};
}

} // namespace tarnel::automation
