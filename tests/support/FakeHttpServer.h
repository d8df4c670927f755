#pragma once

// A scripted HTTP server on 127.0.0.1 for tests, running in its own threads.
//
//   FakeHttpServer server;                                   // listens at once
//   server.push(FakeHttpServer::Ok("hello", "text/plain; charset=utf-8"));
//   server.push({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhal", FakeHttpServer::Then::Hang});
//   client.Get(server.address(), u"/x"_s);
//   EXPECT_EQ(server.requests().at(0), "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n...\r\n\r\n");
//   EXPECT_EQ(server.connectionCount(), 1);
//
// Each request that arrives (on any connection, in arrival order) takes the next reply
// of the queue; when the queue is empty the handler answers, and without a handler the
// connection is closed unanswered. A reply is raw bytes written as they are, followed
// by what the server does with the connection (Then). Requests are read up to the empty
// line that ends their header; they are recorded byte for byte, per connection.
// The destructor stops every connection, including hanging and endless ones.

#include "platform/Settings.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarnel::test {

class FakeHttpServer {
public:
    enum class Then {
        KeepOpen, // read the next request on this connection
        Close, // close the connection (orderly)
        Reset, // abort the connection: the peer sees a reset
        Hang, // send nothing more and never close: the peer waits (a stall)
        Endless, // keep writing filler bytes until the peer goes away
    };

    struct Reply {
        QByteArray bytes;
        Then then = Then::KeepOpen;
        // Waits this long before writing the bytes.
        int delayMs = 0;
    };

    // A 200 answer with Content-Length, kept open.
    static Reply Ok(const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8");
    // An answer with the given status line tail ("404 Not Found"), extra header lines
    // (each ending in CR LF) and a Content-Length body, kept open.
    static Reply Status(const QByteArray& status, const QByteArray& headers = {}, const QByteArray& body = {});

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // 127.0.0.1 and the port the server listens on.
    HostAddress address() const;
    int port() const { return port_; }

    void push(Reply reply);
    // Answers the requests that find the queue empty; runs on a server thread.
    void setHandler(std::function<Reply(const QByteArray& request)> handler);

    // Every complete request so far, in arrival order.
    QList<QByteArray> requests() const;
    // The client address ("127.0.0.2") of each of requests(), in the same order: where a
    // proxy's connections come from.
    QList<QByteArray> clients() const;
    // The requests of the n-th accepted connection (from 0).
    QList<QByteArray> requestsOn(int connection) const;
    int connectionCount() const;

    // A loopback port on which nothing listens (a connection is refused).
    static int ClosedPort();

private:
    void acceptLoop();
    void serve(int connection, int fd);
    std::optional<Reply> takeReply(const QByteArray& request);

    int listenFd_ = -1;
    int stopFd_ = -1; // an eventfd that wakes every wait when the server stops
    int port_ = 0;

    mutable std::mutex mutex_;
    std::deque<Reply> replies_;
    std::function<Reply(const QByteArray&)> handler_;
    std::vector<QList<QByteArray>> perConnection_;
    QList<QByteArray> all_;
    QList<QByteArray> clients_; // one per request of all_
    std::vector<QByteArray> clientOfConnection_;

    std::vector<std::thread> workers_; // touched only by the accept thread and the destructor
    std::thread acceptor_;
};

} // namespace tarnel::test
