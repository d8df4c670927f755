/*
 * Drives the concurrent side of HttpClient against a scripted loopback server. BeginConcurrent
 * sets how many fetches may run at once, Start sends one and returns its ticket, and Collect hands
 * back what has ended. A fetch that fails on the network side arrives as an answer holding an
 * exception, while a Start that cannot be carried out throws at once. CollectAll polls for the
 * tests, which then compare the answers and the request bytes the server received.
 */
#include "net/FetchFailure.h"
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Collects until every started fetch has ended or two seconds passed.
std::vector<ConcurrentFetcher::Answer> CollectAll(HttpClient& client, size_t count)
{
    std::vector<ConcurrentFetcher::Answer> answers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The deadline is looked at only between two Collect calls, and on time-out the list comes
    // back short. Callers therefore assert its size before they index into it.
    while (answers.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (ConcurrentFetcher::Answer& answer : client.Collect(50))
            answers.push_back(std::move(answer));
    }
    return answers;
}

TEST(HttpConcurrent, SendsTheBytesOfGet)
{
    FakeHttpServer server;
    // The cookie makes the later requests differ from the first one, so the comparison at the end
    // also covers the Cookie headers.
    server.push(FakeHttpServer::Status("200 OK", "Set-Cookie: sid=1\r\n", "a"));
    server.push(FakeHttpServer::Ok("b"));
    server.push(FakeHttpServer::Ok("c"));
    HttpClient client;
    EXPECT_EQ(client.Get(server.address(), u"/q?x=1"_s), u"a"_s);
    EXPECT_EQ(client.Get(server.address(), u"/q?x=2"_s), u"b"_s);

    client.BeginConcurrent(2);
    const int ticket = client.Start(server.address(), u"/q?x=2"_s);
    const std::vector<ConcurrentFetcher::Answer> answers = CollectAll(client, 1);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].ticket, ticket);
    EXPECT_FALSE(answers[0].error);
    EXPECT_EQ(answers[0].text, u"c"_s);
    EXPECT_EQ(answers[0].status, 200);
    ASSERT_EQ(server.requests().size(), 3);
    // Request 1 came from Get and request 2 from Start, both for /q?x=2 and both after sid was
    // set, so they must match byte for byte.
    EXPECT_EQ(server.requests()[2], server.requests()[1]);
}

TEST(HttpConcurrent, FailuresAreTheErrorsOfGetWithStatusAndRetryAfter)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Status("429 Too Many Requests", "Retry-After: 12\r\n", "langsam"));
    HttpClient client;
    client.BeginConcurrent(1);
    client.Start(server.address(), u"/a"_s);
    const std::vector<ConcurrentFetcher::Answer> answers = CollectAll(client, 1);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].status, 429);
    EXPECT_EQ(answers[0].retryAfter, "12");
    // This must stop the test on null: std::rethrow_exception has undefined behaviour for an empty
    // exception_ptr.
    ASSERT_TRUE(answers[0].error);
    try {
        // An exception of another type is not caught here; it leaves the test body and GoogleTest
        // reports the test as failed.
        std::rethrow_exception(answers[0].error);
    } catch (const FetchError& error) {
        EXPECT_EQ(error.failure().kind, FetchFailure::Kind::HttpStatus);
        EXPECT_EQ(error.failure().status, 429);
    }

    // A target that cannot be sent is refused before anything goes out.
    EXPECT_THROW(client.Start(server.address(), u"/a b"_s), AppError);
    // The one request is /a from above; the target with the blank added none.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpConcurrent, NoMoreFetchesThanConnectionsAndAbortEndsHangingOnes)
{
    FakeHttpServer server;
    // Every request to this server hangs, so both fetches keep their places until they are
    // aborted.
    server.setHandler([](const QByteArray&) { return FakeHttpServer::Reply { {}, FakeHttpServer::Then::Hang }; });
    HttpClient client;
    client.BeginConcurrent(2);
    client.Start(server.address(), u"/1"_s);
    client.Start(server.address(), u"/2"_s);
    EXPECT_THROW(client.Start(server.address(), u"/3"_s), AppError);
    // Nothing has ended yet, which shows that the third Start was refused while the first two were
    // still running.
    EXPECT_TRUE(client.Collect(100).empty());

    // Aborting frees both places without a new BeginConcurrent. The next fetch needs a second
    // server because the first would leave it hanging too.
    client.AbortAll();
    FakeHttpServer other;
    other.push(FakeHttpServer::Ok("wieder da"));
    client.Start(other.address(), u"/4"_s);
    const std::vector<ConcurrentFetcher::Answer> answers = CollectAll(client, 1);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].text, u"wieder da"_s);
}

} // namespace
} // namespace tarnel::test
