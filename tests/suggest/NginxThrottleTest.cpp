// Harvests against a real rate limit: nginx's limit_req at five requests a second, as
// a service that throttles its clients answers (429 with Retry-After: 1).

#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "suggest/SuggestionHarvest.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The port probe, the connection check and nginx's listen line must all use this address, since a
// port free on one address may be taken on another.
constexpr char Host[] = "127.0.0.6"; // a loopback address of its own

sockaddr_in HostAt(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Callers pass the port in host byte order; port 0 stays 0 and lets the kernel choose when
    // binding.
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, Host, &address.sin_addr);
    return address;
}

// A port that was free a moment ago, and whether one takes connections.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = HostAt(0);
    socklen_t length = sizeof address;
    // Binding to port 0 makes the kernel pick a port, and getsockname then overwrites the address
    // with the one it picked. The chain stops at the first call that fails.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // Closed before the throw below, so a failed probe leaks no descriptor, and before nginx has
    // to bind the same port.
    if (fd >= 0)
        ::close(fd);
    if (!bound)
        throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = HostAt(port);
    // Connects and sends nothing, so polling uses up none of the rate limit, which counts
    // requests.
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// nginx as the current user, in the foreground, with every path in a folder of its own;
// it answers every keyword with the same Google answer and logs "STATUS KEYWORD".
class RateLimitedNginx {
public:
    RateLimitedNginx()
        : port_(FreePort())
    {
        const QByteArray dir = dir_.path().toUtf8();
        write("answer.xml",
            R"(<?xml version="1.0"?><toplevel><CompleteSuggestion><suggestion data="vorschlag"/></CompleteSuggestion></toplevel>)");
        // At 5r/s and without a burst, a request less than 200 ms after the last accepted one is
        // refused at once, not queued. The refusal goes through @refused to gain its Retry-After
        // header; "always" is needed because add_header otherwise skips a 429. With daemon and
        // master process off, the started process is the server itself, so stop() reaches it
        // directly. The temporary paths are set because the built-in ones may not be writable for
        // an ordinary user.
        write("nginx.conf",
            "worker_processes 1;\ndaemon off;\nmaster_process off;\npid " + dir + "/nginx.pid;\nerror_log " + dir
                + "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
                  "  log_format keyword '$status $arg_q';\n  access_log "
                + dir + "/access.log keyword;\n  client_body_temp_path " + dir + "/body;\n  proxy_temp_path " + dir
                + "/proxy;\n  fastcgi_temp_path " + dir + "/fastcgi;\n  uwsgi_temp_path " + dir
                + "/uwsgi;\n  scgi_temp_path " + dir
                + "/scgi;\n"
                  "  limit_req_zone $binary_remote_addr zone=suggest:1m rate=5r/s;\n"
                  "  server {\n    listen "
                + Host + ':' + QByteArray::number(port_) + ";\n    root " + dir
                + ";\n"
                  "    location = /complete/search {\n      limit_req zone=suggest;\n      limit_req_status 429;\n"
                  "      error_page 429 = @refused;\n      default_type \"text/xml; charset=UTF-8\";\n"
                  "      try_files /answer.xml =404;\n    }\n"
                  "    location @refused {\n      add_header Retry-After 1 always;\n      return 429;\n    }\n"
                  "  }\n}\n");
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(dir_.filePath(u"stderr.log"_s));
        // The -e option covers messages nginx writes before it has read the configuration; without
        // it they would go to the built-in log path.
        process_.start(u"nginx"_s,
            { u"-p"_s, dir_.path(), u"-c"_s, dir_.filePath(u"nginx.conf"_s), u"-e"_s, dir_.filePath(u"error.log"_s) });
        if (!process_.waitForStarted(5000))
            throw std::runtime_error("cannot start nginx (scripts/install-deps.sh --tests)");
        // A started process need not listen yet, so this polls up to 250 times with 20 ms pauses,
        // about five seconds.
        for (int i = 0; i < 250 && !Accepts(port_); ++i) {
            if (process_.state() != QProcess::Running)
                throw std::runtime_error("nginx ended at once");
            QThread::msleep(20);
        }
        if (!Accepts(port_))
            throw std::runtime_error("nginx does not listen");
    }
    ~RateLimitedNginx() { stop(); }
    // nginx logs a request after its answer has gone: the log is whole once it ended.
    void stop()
    {
        // Makes a second call harmless: a test stops nginx to read the log, and the destructor
        // calls this again.
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        // Waits for the exit as well as asking for it, since the log may be read right after
        // stop() returns.
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    RateLimitedNginx(const RateLimitedNginx&) = delete;
    RateLimitedNginx& operator=(const RateLimitedNginx&) = delete;

    HostAddress address() const { return { QString::fromLatin1(Host), port_ }; }

    // The keywords nginx answered with 200, and how many requests it refused; after stop().
    std::set<QString> answered(int* refused) const
    {
        QFile log(dir_.filePath(u"access.log"_s));
        std::set<QString> keywords;
        *refused = 0;
        // Without a log the set is empty, so a caller that looks for its keywords in it fails.
        if (!log.open(QIODevice::ReadOnly))
            return keywords;
        for (const QByteArray& line : log.readAll().split('\n')) {
            // The log holds the query as it was sent: "200 kw+7" loses its first four characters,
            // and the plus becomes a blank, giving "kw 7". Lines with another status count for
            // neither result.
            if (line.startsWith("200 "))
                keywords.insert(QString::fromLatin1(line.mid(4)).replace(u'+', u' '));
            else if (line.startsWith("429 "))
                ++*refused;
        }
        return keywords;
    }

private:
    void write(const char* name, const QByteArray& text)
    {
        // The file closes when this function returns, which flushes the text before nginx is
        // started.
        QFile file(dir_.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw std::runtime_error("cannot write the nginx configuration");
    }

    // Declared before process_ and so destroyed after it: the folder outlives the process that
    // writes into it.
    QTemporaryDir dir_;
    int port_;
    QProcess process_;
};

struct Outcome {
    int requests = 0;
    int failures = 0;
    QString message;
    double seconds = 0;
};

// Runs one harvest of the keywords "kw 0", "kw 1" and so on with the real HTTP client, and
// measures only the harvest, not the start of nginx.
Outcome Harvest(const RateLimitedNginx& nginx, int keywordCount, int connections, bool waitWhenThrottled)
{
    QString text;
    for (int i = 0; i < keywordCount; ++i)
        text += u"kw "_s + QString::number(i) + u"\r\n"_s;
    TextBoxModel keywordBox;
    keywordBox.setText(text);
    const TextBoxList keywords(keywordBox);
    TextBoxModel work;
    TextBoxModel suggestions;
    FailureTally tally;
    HttpClient client;
    HarvestPacing pacing;
    pacing.connections = connections;
    pacing.waitWhenThrottled = waitWhenThrottled;
    NoWorkProgress progress;
    const auto started = std::chrono::steady_clock::now();
    HarvestSuggestions(GoogleSource(nginx.address()), client, { keywords, work, suggestions }, progress, tally, pacing);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // The message gets the pacing the harvest ran with, because its tip depends on whether waiting
    // was on.
    return { tally.requests(), tally.failures(), RequestFailureMessage(tally, pacing), took.count() };
}

TEST(NginxRateLimit, WaitingLosesNoKeywordWithOneOrFourConnections)
{
    constexpr int Keywords = 40;
    for (const int connections : { 1, 4 }) {
        SCOPED_TRACE(connections);
        // A new server for each pass starts with an empty log and an unused limit.
        RateLimitedNginx nginx;
        const Outcome run = Harvest(nginx, Keywords, connections, true);
        nginx.stop();
        int refused = 0;
        const std::set<QString> answered = nginx.answered(&refused);

        EXPECT_EQ(run.failures, 0) << run.message.toStdString();
        // A keyword that was refused and sent again still counts as one request, so this is 40
        // even when the log shows refusals.
        EXPECT_EQ(run.requests, Keywords);
        for (int i = 0; i < Keywords; ++i)
            EXPECT_TRUE(answered.contains(u"kw "_s + QString::number(i))) << i;
        EXPECT_EQ(run.message, QString());
        // The pace keeps near the limit: a few refusals while it is found, no keyword
        // refused again and again, and well over the old keyword a second.
        EXPECT_LE(refused, 10);
        // Forty accepted requests at least 200 ms apart need about 7.8 seconds; one keyword a
        // second would take about 40 and fail.
        EXPECT_LT(run.seconds, 20.0);
    }
}

// Twenty keywords over four connections come faster than one per 200 ms, so some must be refused,
// and without waiting each refusal is final.
TEST(NginxRateLimit, WithoutWaitingTheMessageNamesTheSetting)
{
    const RateLimitedNginx nginx;
    const Outcome run = Harvest(nginx, 20, 4, false);

    EXPECT_GT(run.failures, 0);
    // How many fail depends on timing, so the expected text takes the measured number; its plural
    // wording needs at least two failures.
    EXPECT_EQ(run.message,
        QString::number(run.failures) + u" von 20 Anfragen sind fehlgeschlagen (HTTP 429). Tipp: „Bei Drosselung warten“ in den Einstellungen."_s);
}

} // namespace
} // namespace tarnel::test
