/*
 * Serves scripted replies over loopback TCP: one thread accepts connections and starts another for
 * each, which reads a request header, records it, takes a reply and then treats the connection as
 * that reply says. The script and the records are shared with the test under one mutex, which is
 * not held while a handler runs or a socket is waited on. Waits also poll an eventfd that the
 * destructor writes once and nobody reads, so it stays readable and wakes all the threads before
 * they are joined.
 */
#include "support/FakeHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnel::test {

namespace {

// Bounds what a connection may buffer without the end of a header turning up; beyond it the
// connection is closed.
constexpr qsizetype MaxRequestBytes = 1024 * 1024;

int ListeningSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits until fd has the given events or the server stops; false when it stops.
bool WaitFor(int fd, short events, int stopFd, int timeoutMs = -1)
{
    // The stop descriptor comes first so that a negative fd can drop the second entry; the call is
    // then a sleep of timeoutMs that a stop cuts short.
    pollfd fds[2] = { { stopFd, POLLIN, 0 }, { fd, events, 0 } };
    const int count = fd >= 0 ? 2 : 1;
    for (;;) {
        const int n = ::poll(fds, count, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // A stop wins even when fd is ready too. A timeout (n is 0) counts as true, which the
        // reply delay relies on, and so does an error on fd, which the caller's next recv or send
        // then reports.
        if (n < 0 || (fds[0].revents & POLLIN))
            return false;
        return true;
    }
}

bool SendAll(int fd, const char* data, qsizetype size, int stopFd)
{
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, stopFd))
            return false;
        // MSG_NOSIGNAL turns a write to a vanished peer into an error instead of a SIGPIPE that
        // would end the test process. MSG_DONTWAIT keeps the thread out of a blocking send, where
        // a stop could not reach it.
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

FakeHttpServer::Reply FakeHttpServer::Ok(const QByteArray& body, const QByteArray& contentType)
{
    return Status("200 OK", "Content-Type: " + contentType + "\r\n", body);
}

FakeHttpServer::Reply FakeHttpServer::Status(
    const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return Reply { "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body,
        Then::KeepOpen };
}

FakeHttpServer::FakeHttpServer()
{
    listenFd_ = ListeningSocket(port_);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) {
        ::close(listenFd_);
        throw std::runtime_error("eventfd failed");
    }
    // Started last, because the thread uses both descriptors at once and a constructor that throws
    // must not leave a joinable thread behind.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FakeHttpServer::~FakeHttpServer()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    // The acceptor is joined first because it is what adds to workers_; after that the vector no
    // longer changes and needs no lock. The descriptors are closed last, as the threads poll them
    // until they end.
    acceptor_.join();
    for (std::thread& worker : workers_)
        worker.join();
    ::close(listenFd_);
    ::close(stopFd_);
}

HostAddress FakeHttpServer::address() const
{
    return HostAddress { QStringLiteral("127.0.0.1"), port_ };
}

void FakeHttpServer::push(Reply reply)
{
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

void FakeHttpServer::setHandler(std::function<Reply(const QByteArray&)> handler)
{
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

QList<QByteArray> FakeHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return all_;
}

QList<QByteArray> FakeHttpServer::clients() const
{
    std::lock_guard lock(mutex_);
    return clients_;
}

QList<QByteArray> FakeHttpServer::requestsOn(int connection) const
{
    std::lock_guard lock(mutex_);
    // A connection that has not been accepted yet gives an empty list.
    if (connection < 0 || static_cast<size_t>(connection) >= perConnection_.size())
        return {};
    return perConnection_[static_cast<size_t>(connection)];
}

int FakeHttpServer::connectionCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(perConnection_.size());
}

int FakeHttpServer::ClosedPort()
{
    int port = 0;
    ::close(ListeningSocket(port));
    return port;
}

void FakeHttpServer::acceptLoop()
{
    while (WaitFor(listenFd_, POLLIN, stopFd_)) {
        sockaddr_in peer {};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        char address[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        int index = 0;
        {
            // The entries exist before the worker starts, so serve can use its index in both
            // vectors right away.
            std::lock_guard lock(mutex_);
            index = static_cast<int>(perConnection_.size());
            perConnection_.emplace_back();
            clientOfConnection_.emplace_back(address);
        }
        workers_.emplace_back([this, index, fd] { serve(index, fd); });
    }
}

std::optional<FakeHttpServer::Reply> FakeHttpServer::takeReply(const QByteArray& request)
{
    // The handler is copied under the lock but called after its release, so it may itself call
    // push or requests without a deadlock. With several connections it can run on several threads
    // at once.
    std::function<Reply(const QByteArray&)> handler;
    {
        std::lock_guard lock(mutex_);
        if (!replies_.empty()) {
            Reply reply = std::move(replies_.front());
            replies_.pop_front();
            return reply;
        }
        handler = handler_;
    }
    if (!handler)
        return std::nullopt;
    return handler(request);
}

void FakeHttpServer::serve(int connection, int fd)
{
    QByteArray buffer;
    bool open = true;
    while (open) {
        // Bytes left from the last read may already hold the next request, so the buffer is
        // searched before anything is received.
        qsizetype end = buffer.indexOf("\r\n\r\n");
        while (end < 0) {
            if (buffer.size() > MaxRequestBytes || !WaitFor(fd, POLLIN, stopFd_)) {
                ::close(fd);
                return;
            }
            char chunk[16384];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                ::close(fd);
                return;
            }
            buffer.append(chunk, n);
            end = buffer.indexOf("\r\n\r\n");
        }
        // The end is where CR LF CR LF begins, so adding 4 keeps the empty line with the request.
        // Whatever follows stays in the buffer and is read as the start of the next request.
        const QByteArray request = buffer.left(end + 4);
        buffer.remove(0, end + 4);
        {
            // Recorded before the reply is sent, so a client that has its answer finds its request
            // listed. Appending under one lock keeps all_ and clients_ matching index for index.
            std::lock_guard lock(mutex_);
            perConnection_[static_cast<size_t>(connection)].append(request);
            all_.append(request);
            clients_.append(clientOfConnection_[static_cast<size_t>(connection)]);
        }

        const std::optional<Reply> reply = takeReply(request);
        if (!reply) {
            ::close(fd);
            return;
        }
        if (reply->delayMs > 0 && !WaitFor(-1, 0, stopFd_, reply->delayMs))
            break;
        if (!SendAll(fd, reply->bytes.constData(), reply->bytes.size(), stopFd_))
            break;
        switch (reply->then) {
        case Then::KeepOpen:
            break;
        case Then::Close:
            ::shutdown(fd, SHUT_WR);
            open = false;
            break;
        case Then::Reset: {
            // Lingering for 0 seconds makes close discard unsent data and send a reset instead of
            // an orderly end.
            const linger abort { 1, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            open = false;
            break;
        }
        case Then::Hang:
            // Keep the connection until the peer gives up; whatever it sends is ignored.
            while (WaitFor(fd, POLLIN, stopFd_)) {
                char sink[4096];
                const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
                // This leaves only the inner loop, once the peer has closed (0) or the connection
                // has failed.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    break;
            }
            open = false;
            break;
        case Then::Endless: {
            const QByteArray filler(64 * 1024, 'x');
            // SendAll returns false when the peer is gone or the server stops, the two ways out of
            // this loop.
            while (SendAll(fd, filler.constData(), filler.size(), stopFd_)) { }
            open = false;
            break;
        }
        }
    }
    ::close(fd);
}

} // namespace tarnel::test
