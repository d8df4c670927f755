#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>
#include <vector>

namespace tarnel::bench {

// A loopback HTTP/1.1 server that answers every request at once, or after a fixed
// round trip, and keeps the connection open, so that a harvest measures the client and
// not the server. Each answer holds ten Google-style suggestions made of the request's
// query. It listens on 127.0.0.1 only and stops with its destructor.
class KeepAliveServer {
public:
    // answerDelayMs: how long each answer waits, on every connection on its own.
    explicit KeepAliveServer(int answerDelayMs = 0);
    ~KeepAliveServer();
    KeepAliveServer(const KeepAliveServer&) = delete;
    KeepAliveServer& operator=(const KeepAliveServer&) = delete;

    int port() const { return port_; }
    long requestCount() const { return requests_.load(); }

    // The answer to one request, status line to body.
    static QByteArray Answer(const QByteArray& request);

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    int answerDelayMs_ = 0;
    std::atomic<long> requests_{0};
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace tarnel::bench
