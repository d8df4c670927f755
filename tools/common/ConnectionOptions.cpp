/*
 * Recognises the command-line options for hosts, schemes, timeout, certificate file and program
 * folder, and stores their checked values. IsConnectionOption tells a caller whether a name
 * belongs here, and TakeConnectionOption then checks the value and writes it into
 * ConnectionOptions. Faults come back as codes, so the wording of messages is left to the caller.
 * ChosenAppDir is for use after the options have been read, since it depends on whether a folder
 * was given.
 */
#include "ConnectionOptions.h"

#include "app/AppDir.h"

#include <QFileInfo>

namespace tarnel::tools {

namespace {

// An IPv6 address in brackets, as a URL writes it.
bool isBracketedIpv6(QStringView host)
{
    // The shortest form that can pass is "[::]", hence the 4. The test covers the brackets, a
    // colon and the permitted characters, not the grouping of the address.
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
    // "[a::b]:8080" is split at the bracket into "[a::b]" and "8080", and "host:8080" at its
    // single colon. With several colons and no bracket nothing is split off.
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
            // Further down an empty port means that none was given, so a trailing colon without a
            // number has to be refused here.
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
        // toInt accepts a leading plus sign, so that is refused separately; 0 and 65536 fail the
        // range. Without a port, address.port keeps its default.
        if (!ok || number < 1 || number > 65535 || port.startsWith(u'+'))
            return std::nullopt;
        address.port = number;
    }
    return address;
}

} // namespace

bool IsConnectionOption(QStringView name)
{
    // Must stay in step with the branches of TakeConnectionOption: a name listed only here would
    // be accepted there with None and have no effect.
    for (const QStringView known : { u"--app-dir", u"--google-host", u"--bing-host", u"--youtube-host",
             u"--amazon-host", u"--amazon-scheme", u"--feed-host", u"--feed-scheme", u"--ca-file", u"--timeout-ms" }) {
        if (name == known)
            return true;
    }
    return false;
}

// A setting is assigned only after its value has passed, so a fault leaves the options as they
// were. An option given twice keeps the later valid value.
ConnectionFault TakeConnectionOption(QStringView name, const QString& value, ConnectionOptions& options)
{
    if (name == u"--app-dir") {
        if (value.isEmpty())
            return ConnectionFault::EmptyAppDir;
        options.appDir = value;
    } else if (name == u"--google-host" || name == u"--bing-host" || name == u"--feed-host") {
        const bool feed = name == u"--feed-host";
        const std::optional<HostAddress> host = parseHost(value, feed);
        if (!host)
            return feed ? ConnectionFault::BadFeedHost : ConnectionFault::BadSuggestHost;
        HostAddress& target = name == u"--google-host" ? options.settings.googleSuggestHost
                              : name == u"--bing-host" ? options.settings.bingSuggestHost
                                                       : options.settings.questionFeedHost;
        target = *host;
    } else if (name == u"--youtube-host" || name == u"--amazon-host") {
        const std::optional<HostAddress> host = parseHost(value, false);
        if (!host)
            return ConnectionFault::BadSuggestHost;
        (name == u"--youtube-host" ? options.settings.youTubeSuggestHost : options.settings.amazonSuggestHost) = *host;
    } else if (name == u"--amazon-scheme") {
        // The comparison is case-sensitive, so "HTTPS" is refused.
        if (value != u"https" && value != u"http")
            return ConnectionFault::BadAmazonScheme;
        options.settings.amazonSecure = value == u"https";
    } else if (name == u"--feed-scheme") {
        if (value != u"https" && value != u"http")
            return ConnectionFault::BadFeedScheme;
        options.settings.questionFeedScheme = value;
    } else if (name == u"--ca-file") {
        const QFileInfo file(value);
        if (!file.isFile() || !file.isReadable())
            return ConnectionFault::UnreadableCaFile;
        // Stored as an absolute path, so a later change of the working directory does not affect
        // it.
        options.settings.extraCaFile = file.absoluteFilePath();
    } else if (name == u"--timeout-ms") {
        bool ok = false;
        const int ms = value.toInt(&ok);
        if (!ok || ms < 1 || value.startsWith(u'+'))
            return ConnectionFault::BadTimeout;
        options.settings.timeoutOverrideMs = ms;
    }
    return ConnectionFault::None;
}

// An empty result means that the folder named by the user does not exist or is not a folder. The
// default from ResolveAppDir is passed on without that check.
std::optional<QString> ChosenAppDir(const ConnectionOptions& options, const QString& executableFolder)
{
    if (options.appDir.isEmpty())
        return ResolveAppDir(executableFolder);
    if (!QFileInfo(options.appDir).isDir())
        return std::nullopt;
    return WithTrailingSeparator(options.appDir);
}

} // namespace tarnel::tools
