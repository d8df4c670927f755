#pragma once

#include <curl/curl.h>

#include <functional>

namespace tarnel {

// How one transfer run by RunPolling ended.
struct PollingResult {
    // The transfer's own result; CURLE_ABORTED_BY_CALLBACK when keepAlive stopped it.
    CURLcode code = CURLE_OK;
    bool cancelled = false;
};

// The longest wait on the sockets between two calls of keepAlive.
inline constexpr int KeepAliveIntervalMs = 50;

// Runs the easy handle's transfer on the multi handle to its end, on the calling
// thread. While it waits on the network, keepAlive (when set) is called about every
// KeepAliveIntervalMs, between two waits and never from inside libcurl; false ends the
// transfer at once and its connection is dropped. The easy handle is detached from the
// multi handle on every way out; exceptions of keepAlive pass through.
PollingResult RunPolling(CURLM* multi, CURL* easy, const std::function<bool()>& keepAlive);

} // namespace tarnel
