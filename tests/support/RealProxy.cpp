/*
 * Picks a free loopback port, composes the command line for tinyproxy or microsocks and runs the
 * program in a QProcess. The constructor fixes port, program and arguments once; start() then
 * launches the proxy and tries connections until one succeeds. restart() reuses the stored values,
 * so an address() handed out earlier still fits after kill() and restart(). tinyproxy reads its
 * settings from a file in dir_, microsocks takes them all as arguments.
 */
#include "support/RealProxy.h"

#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnel::test {

namespace {

// A loopback address, IPv4 ("127.0.0.2") or IPv6 ("::1"), with the port.
struct SocketAddress {
    // Large and aligned enough for either family; the zeroing also clears fields that are not set
    // later, such as the IPv6 scope.
    sockaddr_storage storage {};
    socklen_t length = 0;
    int family = AF_INET;

    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

// Takes literal addresses only, without a name lookup. A colon marks IPv6, since no IPv4 address
// contains one. length must match the family, because bind() and connect() are given it.
SocketAddress LoopbackAddress(const QByteArray& host, int port)
{
    SocketAddress address;
    if (host.contains(':')) {
        auto* six = reinterpret_cast<sockaddr_in6*>(&address.storage);
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(static_cast<uint16_t>(port));
        if (::inet_pton(AF_INET6, host.constData(), &six->sin6_addr) != 1)
            throw std::runtime_error("not an IPv6 address: " + host.toStdString());
        address.length = sizeof(sockaddr_in6);
        address.family = AF_INET6;
        return address;
    }
    auto* four = reinterpret_cast<sockaddr_in*>(&address.storage);
    four->sin_family = AF_INET;
    four->sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.constData(), &four->sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host.toStdString());
    address.length = sizeof(sockaddr_in);
    return address;
}

// A port that was free on host a moment ago.
int FreePort(const QByteArray& host)
{
    // Binding to port 0 lets the kernel choose a free port, and getsockname() writes the choice
    // back into address. The socket is closed again so that the proxy itself can bind there.
    SocketAddress address = LoopbackAddress(host, 0);
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = address.length;
    const bool bound
        = fd >= 0 && ::bind(fd, address.get(), address.length) == 0 && ::getsockname(fd, address.get(), &length) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!bound)
        throw std::runtime_error("no free port on " + host.toStdString());
    // The port lies at the place its family's structure gives it, and in network byte order until
    // ntohs().
    const uint16_t port = address.family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port
                                                     : reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port;
    return ntohs(port);
}

// Connects and hangs up without sending a byte, so it shows that something listens, not that a
// login works.
bool Accepts(const QByteArray& host, int port)
{
    SocketAddress address = LoopbackAddress(host, port);
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, address.get(), address.length) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

} // namespace

RealProxy::RealProxy(Kind kind, const QByteArray& loopbackAddress, std::optional<Login> login, Clients clients)
    : kind_(kind)
    , host_(loopbackAddress)
    , port_(FreePort(loopbackAddress))
{
    const QByteArray port = QByteArray::number(port_);
    // Bound to an IPv6 address the proxy could not reach a server on 127.0.0.1.
    const bool bindOut = !host_.contains(':');
    if (kind == Kind::Http) {
        QByteArray config = "Port " + port + "\nListen " + host_ + (bindOut ? "\nBind " + host_ : QByteArray())
            + "\nTimeout 30\nMaxClients 50\nLogLevel Critical\nDisableViaHeader Yes\n";
        if (login)
            config += "BasicAuth " + login->user + ' ' + login->password + '\n';
        // Documentation's address: no test connects from there.
        if (clients == Clients::Refused)
            config += "Allow 192.0.2.1\n";
        QFile file(dir_.filePath(QStringLiteral("tinyproxy.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            throw std::runtime_error("cannot write the tinyproxy configuration");
        // Closing flushes QFile's buffer, so the proxy finds the complete configuration when it
        // starts.
        file.close();
        program_ = QStringLiteral("tinyproxy");
        // -d keeps tinyproxy in the foreground; as a daemon it would detach from process_ and
        // could not be stopped through it.
        arguments_ = { QStringLiteral("-d"), QStringLiteral("-c"), file.fileName() };
    } else {
        program_ = QStringLiteral("microsocks");
        arguments_
            = { QStringLiteral("-i"), QString::fromLatin1(host_), QStringLiteral("-p"), QString::fromLatin1(port) };
        if (bindOut)
            arguments_ << QStringLiteral("-b") << QString::fromLatin1(host_);
        if (login)
            arguments_ << QStringLiteral("-u") << QString::fromLatin1(login->user) << QStringLiteral("-P")
                       << QString::fromLatin1(login->password);
    }
    // microsocks tells of every connection; the tests need none of it.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    start();
}

void RealProxy::start()
{
    process_.start(program_, arguments_);
    if (!process_.waitForStarted(5000))
        throw std::runtime_error("cannot start " + program_.toStdString() + " (scripts/install-deps.sh --tests)");
    // Ready once it takes connections; a proxy that does not is a broken test machine.
    for (int i = 0; i < 250 && !Accepts(host_, port_); ++i) {
        // A program that has ended will not listen any more, so this fails at once instead of
        // after all 250 rounds of 20 ms, about 5 seconds.
        if (process_.state() != QProcess::Running)
            throw std::runtime_error(program_.toStdString() + " ended at once");
        QThread::msleep(20);
    }
    // The loop also ends when its rounds are used up, so the result is checked once more.
    if (!Accepts(host_, port_))
        throw std::runtime_error(program_.toStdString() + " does not listen");
}

RealProxy::~RealProxy()
{
    // SIGTERM first; a proxy still running after 3 seconds gets SIGKILL. The waits let it end
    // before process_ is destroyed.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

void RealProxy::kill()
{
    process_.kill();
    process_.waitForFinished(3000);
}

void RealProxy::restart()
{
    // QProcess does not start a second time while it is running, so a live proxy is ended first.
    if (process_.state() != QProcess::NotRunning)
        kill();
    start();
}

ProxyAddress RealProxy::address(bool resolvesNames) const
{
    using K = ProxyAddress::Kind;
    // resolvesNames matters for SOCKS5 only; an HTTP proxy gives K::Http either way.
    const K kind = kind_ == Kind::Http ? K::Http : resolvesNames ? K::Socks5Hostname : K::Socks5;
    return { kind, QString::fromLatin1(host_), port_ };
}

ProxyAddress RealProxy::Gone(ProxyAddress::Kind kind)
{
    // Nothing listens on 127.0.0.9 unless a test starts it there.
    const QByteArray host = "127.0.0.9";
    // FreePort() has closed its socket again, so a connection to this port is refused.
    return { kind, QString::fromLatin1(host), FreePort(host) };
}

} // namespace tarnel::test
