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

sockaddr_in LoopbackAddress(const QByteArray& host, int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.constData(), &address.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host.toStdString());
    return address;
}

// A port that was free on host a moment ago.
int FreePort(const QByteArray& host)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(host, 0);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!bound)
        throw std::runtime_error("no free port on " + host.toStdString());
    return ntohs(address.sin_port);
}

bool Accepts(const QByteArray& host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(host, port);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

} // namespace

RealProxy::RealProxy(Kind kind, const QByteArray& loopbackAddress, std::optional<Login> login)
    : kind_(kind)
    , host_(loopbackAddress)
    , port_(FreePort(loopbackAddress))
{
    const QByteArray port = QByteArray::number(port_);
    QStringList arguments;
    QString program;
    if (kind == Kind::Http) {
        QByteArray config = "Port " + port + "\nListen " + host_ + "\nBind " + host_
            + "\nTimeout 30\nMaxClients 50\nLogLevel Critical\nDisableViaHeader Yes\n";
        if (login)
            config += "BasicAuth " + login->user + ' ' + login->password + '\n';
        QFile file(dir_.filePath(QStringLiteral("tinyproxy.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            throw std::runtime_error("cannot write the tinyproxy configuration");
        file.close();
        program = QStringLiteral("tinyproxy");
        arguments = { QStringLiteral("-d"), QStringLiteral("-c"), file.fileName() };
    } else {
        program = QStringLiteral("microsocks");
        arguments = { QStringLiteral("-i"), QString::fromLatin1(host_), QStringLiteral("-p"), QString::fromLatin1(port),
            QStringLiteral("-b"), QString::fromLatin1(host_) };
        if (login)
            arguments << QStringLiteral("-u") << QString::fromLatin1(login->user) << QStringLiteral("-P")
                      << QString::fromLatin1(login->password);
    }
    // microsocks tells of every connection; the tests need none of it.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(program, arguments);
    if (!process_.waitForStarted(5000))
        throw std::runtime_error("cannot start " + program.toStdString() + " (scripts/install-deps.sh --tests)");
    // Ready once it takes connections; a proxy that does not is a broken test machine.
    for (int i = 0; i < 250 && !Accepts(host_, port_); ++i) {
        if (process_.state() != QProcess::Running)
            throw std::runtime_error(program.toStdString() + " ended at once");
        QThread::msleep(20);
    }
    if (!Accepts(host_, port_))
        throw std::runtime_error(program.toStdString() + " does not listen");
}

RealProxy::~RealProxy()
{
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

ProxyAddress RealProxy::address(bool resolvesNames) const
{
    using K = ProxyAddress::Kind;
    const K kind = kind_ == Kind::Http ? K::Http : resolvesNames ? K::Socks5Hostname : K::Socks5;
    return { kind, QString::fromLatin1(host_), port_ };
}

ProxyAddress RealProxy::Gone(ProxyAddress::Kind kind)
{
    // Nothing listens on 127.0.0.9 unless a test starts it there.
    const QByteArray host = "127.0.0.9";
    return { kind, QString::fromLatin1(host), FreePort(host) };
}

} // namespace tarnel::test
