#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <memory>

namespace tarnel::http {

// Owners of libcurl's C handles: each frees its handle exactly once, and only moves.
struct CurlEasyDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlMultiDeleter {
    void operator()(CURLM* handle) const noexcept { curl_multi_cleanup(handle); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

struct CurlListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

// A list of strings for libcurl options such as CURLOPT_HTTPHEADER.
class CurlList {
public:
    // Throws AppError when libcurl has no memory for the entry.
    void append(const QByteArray& entry);
    curl_slist* get() const noexcept { return list_.get(); }

private:
    std::unique_ptr<curl_slist, CurlListDeleter> list_;
};

// A fresh easy handle; libcurl's global state is set up on first use. Throws AppError.
CurlEasy NewCurlEasy();
// A fresh multi handle, the same way. Throws AppError.
CurlMulti NewCurlMulti();

} // namespace tarnel::http
