#pragma once

// What the proxy tests share: a list of proxies, a server that answers with the target,
// and runs of numbered requests ("/q?n=0", "/q?n=1", …) one at a time or several at once,
// their answers (or error messages) by number.

#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <map>

namespace tarnel::test {

inline ProxyChoice ListOf(std::vector<ProxyAddress> proxies)
{
    return { ProxyMode::List, std::move(proxies) };
}

// Answers every request with its target, after delayMs.
inline void AnswerWithTarget(FakeHttpServer& server, int delayMs = 0)
{
    server.setHandler([delayMs](const QByteArray& request) {
        FakeHttpServer::Reply reply = FakeHttpServer::Ok(request.mid(4, request.indexOf(' ', 4) - 4));
        reply.delayMs = delayMs;
        return reply;
    });
}

// "/q?n=0" to "/q?n=<count - 1>": what AnswerWithTarget answers to a whole run.
inline QStringList Targets(int count)
{
    QStringList targets;
    for (int i = 0; i < count; ++i)
        targets.append(QStringLiteral("/q?n=%1").arg(i));
    return targets;
}

// The numbered requests one Get after the other.
inline QStringList GetEach(HttpClient& client, const HostAddress& host, int count)
{
    QStringList answers;
    for (const QString& target : Targets(count)) {
        try {
            answers.append(client.Get(host, target));
        } catch (const AppError& error) {
            answers.append(error.message());
        }
    }
    return answers;
}

// The numbered requests with `connections` at once; `between` is called after every
// look at the answers.
inline QStringList RunConcurrent(
    HttpClient& client, const HostAddress& host, int count, int connections, const std::function<void()>& between = {})
{
    client.BeginConcurrent(connections);
    const QStringList targets = Targets(count);
    std::map<int, int> numberOf; // ticket -> request number
    QStringList answers(count);
    int started = 0;
    int ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ended < count && std::chrono::steady_clock::now() < deadline) {
        while (started < count && std::ssize(numberOf) < connections) {
            numberOf[client.Start(host, targets[started])] = started;
            ++started;
        }
        for (ConcurrentFetcher::Answer& answer : client.Collect(20)) {
            QString& text = answers[numberOf.at(answer.ticket)];
            try {
                if (answer.error)
                    std::rethrow_exception(answer.error);
                text = answer.text;
            } catch (const AppError& error) {
                text = error.message();
            }
            numberOf.erase(answer.ticket);
            ++ended;
        }
        if (between)
            between();
    }
    return answers;
}

} // namespace tarnel::test
