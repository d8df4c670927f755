#include "Options.h"

#include <QFileInfo>

namespace tarnel::automation {

namespace {

// An IPv6 address in brackets, as a URL writes it.
bool isBracketedIpv6(QStringView host)
{
    if (host.size() < 4 || !host.startsWith(u'[') || !host.endsWith(u']') || !host.contains(u':'))
        return false;
    for (const QChar c : host.sliced(1, host.size() - 2)) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' || c == u'.'))
            return false;
    }
    return true;
}

// HOST, HOST:PORT, [V6], [V6]:PORT; a bare IPv6 address has no port. The suggestion
// services' client speaks IPv4 only, so for them an IPv6 address is refused here
// rather than accepted and then failing every request.
std::optional<HostAddress> parseHost(const QString& value, bool ipv6Allowed)
{
    QString host = value;
    QString port;
    if (value.startsWith(u'[')) {
        const qsizetype close = value.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = value.left(close + 1);
        const QString rest = value.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            port = rest.mid(1);
            if (port.isEmpty())
                return std::nullopt;
        }
    } else if (value.count(u':') == 1) {
        const qsizetype colon = value.indexOf(u':');
        host = value.left(colon);
        port = value.mid(colon + 1);
        if (port.isEmpty())
            return std::nullopt;
    }
    if (!IsPlainHostName(host) && !(ipv6Allowed && isBracketedIpv6(host)))
        return std::nullopt;
    HostAddress address{host};
    if (!port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        if (!ok || number < 1 || number > 65535 || port.startsWith(u'+'))
            return std::nullopt;
        address.port = number;
    }
    return address;
}

OptionsResult refuse(const QString& error)
{
    return OptionsResult{std::nullopt, error};
}

} // namespace

QString Usage()
{
    return QStringLiteral(
        "usage: tarnel-automation [--app-dir DIR] [--google-host HOST[:PORT]] [--bing-host HOST[:PORT]]\n"
        "                         [--feed-host HOST[:PORT]] [--feed-scheme https|http] [--ca-file FILE]\n"
        "                         [--timeout-ms N]\n"
        "Reads commands from standard input, one a line; see docs/automation.md.\n");
}

OptionsResult ParseOptions(const QStringList& arguments)
{
    DriverOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (name == u"--help" || name == u"-h") {
            options.help = true;
            continue;
        }
        if (!name.startsWith(QStringLiteral("--")))
            return refuse(QStringLiteral("unexpected argument: ") + name);
        std::optional<QString> inlineValue;
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        static const QStringList known{QStringLiteral("--app-dir"),    QStringLiteral("--google-host"),
                                       QStringLiteral("--bing-host"),  QStringLiteral("--feed-host"),
                                       QStringLiteral("--feed-scheme"), QStringLiteral("--ca-file"),
                                       QStringLiteral("--timeout-ms")};
        if (!known.contains(name))
            return refuse(QStringLiteral("unknown option: ") + name);
        QString value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("option ") + name + QStringLiteral(" needs a value"));
            value = arguments[++i];
        }

        if (name == u"--app-dir") {
            if (value.isEmpty())
                return refuse(QStringLiteral("--app-dir needs a folder"));
            options.appDir = value;
        } else if (name == u"--google-host" || name == u"--bing-host" || name == u"--feed-host") {
            const bool feed = name == u"--feed-host";
            const std::optional<HostAddress> host = parseHost(value, feed);
            if (!host)
                return refuse(QStringLiteral("bad value for ") + name
                              + (feed ? QStringLiteral(" (HOST[:PORT] or [IPV6][:PORT]): ")
                                      : QStringLiteral(" (HOST[:PORT], HOST a name or an IPv4 address): "))
                              + value);
            HostAddress& target = name == u"--google-host" ? options.settings.googleSuggestHost
                                  : name == u"--bing-host" ? options.settings.bingSuggestHost
                                                           : options.settings.questionFeedHost;
            target = *host;
        } else if (name == u"--feed-scheme") {
            if (value != u"https" && value != u"http")
                return refuse(QStringLiteral("--feed-scheme must be https or http, not: ") + value);
            options.settings.questionFeedScheme = value;
        } else if (name == u"--ca-file") {
            const QFileInfo file(value);
            if (!file.isFile() || !file.isReadable())
                return refuse(QStringLiteral("--ca-file: cannot read ") + value);
            options.settings.extraCaFile = file.absoluteFilePath();
        } else if (name == u"--timeout-ms") {
            bool ok = false;
            const int ms = value.toInt(&ok);
            if (!ok || ms < 1 || value.startsWith(u'+'))
                return refuse(QStringLiteral("--timeout-ms needs a positive whole number, not: ") + value);
            options.settings.timeoutOverrideMs = ms;
        }
    }
    return OptionsResult{options, {}};
}

} // namespace tarnel::automation
