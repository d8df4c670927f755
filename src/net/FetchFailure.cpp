/*
 * Turns failed requests into the German sentences the user reads. FailureReasonText gives the
 * short reason for one failure, and FailureTally groups a run's failures by that text while
 * watching whether the run has met nothing but unreachable hosts. TallyMessage then picks between
 * the count summary and the unreachable message and adds the proxies left out. The tally needs the
 * outcomes in the order they occur, because a single other outcome ends the unreachable streak for
 * good.
 */
#include "net/FetchFailure.h"

#include <algorithm>

namespace tarnel {

QString FailureReasonText(const FetchFailure& failure)
{
    using Kind = FetchFailure::Kind;
    const QString& host = failure.host;
    switch (failure.kind) {
    case Kind::NoConnection:
        return QStringLiteral("Keine Verbindung zu %1").arg(host);
    case Kind::NameNotFound:
        return QStringLiteral("Host %1 nicht gefunden").arg(host);
    case Kind::TimeOut:
        return QStringLiteral("Zeitüberschreitung bei %1").arg(host);
    case Kind::HttpStatus:
        return QStringLiteral("HTTP %1").arg(failure.status);
    case Kind::TooLarge:
        return QStringLiteral("Antwort von %1 zu groß").arg(host);
    case Kind::BadAnswer:
        return QStringLiteral("Keine gültige Antwort von %1").arg(host);
    case Kind::UnexpectedAnswer:
        return QStringLiteral("Unerwartete Antwort von %1").arg(host);
    case Kind::BadCoding:
        return QStringLiteral("Komprimierte Antwort von %1 fehlerhaft").arg(host);
    case Kind::UnknownCoding:
        return QStringLiteral("Antwort von %1 mit unbekannter Kompression").arg(host);
    case Kind::Insecure:
        return QStringLiteral("Keine sichere Verbindung zu %1").arg(host);
    case Kind::BadAddress:
        return QStringLiteral("Ungültige Adresse");
    case Kind::LocalFile:
        return QStringLiteral("Zieldatei nicht schreibbar");
    case Kind::Cancelled:
        return QStringLiteral("Abgebrochen");
    case Kind::ProxyUnreachable:
        return QStringLiteral("Proxy %1 nicht erreichbar").arg(host);
    case Kind::ProxyAuth:
        return QStringLiteral("Proxy %1 verlangt eine Anmeldung").arg(host);
    case Kind::ProxyRefused:
        // Without a status the bracket is dropped, so the user never reads "HTTP 0". The
        // two-argument arg fills both places in one pass, so a "%2" inside the host would stay as
        // it is.
        return failure.status > 0
            ? QStringLiteral("Proxy %1 lehnt die Verbindung ab (HTTP %2)").arg(host, QString::number(failure.status))
            : QStringLiteral("Proxy %1 lehnt die Verbindung ab").arg(host);
    case Kind::ProxyFault:
        return failure.status > 0
            ? QStringLiteral("Proxy %1 meldet einen Fehler (HTTP %2)").arg(host, QString::number(failure.status))
            : QStringLiteral("Proxy %1 meldet einen Fehler").arg(host);
    case Kind::ProxyNoAnswer:
        return QStringLiteral("Proxy %1 antwortet nicht").arg(host);
    case Kind::Other:
        break;
    }
    // Kind::Other breaks out of the switch to this general text.
    return QStringLiteral("Fehler bei der Anfrage an %1").arg(host);
}

bool IsProxyFailure(FetchFailure::Kind kind)
{
    using Kind = FetchFailure::Kind;
    // A superset of IsProxyOwnFailure: whatever that accepts is accepted here too.
    return IsProxyOwnFailure(kind) || kind == Kind::ProxyFault || kind == Kind::ProxyNoAnswer;
}

bool IsProxyOwnFailure(FetchFailure::Kind kind)
{
    using Kind = FetchFailure::Kind;
    return kind == Kind::ProxyUnreachable || kind == Kind::ProxyAuth || kind == Kind::ProxyRefused;
}

void FailureTally::failed(const FetchFailure& failure)
{
    // A proxy that cannot be reached blocks every request as a missing network does.
    const bool noConnection = failure.kind == FetchFailure::Kind::NoConnection
        || failure.kind == FetchFailure::Kind::NameNotFound || failure.kind == FetchFailure::Kind::ProxyUnreachable;
    // The two counters are equal only while every request so far was unreachable. After two
    // NoConnection failures and one HTTP 503 they stand at 2 and 3, so a later NoConnection no
    // longer counts. This test must run before requests_ goes up.
    if (noConnection && unreachable_ == requests_) {
        // Host and proxy flag come from the first failure of the streak; later ones with another
        // host leave them alone.
        if (unreachable_ == 0) {
            unreachableHost_ = failure.host;
            unreachableProxy_ = failure.kind == FetchFailure::Kind::ProxyUnreachable;
        }
        ++unreachable_;
    }
    ++requests_;
    ++failures_;
    // Grouping is by text: HTTP 503 from two hosts is one entry, as that text names no host, while
    // timeouts at two hosts are two entries.
    const QString reason = FailureReasonText(failure);
    const auto known
        = std::find_if(reasons_.begin(), reasons_.end(), [&](const auto& entry) { return entry.first == reason; });
    if (known != reasons_.end())
        ++known->second;
    else
        reasons_.emplace_back(reason, 1);
}

QString FailureTally::unreachableHost() const
{
    // Three unreachable requests out of three give the host; if a fourth then succeeds, 3 no
    // longer equals 4 and the result is empty again.
    return unreachable_ >= UnreachableAfter && unreachable_ == requests_ ? unreachableHost_ : QString();
}

QString FailureTally::mostFrequentReason() const
{
    // max_element keeps the first of equal counts, which is the reason met first.
    const auto most = std::max_element(
        reasons_.begin(), reasons_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == reasons_.end() ? QString() : most->first;
}

void FailureTally::leftOut(const QString& sentence)
{
    // A repeated sentence is dropped, and the order of first mention is kept.
    if (!leftOut_.contains(sentence))
        leftOut_.append(sentence);
}

QString TallyMessage(const FailureTally& tally, const FailureWording& wording)
{
    QString message;
    // Appended, not substituted: a host name may hold "%".
    if (const QString host = tally.unreachableHost(); host.isEmpty())
        message = FailureSummary(tally.failures(), tally.requests(), tally.mostFrequentReason(), wording);
    else if (tally.unreachableIsProxy()) {
        // Every proxy that was tried is named, in the order they were left out.
        QStringList named = tally.proxiesLeftOut();
        // Must match the ProxyUnreachable reason plus its full stop letter for letter, or a proxy
        // already in the list would be named twice.
        if (const QString own = QStringLiteral("Proxy ") + host + QStringLiteral(" nicht erreichbar.");
            !named.contains(own))
            named.prepend(own);
        message = named.join(u' ') + QStringLiteral(" Bitte die Proxy-Einstellungen prüfen.");
    } else
        message
            = QStringLiteral("Keine Verbindung zu ") + host + QStringLiteral(". Bitte die Internetverbindung prüfen.");
    for (const QString& sentence : tally.proxiesLeftOut()) {
        if (!message.contains(sentence.chopped(1)))
            message += (message.isEmpty() ? QString() : QStringLiteral(" ")) + sentence;
    }
    return message;
}

// The total is tested first, so a lone failed request gets the single wording, which is used
// without substitution. With 3 failures of 120, "%1 von %2 Anfragen sind fehlgeschlagen" and the
// reason "HTTP 503" give "3 von 120 Anfragen sind fehlgeschlagen (HTTP 503).".
QString FailureSummary(int failed, int total, const QString& reason, const FailureWording& wording)
{
    if (failed == 0)
        return {};
    // The reason is appended, not substituted: it may hold a host name with "%".
    const QString counted = total == 1 ? wording.single
        : failed == 1                  ? wording.oneOfMany.arg(QString::number(total))
                                       : wording.manyOfMany.arg(QString::number(failed), QString::number(total));
    return counted + QStringLiteral(" (") + reason + QStringLiteral(").");
}

} // namespace tarnel
