/*
 * Turns a host address and a request target into the bytes of a request; all checks run before the
 * first field is filled, so a caller gets either a complete request or an AppError.
 */
#include "net/http/WireRequest.h"

#include "platform/AppError.h"

#include <QList>

namespace tarnel::http {

namespace {

QString CodePoint(char32_t c)
{
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

WireRequest MakeWireRequest(const HostAddress& address, const QString& requestTarget)
{
    if (!IsPlainHostName(address.host))
        throw AppError(QStringLiteral("Der Hostname „%1“ ist ungültig.").arg(address.host));
    const int port = address.portOr(address.secure ? 443 : 80);
    if (port > 65535)
        throw AppError(QStringLiteral("Der Port %1 ist ungültig.").arg(port));

    QString target = requestTarget;
    target.replace(u'\\', u'/');
    // An empty target becomes "/" and "?q=1" becomes "/?q=1", so the path below is never empty.
    if (!target.startsWith(u'/'))
        target.prepend(u'/');
    // Going by code points reports a character beyond U+FFFF once, not as a surrogate half.
    for (const char32_t c : target.toUcs4()) {
        if (c <= 0x20 || c >= 0x7F)
            throw AppError(QStringLiteral("Das Anfrageziel enthält das Zeichen %1, das nicht unverändert gesendet "
                                          "werden kann; die Anfrage wurde nicht gesendet.")
                               .arg(CodePoint(c)));
    }

    WireRequest request;
    request.host = address.host.toLatin1();
    request.port = port;
    request.secure = address.secure;
    // Lossless, since the loop above let only U+0021 to U+007E through.
    request.target = target.toLatin1();
    qsizetype pathEnd = 0;
    while (pathEnd < request.target.size() && request.target[pathEnd] != '?' && request.target[pathEnd] != '#')
        ++pathEnd;
    request.path = request.target.left(pathEnd);
    return request;
}

} // namespace tarnel::http
