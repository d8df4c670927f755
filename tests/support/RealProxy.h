#pragma once

// A real proxy of those Debian ships, started by a test on a loopback address of its
// own (127.0.0.2, 127.0.0.3, …) and bound there for its outgoing connections too, so
// that a server on 127.0.0.1 sees the proxy's address as its client's:
//
//   RealProxy http(RealProxy::Kind::Http, "127.0.0.2");          // tinyproxy
//   RealProxy socks(RealProxy::Kind::Socks5, "127.0.0.3", {{"u", "p"}});  // microsocks, with login
//   RealProxy strict(RealProxy::Kind::Http, "127.0.0.4", {}, RealProxy::Clients::Refused);  // 403 to all
//   RealProxy six(RealProxy::Kind::Socks5, "::1");  // on IPv6 loopback; its server sees 127.0.0.1
//   client.setProxies({ProxyMode::List, {http.address(), socks.address()}});
//   http.kill(); … http.restart();                                // a proxy that dies and comes back
//
// The destructor stops it.

#include "platform/ProxySetting.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tarnel::test {

class RealProxy {
public:
    enum class Kind {
        Http, // tinyproxy
        Socks5, // microsocks
    };
    // A name and password the proxy asks for; without one it asks nothing.
    struct Login {
        QByteArray user;
        QByteArray password;
    };
    // Whether tinyproxy serves the test's requests or refuses them with its page "403
    // Access denied" (its Allow naming another address).
    enum class Clients { Served, Refused };

    RealProxy(Kind kind, const QByteArray& loopbackAddress, std::optional<Login> login = std::nullopt,
        Clients clients = Clients::Served);
    ~RealProxy();
    RealProxy(const RealProxy&) = delete;
    RealProxy& operator=(const RealProxy&) = delete;

    int port() const { return port_; }
    // As the list names it; a SOCKS5 proxy as socks5h:// when asked for.
    ProxyAddress address(bool resolvesNames = false) const;

    // Ends the proxy at once (SIGKILL): its connections break off, new ones are refused.
    void kill();
    // Starts it again on its address and port, once it takes connections.
    void restart();

    // A loopback address and port on which nothing listens: a proxy that is gone.
    static ProxyAddress Gone(ProxyAddress::Kind kind = ProxyAddress::Kind::Http);

private:
    void start();

    Kind kind_;
    QByteArray host_;
    int port_ = 0;
    QTemporaryDir dir_;
    QString program_;
    QStringList arguments_;
    QProcess process_;
};

} // namespace tarnel::test
