#pragma once

#include "net/FetchFailure.h"

#include <curl/curl.h>

namespace tarnel::http {

// The kind of failure a libcurl result stands for. CURLE_HTTP_RETURNED_ERROR gives
// HttpStatus (the caller knows the status) and CURLE_WRITE_ERROR LocalFile (the caller
// knows when its own limit stopped the writing instead).
FetchFailure::Kind FailureKindOf(CURLcode code);

} // namespace tarnel::http
