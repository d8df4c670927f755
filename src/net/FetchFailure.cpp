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
    case Kind::Insecure:
        return QStringLiteral("Keine sichere Verbindung zu %1").arg(host);
    case Kind::BadAddress:
        return QStringLiteral("Ungültige Adresse");
    case Kind::LocalFile:
        return QStringLiteral("Zieldatei nicht schreibbar");
    case Kind::Cancelled:
        return QStringLiteral("Abgebrochen");
    case Kind::Other:
        break;
    }
    return QStringLiteral("Fehler bei der Anfrage an %1").arg(host);
}

void FailureTally::failed(const FetchFailure& failure)
{
    const bool noConnection
        = failure.kind == FetchFailure::Kind::NoConnection || failure.kind == FetchFailure::Kind::NameNotFound;
    if (noConnection && unreachable_ == requests_) {
        if (unreachable_ == 0)
            unreachableHost_ = failure.host;
        ++unreachable_;
    }
    ++requests_;
    ++failures_;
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
    return unreachable_ >= UnreachableAfter && unreachable_ == requests_ ? unreachableHost_ : QString();
}

QString FailureTally::mostFrequentReason() const
{
    // max_element keeps the first of equal counts, which is the reason met first.
    const auto most = std::max_element(
        reasons_.begin(), reasons_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == reasons_.end() ? QString() : most->first;
}

QString TallyMessage(const FailureTally& tally, const FailureWording& wording)
{
    // Appended, not substituted: a host name may hold "%".
    if (const QString host = tally.unreachableHost(); !host.isEmpty())
        return QStringLiteral("Keine Verbindung zu ") + host + QStringLiteral(". Bitte die Internetverbindung prüfen.");
    return FailureSummary(tally.failures(), tally.requests(), tally.mostFrequentReason(), wording);
}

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
