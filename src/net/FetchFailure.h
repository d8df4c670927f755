#pragma once

#include "platform/AppError.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tarnel {

// Why one request or download failed, in a form short enough to stand in brackets
// after a count of failures ("3 von 120 Anfragen ... (HTTP 503).").
struct FetchFailure {
    enum class Kind {
        NoConnection, // the host refused the connection or could not be reached
        NameNotFound, // the host name has no address
        TimeOut, // no answer, or not all of it, in time
        HttpStatus, // an answer with a status that is no success
        TooLarge, // an answer over the size limit
        BadAnswer, // a cut, broken or redirecting answer, or none at all
        UnexpectedAnswer, // a whole answer that is not of the shape the service answers in
        BadCoding, // a compressed answer whose bytes do not unpack
        UnknownCoding, // an answer compressed otherwise than with gzip or deflate
        Insecure, // the encrypted connection could not be set up or trusted
        BadAddress, // a URL that cannot be requested
        LocalFile, // the answer could not be stored in its file
        Cancelled, // the user stopped the request
        ProxyUnreachable, // the proxy (host is "HOST:PORT") could not be reached
        ProxyAuth, // the proxy (host is its name) asks for a name and password
        ProxyRefused, // the proxy (host is "HOST:PORT") refused the request, with status (0 for SOCKS)
        ProxyFault, // the proxy answered with an error of its own (its error page), with status (0 for SOCKS)
        ProxyNoAnswer, // through the proxy came no whole answer: closed, cut, or nothing in time
        Other, // anything else, such as libcurl missing or out of memory
    };

    Kind kind = Kind::Other;
    // The host the request went to, without its port.
    QString host;
    // The answer's status, for HttpStatus, ProxyRefused and ProxyFault.
    int status = 0;
};

// The reason in German, for the user: "Zeitüberschreitung bei suggestqueries.google.com",
// "HTTP 503", "Keine Verbindung zu www.gutefrage.net", "Proxy 10.0.0.5:3128 nicht erreichbar".
QString FailureReasonText(const FetchFailure& failure);

// The failure lies with the proxy, not with the service: another proxy may do.
bool IsProxyFailure(FetchFailure::Kind kind);
// A failure that only the proxy can cause: it cannot be reached, wants a login, or
// refuses the request. The others (an error page of its own, no whole answer) look the
// same when the service behind it fails.
bool IsProxyOwnFailure(FetchFailure::Kind kind);

// How a summary of failures names its requests, with the count words right for one
// and for many: "Die Anfrage ist fehlgeschlagen", "1 von %1 Anfragen ist
// fehlgeschlagen", "%1 von %2 Anfragen sind fehlgeschlagen".
struct FailureWording {
    QString single; // the only request failed
    QString oneOfMany; // one of %1 failed
    QString manyOfMany; // %1 of %2 failed
};

// The wording with the counts, followed by the reason in brackets and a full stop;
// empty when nothing failed.
QString FailureSummary(int failed, int total, const QString& reason, const FailureWording& wording);

// The error of a failed request: the full message for the error box, and the short
// reason for a summary of many requests.
class FetchError : public AppError {
public:
    FetchError(QString message, FetchFailure failure)
        : AppError(std::move(message))
        , failure_(std::move(failure))
    { }

    const FetchFailure& failure() const noexcept { return failure_; }

private:
    FetchFailure failure_;
};

// Counts the requests of one harvest and the reasons of those that failed. A cancelled
// request is neither: the user ended it.
class FailureTally {
public:
    void succeeded() { ++requests_; }
    void failed(const FetchFailure& failure);

    int requests() const { return requests_; }
    int failures() const { return failures_; }
    // The host that could not be reached at all when the first UnreachableAfter
    // requests all failed for want of a connection or of the host's name: the network
    // is down, and asking the remaining keywords would only fail the same way. Empty
    // otherwise.
    QString unreachableHost() const;
    // That host is a proxy ("HOST:PORT").
    bool unreachableIsProxy() const { return unreachableProxy_; }
    static constexpr int UnreachableAfter = 3;
    // The reason met most often; of equally frequent ones, the one met first. Empty
    // while nothing failed.
    QString mostFrequentReason() const;
    // A proxy of the user's list left out for the rest of the run ("Proxy 10.0.0.5:3128
    // nicht erreichbar."), told after the count also when no request failed for it.
    void leftOut(const QString& sentence);
    const QStringList& proxiesLeftOut() const { return leftOut_; }

private:
    int requests_ = 0;
    int failures_ = 0;
    // Of the requests so far, those that failed for want of a connection before any
    // other outcome, and the host of the first of them.
    int unreachable_ = 0;
    QString unreachableHost_;
    bool unreachableProxy_ = false;
    // Each reason text with how often it was met, in the order first met.
    std::vector<std::pair<QString, int>> reasons_;
    QStringList leftOut_;
};

// What the user reads about a harvest's failed requests: FailureSummary of the tally,
// or, when the harvest stopped because its host could not be reached, "Keine Verbindung
// zu suggestqueries.google.com. Bitte die Internetverbindung prüfen." (for a proxy
// "Proxy 10.0.0.5:3128 nicht erreichbar. Bitte die Proxy-Einstellungen prüfen."),
// followed by the proxies left out that it does not name already.
QString TallyMessage(const FailureTally& tally, const FailureWording& wording);

} // namespace tarnel
