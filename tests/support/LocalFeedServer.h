#pragma once

#include "support/TestFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace tarnel::test {

// A feed server on 127.0.0.1 for one test (tests/support/feed_server.py): it serves the
// files of root() and the routes
//   /status/N               answers with status N and an HTML page
//   /redirect/N/PATH        redirects N times, then serves /PATH
//   /goto?URL               redirects to the (percent-encoded) URL
//   /stall                  accepts and never answers
//   /stream/N, /declared/N  N bytes of body, without and with Content-Length
// Over HTTPS it uses a self-signed certificate for 127.0.0.1 made with openssl.
class LocalFeedServer {
public:
    enum class Scheme { Http, Https };

    explicit LocalFeedServer(Scheme scheme = Scheme::Https);
    ~LocalFeedServer();
    LocalFeedServer(const LocalFeedServer&) = delete;
    LocalFeedServer& operator=(const LocalFeedServer&) = delete;

    int port() const { return port_; }
    // "https://127.0.0.1:PORT" (or http), without a trailing '/'.
    QString baseUrl() const;
    // The PEM certificate of the server, to be trusted by the client (HTTPS only).
    QString caFile() const;
    // The folder whose files are served; a file root()/a/b answers /a/b.
    QString root() const { return files_.path(); }
    void serve(const QString& relative, const QByteArray& bytes) const { files_.write(relative, bytes); }
    // The request targets received so far, in order, as sent on the wire.
    QStringList requests() const;
    // The head of each request (request line and header lines) byte for byte, in order.
    QList<QByteArray> requestHeads() const;

private:
    Scheme scheme_;
    TestFolder files_;
    TestFolder state_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace tarnel::test
