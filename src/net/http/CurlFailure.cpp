/*
 * Sorts libcurl's result codes into the program's own failure kinds with a single switch that
 * keeps no state. ProxyFailureOf relies on the grouping to tell a proxy's failure from the
 * service's, so moving a code to another kind can also change which of the two is blamed.
 */
#include "net/http/CurlFailure.h"

namespace tarnel::http {

// CURLE_OK has no case and would come out as BadAnswer, so rule out success before using the
// result, as ProxyFailureOf does.
FetchFailure::Kind FailureKindOf(CURLcode code)
{
    using Kind = FetchFailure::Kind;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Kind::NameNotFound;
    case CURLE_COULDNT_CONNECT:
        return Kind::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return Kind::TimeOut;
    case CURLE_HTTP_RETURNED_ERROR:
        return Kind::HttpStatus;
    case CURLE_FILESIZE_EXCEEDED:
        return Kind::TooLarge;
    // ProxyFailureOf tests this code by itself, since Insecure alone does not tell a broken
    // handshake from a rejected certificate.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return Kind::Insecure;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Kind::BadAddress;
    case CURLE_WRITE_ERROR:
        return Kind::LocalFile;
    case CURLE_ABORTED_BY_CALLBACK:
        return Kind::Cancelled;
    // Local failures need their own cases, or the default would blame the server.
    // CURLE_FAILED_INIT is also what setopt calls return when libcurl cannot be loaded.
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_NOT_BUILT_IN:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return Kind::Other;
    default:
        // What remains is the server's part: nothing sent back, a connection reset, a
        // cut or malformed answer, too many redirects.
        return Kind::BadAnswer;
    }
}

} // namespace tarnel::http
