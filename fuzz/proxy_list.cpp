// The list of proxies the user types in "Einstellungen" (ProxyList in the settings file).
//
// Each line of the input is a line of the list. An accepted line names no user and no
// password, its scheme is http, socks5 or socks5h, its port the ASCII digits it holds,
// 1 to 65535, and its host what stands between; the proxy's URL names the same proxy.
// Every accepted line stays refused with credentials put in front of its host or with a
// port that is none (a sign, blanks, other digits, beyond 65535). The list reads as its
// lines: the proxies up to the first line that is none, which the problem names.
// A list of proxies only, written to the settings file and read back, is the same list.

#include "FuzzCheck.h"
#include "platform/ProxySetting.h"
#include "platform/UserSettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using tarnel::ProxyAddress;

const QString schemes[] = { QStringLiteral("http"), QStringLiteral("socks5"), QStringLiteral("socks5h") };
const ProxyAddress::Kind kinds[]
    = { ProxyAddress::Kind::Http, ProxyAddress::Kind::Socks5, ProxyAddress::Kind::Socks5Hostname };

// What a line says when read plainly: scheme, host (an IPv6 address without its
// brackets) and port text; the blanks around the line and one "/" at its end are no part.
struct Written {
    QString scheme;
    QString host;
    QString port;
};

std::optional<Written> written(const QString& line)
{
    QString text = line.trimmed();
    const qsizetype schemeEnd = text.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0)
        return std::nullopt;
    if (text.endsWith(u'/'))
        text.chop(1);
    const QString rest = text.mid(schemeEnd + 3);
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon < 0)
        return std::nullopt;
    QString host = rest.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    return Written { text.left(schemeEnd), host, rest.mid(colon + 1) };
}

// Ports that are none, though some would pass a careless reading.
const QStringList badPorts = { QStringLiteral("0"), QStringLiteral("65536"), QStringLiteral("99999"),
    QStringLiteral("+80"), QStringLiteral("-80"), QStringLiteral(" 80"), QStringLiteral("\t80"),
    QString(QStringLiteral("8") + QChar(0) + QStringLiteral("0")), QStringLiteral("8 0"), QStringLiteral("0x50"),
    QStringLiteral("1e3"), QStringLiteral("\u0668\u0660"), QStringLiteral("\uFF18\uFF10"), QString(),
    QStringLiteral("80:80"), QStringLiteral("4294967376") };

// A user, a password or both, as a URL puts them in front of the host.
const QStringList credentials = { QStringLiteral("user@"), QStringLiteral("user:secret@"), QStringLiteral(":secret@"),
    QStringLiteral("user:@"), QStringLiteral("@"), QStringLiteral("us%40er:se%3Acret@") };

void requireRefused(const QString& line, const char* rule)
{
    QString problem;
    const std::optional<ProxyAddress> proxy = tarnel::ParseProxyLine(line, &problem);
    FuzzRequire(!proxy, rule, line + (proxy ? u" is taken as " + proxy->url() : QString()));
    FuzzRequire(!problem.isEmpty(), "a refused line comes with its reason", line);
}

void checkLine(const QString& line)
{
    QString problem;
    const std::optional<ProxyAddress> proxy = tarnel::ParseProxyLine(line, &problem);
    if (!proxy) {
        FuzzRequire(!problem.isEmpty(), "a refused line comes with its reason", line);
        return;
    }
    FuzzRequire(!line.contains(u'@'), "a line with a user name or password is never accepted", line);
    const std::optional<Written> parts = written(line);
    FuzzRequire(parts.has_value(), "an accepted line is SCHEME://HOST:PORT", line);
    qsizetype scheme = 0;
    while (scheme < 3 && parts->scheme.compare(schemes[scheme], Qt::CaseInsensitive) != 0)
        ++scheme;
    FuzzRequire(scheme < 3 && proxy->kind == kinds[scheme],
        "an accepted proxy's scheme is the line's, one of http, socks5 and socks5h", line);
    FuzzRequire(proxy->port >= 1 && proxy->port <= 65535, "an accepted proxy's port is 1 to 65535", line);
    bool digits = !parts->port.isEmpty();
    for (const QChar c : parts->port)
        digits = digits && c >= u'0' && c <= u'9';
    FuzzRequire(digits && parts->port.toInt() == proxy->port, "an accepted proxy's port is the ASCII digits written",
        line + u" gives " + proxy->url());
    FuzzRequire(
        proxy->host == parts->host, "an accepted proxy's host is the one written", line + u" gives " + proxy->url());
    FuzzRequire(tarnel::ParseProxyLine(proxy->url()) == proxy, "a proxy's URL names the same proxy",
        line + u" gives " + proxy->url());

    const QString host = parts->host.contains(u':') ? u'[' + parts->host + u']' : parts->host;
    for (const QString& user : credentials)
        requireRefused(parts->scheme + QStringLiteral("://") + user + host + u':' + parts->port,
            "a line with a user name or password is never accepted");
    for (const QString& port : badPorts)
        requireRefused(parts->scheme + QStringLiteral("://") + host + u':' + port,
            "a line whose port is not 1 to 65535 in ASCII digits is refused");
}

void checkList(const QStringList& lines)
{
    const tarnel::ProxyListReading reading = tarnel::ReadProxyList(lines);
    std::vector<ProxyAddress> before;
    qsizetype refused = -1;
    for (qsizetype i = 0; i < lines.size() && refused < 0; ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        if (const std::optional<ProxyAddress> proxy = tarnel::ParseProxyLine(lines[i]))
            before.push_back(*proxy);
        else
            refused = i;
    }
    FuzzRequire(reading.proxies == before, "the list's proxies are those of its lines up to the first that is none",
        lines.join(u'\n'));
    FuzzRequire(reading.problem.isEmpty() == (refused < 0)
            && (refused < 0 || reading.problem.startsWith(QStringLiteral("Proxy-Liste, Zeile %1: ").arg(refused + 1))),
        "the list's problem names its first line that is no proxy", lines.join(u'\n') + u" | " + reading.problem);
}

// The list as the settings keep it, written to the settings file and read back.
void checkWrittenBack(const QString& text)
{
    static const QTemporaryDir folder;
    const QStringList lines = tarnel::ProxyListLines(text);
    const tarnel::ProxyListReading reading = tarnel::ReadProxyList(lines);
    if (lines.isEmpty() || !reading.problem.isEmpty())
        return;

    QStringList urls;
    for (const ProxyAddress& proxy : reading.proxies)
        urls.append(proxy.url());
    FuzzRequire(tarnel::ReadProxyList(urls).proxies == reading.proxies, "the proxies' URLs name the same list",
        lines.join(u'\n') + u" | " + urls.join(u'\n'));

    const QString file = QDir(folder.path()).filePath(QStringLiteral("tarnel.ini"));
    QFile::remove(file);
    tarnel::UserSettings settings;
    settings.proxyMode = tarnel::ProxyMode::List;
    settings.proxyList = lines;
    tarnel::WriteUserSettings(file, settings);
    const tarnel::UserSettingsReading back = tarnel::ReadUserSettings(file);
    FuzzRequire(back.settings.proxyList == lines && back.settings.proxyMode == tarnel::ProxyMode::List
            && back.settings.proxyProblem.isEmpty() && back.message.isEmpty(),
        "a list of proxies written to the settings file reads back as the same list",
        lines.join(u'\n') + u" reads back as " + back.settings.proxyList.join(u'\n') + u" | " + back.message);
    FuzzRequire(tarnel::ProxyChoiceOf(back.settings).list == reading.proxies,
        "the proxies read back are the proxies written", lines.join(u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines)
        checkLine(line);
    checkList(lines);
    checkWrittenBack(text);
    return 0;
}
