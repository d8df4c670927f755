/*
 * Checks which suggestion requests are encrypted and what an onlooker between client and service
 * can read. harvestOne() runs a harvest without the main window; SourceOf() decides host, port and
 * scheme from the settings, and the client then talks to a plain loopback server or to one with
 * TLS. The same keyword is sent both ways, so that the plain run serves as the yardstick for the
 * encrypted one. For the proxy test a relay stands in front of a real proxy and records the
 * clients' bytes.
 */
#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "platform/SuggestionAddress.h"
#include "suggest/SuggestionHarvest.h"
#include "support/FakeHttpServer.h"
#include "support/LocalFeedServer.h"
#include "support/RealProxy.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// What one harvest of one keyword brought.
struct Harvested {
    QStringList suggestions;
    QString failure; // RequestFailureMessage; empty when every request was answered
};

// Harvests a single keyword into text boxes of its own and copies the lines out, so nothing
// carries over from one call to the next. Callers must pass the same settings they built the
// source from, because the client takes its options, such as the extra CA file, from them.
Harvested harvestOne(const SuggestionSource& source, const Settings& settings, const QString& keyword,
    const ProxyChoice& proxies = {})
{
    HttpClient client(SuggestClientOptions(settings));
    client.setProxies(proxies);
    TextBoxModel keywords;
    keywords.setText(keyword);
    const TextBoxList keywordList(keywords);
    TextBoxModel work;
    TextBoxModel suggestions;
    NoWorkProgress progress;
    FailureTally requests;
    HarvestSuggestions(source, client, { keywordList, work, suggestions }, progress, requests, HarvestPacing {});
    Harvested result;
    for (qsizetype i = 0; i < Lines(suggestions).Count(); ++i)
        result.suggestions.append(Lines(suggestions).Line(i));
    // With no failure counted the text stays empty, which is how the tests tell "nothing
    // suggested" from "not answered".
    if (requests.failures() > 0)
        result.failure = RequestFailureMessage(requests, HarvestPacing {});
    return result;
}

// A service whose requests "Verschlüsselt (HTTPS)" encrypts, with an answer of its shape.
struct EncryptedService {
    const char* name;
    SuggestionService service;
    // A plain function pointer is enough, since the lambdas in the table below capture nothing.
    void (*pointAt)(Settings&, const HostAddress&); // the test's --google-host and so on
    QString servedPath; // the answer's file below the TLS server's root: the target without its query
    QByteArray answer;
};

// GoogleTest finds this overload through the type's namespace and prints the name for a parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const EncryptedService& service, std::ostream* out)
{
    *out << service.name;
}

// Each answer has its service's own form (XML, a JSON array, JSON inside a callback), yet all of
// them hold "kaffee bohnen", so one check fits all three.
const EncryptedService EncryptedServices[] = {
    { "Google", SuggestionService::Google, [](Settings& s, const HostAddress& h) { s.googleSuggestHost = h; },
        u"complete/search"_s,
        R"(<?xml version="1.0"?><toplevel><CompleteSuggestion><suggestion data="kaffee bohnen"/></CompleteSuggestion></toplevel>)" },
    { "Bing", SuggestionService::Bing, [](Settings& s, const HostAddress& h) { s.bingSuggestHost = h; },
        u"osjson.aspx"_s, R"(["kaffee",["kaffee bohnen"]])" },
    { "YouTube", SuggestionService::YouTube, [](Settings& s, const HostAddress& h) { s.youTubeSuggestHost = h; },
        u"complete/search"_s, R"(window.google.ac.h(["kaffee",[["kaffee bohnen",0]]]))" },
};

class EncryptedRequestTest : public testing::TestWithParam<EncryptedService> { };

// Over HTTPS the service gets byte for byte the request plain HTTP sends it (the same
// target, the same headers, Host without the port), at the port the test gave.
TEST_P(EncryptedRequestTest, SendsThePlainRequestOverTls)
{
    const EncryptedService& c = GetParam();
    UserSettings user;
    // Language and market are set once for both runs. If one of them reached the request in only
    // one run, the comparison of the heads at the end would show it.
    user.googleLanguage = u"de"_s;
    user.bingMarket = u"de-DE"_s;

    FakeHttpServer plain;
    plain.push(FakeHttpServer::Ok(c.answer));
    Settings plainSettings;
    c.pointAt(plainSettings, plain.address());
    const Harvested overHttp = harvestOne(SourceOf(c.service, plainSettings, user), plainSettings, u"kaffee"_s);
    // Stops here if the plain run did not work, because two empty results would otherwise compare
    // equal.
    ASSERT_TRUE(overHttp.suggestions.contains(u"kaffee bohnen"_s)) << overHttp.failure.toStdString();
    ASSERT_EQ(plain.requests().size(), 1);

    LocalFeedServer tls;
    tls.serve(c.servedPath, c.answer);
    Settings tlsSettings;
    c.pointAt(tlsSettings, HostAddress { u"127.0.0.1"_s, tls.port() });
    // Makes the client accept the test server's certificate. Without it the connection is refused,
    // as AnUntrustedCertificateIsRefused shows.
    tlsSettings.extraCaFile = tls.caFile();
    // Switched on only after the plain run, which used the same user settings.
    user.https = true;
    const Harvested overHttps = harvestOne(SourceOf(c.service, tlsSettings, user), tlsSettings, u"kaffee"_s);
    EXPECT_EQ(overHttps.suggestions, overHttp.suggestions) << overHttps.failure.toStdString();
    // Both servers are listening at the same time and so have different ports. The heads can only
    // be equal if Host leaves the port out.
    EXPECT_EQ(tls.requestHeads(), plain.requests());
}

// The generator makes the service's name the end of the test's name, so names in the table must be
// unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Services, EncryptedRequestTest, testing::ValuesIn(EncryptedServices),
    [](const testing::TestParamInfo<EncryptedService>& param) { return std::string(param.param.name); });

// The choice reaches Google, Bing and YouTube at their standard port; Amazon is asked
// over HTTPS either way, and an address or port given elsewhere stays.
TEST(EncryptedRequests, TheChoiceSetsTheSchemeOfGoogleBingAndYouTubeOnly)
{
    struct Case {
        SuggestionService service;
        bool https;
        QString youTubeUrl;
        // Host, port and whether it is encrypted; port 0 means that none was given.
        HostAddress expected;
    };
    const Case cases[] = {
        { SuggestionService::Google, false, {}, { u"suggestqueries.google.com"_s, 0, false } },
        { SuggestionService::Google, true, {}, { u"suggestqueries.google.com"_s, 0, true } },
        { SuggestionService::Bing, false, {}, { u"api.bing.com"_s, 0, false } },
        { SuggestionService::Bing, true, {}, { u"api.bing.com"_s, 0, true } },
        { SuggestionService::YouTube, false, {}, { u"suggestqueries.google.com"_s, 0, false } },
        { SuggestionService::YouTube, true, {}, { u"suggestqueries.google.com"_s, 0, true } },
        { SuggestionService::YouTube, true, u"http://yt.example:8080/s?q=%s"_s, { u"yt.example"_s, 8080, true } },
        // An https:// address of the settings file stays encrypted with the choice off.
        { SuggestionService::YouTube, false, u"https://yt.example/s?q=%s"_s, { u"yt.example"_s, 0, true } },
        { SuggestionService::Amazon, false, {}, { u"completion.amazon.de"_s, 0, true } },
        { SuggestionService::Amazon, true, {}, { u"completion.amazon.de"_s, 0, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ServiceId(c.service).toStdString() + (c.https ? " https " : " http ") + c.youTubeUrl.toStdString());
        UserSettings user;
        user.https = c.https;
        user.youTubeUrl = c.youTubeUrl;
        // Default settings hold no test address, so the real host names come out. Nothing is sent:
        // only the source is built and looked at.
        const HostAddress host = SourceOf(c.service, Settings {}, user).host;
        EXPECT_EQ(host.host, c.expected.host);
        EXPECT_EQ(host.port, c.expected.port);
        EXPECT_EQ(host.secure, c.expected.secure);
    }
}

// A certificate the client does not trust is refused as the feed download refuses it,
// and no request reaches the server.
TEST(EncryptedRequests, AnUntrustedCertificateIsRefused)
{
    LocalFeedServer tls;
    tls.serve(u"complete/search"_s, "<toplevel/>");
    Settings settings;
    // Unlike in the test above, extraCaFile stays unset, so the client does not know who issued
    // the server's certificate.
    settings.googleSuggestHost = HostAddress { u"127.0.0.1"_s, tls.port() };
    UserSettings user;
    user.https = true;
    const Harvested result = harvestOne(SourceOf(SuggestionService::Google, settings, user), settings, u"kaffee"_s);
    EXPECT_TRUE(result.suggestions.isEmpty());
    EXPECT_EQ(result.failure, u"Die Anfrage ist fehlgeschlagen (Keine sichere Verbindung zu 127.0.0.1)."_s);
    // The handshake fails before any HTTP is sent, so the keyword never leaves the client.
    EXPECT_TRUE(tls.requests().isEmpty());
}

// Passes every connection on to a proxy and keeps what the clients sent: all that the
// proxy gets to see.
class RecordingRelay {
public:
    explicit RecordingRelay(const ProxyAddress& proxy)
    {
        upstream_.sin_family = AF_INET;
        upstream_.sin_port = htons(static_cast<uint16_t>(proxy.port));
        ::inet_pton(AF_INET, proxy.host.toLatin1().constData(), &upstream_.sin_addr);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is still 0, so the system picks a free one, and getsockname()
        // reads back which it was.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 8) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(wake_) != 0)
            throw std::runtime_error("the relay cannot listen");
        port_ = ntohs(address.sin_port);
        // Started last, when the sockets, the pipe and all members that run() uses are ready.
        thread_ = std::thread([this] { run(); });
    }
    ~RecordingRelay()
    {
        (void)!::write(wake_[1], "x", 1);
        // The byte written to the pipe wakes poll() and ends run(). The descriptors may be closed
        // only after the join, because the thread still uses them until then.
        thread_.join();
        for (const int fd : { listener_, wake_[0], wake_[1] })
            ::close(fd);
    }
    RecordingRelay(const RecordingRelay&) = delete;
    RecordingRelay& operator=(const RecordingRelay&) = delete;

    ProxyAddress address() const { return { ProxyAddress::Kind::Http, u"127.0.0.1"_s, port_ }; }
    QByteArray received() const
    {
        // The relay's thread may be appending while the test reads, so a copy is made under the
        // lock.
        const std::lock_guard lock(mutex_);
        return received_;
    }

private:
    struct Pair {
        int client;
        int proxy;
    };

    // write() may take only part of the data, so the rest is offered again until all is out or an
    // error ends it.
    static bool writeAll(int fd, const char* data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    void run()
    {
        std::vector<Pair> pairs;
        for (;;) {
            // Rebuilt each round in a fixed order: the wake pipe at 0, the listener at 1, then two
            // entries for each pair.
            std::vector<pollfd> fds { { wake_[0], POLLIN, 0 }, { listener_, POLLIN, 0 } };
            for (const Pair& pair : pairs) {
                fds.push_back({ pair.client, POLLIN, 0 });
                fds.push_back({ pair.proxy, POLLIN, 0 });
            }
            if (::poll(fds.data(), fds.size(), 1000) < 0)
                break;
            if (fds[0].revents != 0)
                break;
            // Pairs that live on are gathered here instead of erasing the others in place, which
            // would shift the indexes that tie pairs to fds.
            std::vector<Pair> open;
            for (size_t i = 0; i < pairs.size(); ++i) {
                bool alive = true;
                char buffer[16384];
                for (const bool fromClient : { true, false }) {
                    // The client of pair i is at 2 + 2i and its proxy side right behind it: for i
                    // = 1 these are 4 and 5.
                    const pollfd& fd = fds[2 + 2 * i + (fromClient ? 0 : 1)];
                    if (!alive || fd.revents == 0)
                        continue;
                    const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
                    if (n > 0 && fromClient) {
                        // Only the client's direction is recorded, and before it is passed on.
                        // Once an answer has come back, the request that led to it is therefore
                        // already in received_.
                        const std::lock_guard lock(mutex_);
                        received_.append(buffer, n);
                    }
                    // End of stream, a read error or a failed write on either side ends the whole
                    // pair, and both sockets are closed below.
                    alive = n > 0 && writeAll(fromClient ? pairs[i].proxy : pairs[i].client, buffer, n);
                }
                if (alive) {
                    open.push_back(pairs[i]);
                } else {
                    ::close(pairs[i].client);
                    ::close(pairs[i].proxy);
                }
            }
            pairs = std::move(open);
            // New connections are taken only after the loop over the pairs, since a pair added
            // earlier would have no entry in this round's fds.
            if (fds[1].revents != 0) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int proxy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (client >= 0 && proxy >= 0
                    && ::connect(proxy, reinterpret_cast<const sockaddr*>(&upstream_), sizeof upstream_) == 0) {
                    pairs.push_back({ client, proxy });
                } else {
                    // If either socket or the connection to the proxy failed, what was opened is
                    // closed again and the client sees its connection end.
                    for (const int fd : { client, proxy })
                        if (fd >= 0)
                            ::close(fd);
                }
            }
        }
        for (const Pair& pair : pairs) {
            ::close(pair.client);
            ::close(pair.proxy);
        }
    }

    sockaddr_in upstream_ {};
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = { -1, -1 };
    std::thread thread_;
    mutable std::mutex mutex_;
    QByteArray received_;
};

// Through an HTTP proxy (tinyproxy) the encrypted request goes through a tunnel: the
// proxy is told the host and port and never the keyword. Plain HTTP shows it the
// keyword, so the recording would have caught it.
TEST(EncryptedRequests, AProxySeesNoKeywordWhenEncrypted)
{
    const QByteArray answer = R"(["geheimwort",["geheimwort test"]])";
    const RealProxy proxy(RealProxy::Kind::Http, "127.0.0.21");

    for (const bool https : { false, true }) {
        SCOPED_TRACE(https);
        // A new relay for each pass, so the encrypted pass does not find the keyword recorded in
        // the plain one.
        RecordingRelay relay(proxy.address());
        FakeHttpServer plain;
        plain.push(FakeHttpServer::Ok(answer));
        LocalFeedServer tls;
        tls.serve(u"osjson.aspx"_s, answer);
        Settings settings;
        settings.bingSuggestHost = https ? HostAddress { u"127.0.0.1"_s, tls.port() } : plain.address();
        settings.extraCaFile = tls.caFile();
        UserSettings user;
        user.https = https;
        // The relay is the only proxy in the list; it hands everything on to the real one.
        const Harvested result = harvestOne(SourceOf(SuggestionService::Bing, settings, user), settings,
            u"geheimwort"_s, ProxyChoice { ProxyMode::List, { relay.address() } });
        // Bing echoes the query as its first line.
        EXPECT_EQ(result.suggestions, (QStringList { u"geheimwort"_s, u"geheimwort test"_s }))
            << result.failure.toStdString();
        const QByteArray seen = relay.received();
        if (https) {
            const QByteArray connect = "CONNECT 127.0.0.1:" + QByteArray::number(tls.port()) + " HTTP/1.1\r\n";
            EXPECT_TRUE(seen.startsWith(connect))
                << seen.toStdString();
            EXPECT_FALSE(seen.contains("geheimwort"));
            EXPECT_FALSE(seen.contains("osjson"));
            // The server at the end of the tunnel did get the full target, so the keyword is
            // missing from the recording because it was encrypted and not because it was never
            // sent.
            EXPECT_EQ(tls.requests(), QStringList { u"/osjson.aspx?query=geheimwort"_s });
        } else {
            EXPECT_TRUE(seen.contains("query=geheimwort")) << seen.toStdString();
        }
    }
}

} // namespace
} // namespace tarnel::test
