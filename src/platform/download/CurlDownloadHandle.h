#pragma once

#include <curl/curl.h>

#include <memory>

namespace tarnel::download {

// Owner of the easy handle of one download.
struct CurlEasyCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyCleanup>;

// A fresh easy handle, or null when libcurl cannot start or has no memory.
CurlEasyHandle NewDownloadHandle() noexcept;

} // namespace tarnel::download
