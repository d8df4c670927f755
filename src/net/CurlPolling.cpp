#include "net/CurlPolling.h"

#include <chrono>

namespace tarnel {

PollingResult RunPolling(CURLM* multi, CURL* easy, const std::function<bool()>& keepAlive)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return { CURLE_FAILED_INIT, false };
    // Removing a transfer that has not ended stops it and closes its connection.
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach { multi, easy };

    using Clock = std::chrono::steady_clock;
    constexpr auto interval = std::chrono::milliseconds(KeepAliveIntervalMs);
    Clock::time_point lastKeepAlive = Clock::now();
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return { CURLE_FAILED_INIT, false };
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                return { message->data.result, false };
        }
        if (running == 0)
            return { CURLE_FAILED_INIT, false };
        if (curl_multi_poll(multi, nullptr, 0, KeepAliveIntervalMs, nullptr) != CURLM_OK)
            return { CURLE_FAILED_INIT, false };
        // Data that keeps arriving wakes the poll early; the host is still asked only
        // about every interval, so a fast answer does not pay for a repaint per chunk.
        if (keepAlive && Clock::now() - lastKeepAlive >= interval) {
            if (!keepAlive())
                return { CURLE_ABORTED_BY_CALLBACK, true };
            lastKeepAlive = Clock::now();
        }
    }
}

} // namespace tarnel
