#pragma once

#include "platform/Settings.h"

#include <QString>

#include <memory>

namespace tarnel {

// The HTTP text fetch of the suggestion harvest: one GET over plain HTTP/1.1 whose
// answer body comes back as text. The client lives for the whole run and keeps its
// connection and its cookie store from one request to the next.
struct HttpClientOptions {
    int connectTimeoutMs = 10'000;
    int totalTimeoutMs = 30'000;
    // An answer that sends nothing for this long fails.
    int stallTimeoutMs = 10'000;
    // A larger body fails the fetch: a server must not be able to exhaust memory.
    qint64 maxBodyBytes = 16LL * 1024 * 1024;
};

// Fetches the body of an answer as text; throws AppError on every failure.
class TextFetcher {
public:
    virtual ~TextFetcher() = default;
    virtual QString Get(const HostAddress& host, const QString& requestTarget) = 0;
};

class HttpClient final : public TextFetcher {
public:
    using Options = HttpClientOptions;

    explicit HttpClient(Options options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fetches http://host/requestTarget. Throws AppError on every failure.
    QString Get(const HostAddress& host, const QString& requestTarget) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarnel
