#include "platform/download/CurlDownloadHandle.h"

namespace tarnel::download {

CurlEasyHandle NewDownloadHandle() noexcept
{
    // Reference-counted in libcurl, so other users of it in the program are unaffected.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!started)
        return nullptr;
    return CurlEasyHandle(curl_easy_init());
}

} // namespace tarnel::download
