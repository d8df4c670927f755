/*
 * One thread accepts connections and starts another for each, which cuts the received bytes into
 * requests at the blank line and answers them in order. Each thread polls its own socket together
 * with one shared eventfd. The destructor writes to that eventfd once; as no thread reads it, it
 * stays readable and wakes them all, however late they look.
 */
#include "KeepAliveServer.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace tarnel::bench {

namespace {

// Waits for input on fd; false once the server stops.
bool WaitReadable(int fd, int stopFd)
{
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // The stop wins when both are ready. An error or hang-up on fd also counts as readable, so
        // that the caller's next call on it meets the failure.
        return n > 0 && !(fds[0].revents & POLLIN);
    }
}

bool SendAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // the client has closed into an error return; SIGPIPE would end the whole process.
        const ssize_t n = ::send(fd, data, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

KeepAliveServer::KeepAliveServer(int answerDelayMs)
    : answerDelayMs_(answerDelayMs)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so bind picks a free one and getsockname reads it back.
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || stopFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

KeepAliveServer::~KeepAliveServer()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    // Joined first: only the acceptor appends to connections_, so the loop below needs no lock.
    acceptor_.join();
    for (std::thread& connection : connections_)
        connection.join();
    ::close(listenFd_);
    ::close(stopFd_);
}

QByteArray KeepAliveServer::Answer(const QByteArray& request)
{
    const qsizetype lineEnd = request.indexOf("\r\n");
    const QByteArray line = request.left(lineEnd);
    // From "GET /s?q=tee HTTP/1.1" this takes "tee", giving "tee 0" to "tee 9". Escapes stay
    // undecoded, and later parameters up to the blank belong to the query.
    qsizetype start = line.indexOf("q=");
    start = start < 0 ? line.size() : start + 2;
    qsizetype end = line.indexOf(' ', start);
    const QByteArray query = line.mid(start, (end < 0 ? line.size() : end) - start);

    QByteArray body = R"(<?xml version="1.0"?><toplevel>)";
    for (char k = '0'; k <= '9'; ++k)
        body += QByteArray(R"(<CompleteSuggestion><suggestion data=")") + query + ' ' + k + "\"/></CompleteSuggestion>";
    body += "</toplevel>";
    // The length in bytes tells the client where the answer ends, as the connection stays open.
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-8\r\nContent-Length: ")
        + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

void KeepAliveServer::acceptLoop()
{
    while (WaitReadable(listenFd_, stopFd_)) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void KeepAliveServer::serve(int fd)
{
    QByteArray pending;
    char buffer[16384];
    while (WaitReadable(fd, stopFd_)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, n);
        qsizetype end;
        bool ok = true;
        // One recv may bring several requests or part of one; an unfinished rest stays in pending.
        while (ok && (end = pending.indexOf("\r\n\r\n")) >= 0) {
            // The round trip of a real service; a stopping server waits no longer.
            if (answerDelayMs_ > 0) {
                pollfd stop{stopFd_, POLLIN, 0};
                // A sleep that the stop can cut short: 0 means the full delay has passed.
                if (::poll(&stop, 1, answerDelayMs_) != 0) {
                    ok = false;
                    break;
                }
            }
            ok = SendAll(fd, Answer(pending.left(end)));
            pending.remove(0, end + 4);
            ++requests_;
        }
        if (!ok)
            break;
    }
    ::close(fd);
}

} // namespace tarnel::bench
