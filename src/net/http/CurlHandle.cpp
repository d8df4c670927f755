#include "net/http/CurlHandle.h"

#include "platform/AppError.h"

namespace tarnel::http {

namespace {

void InitCurlOnce()
{
    // curl_global_init is thread-safe in this libcurl; the result is kept for every later call.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw AppError(QStringLiteral("Die HTTP-Bibliothek ließ sich nicht starten."));
}

} // namespace

void CurlList::append(const QByteArray& entry)
{
    curl_slist* longer = curl_slist_append(list_.get(), entry.constData());
    if (longer == nullptr)
        throw AppError(QStringLiteral("Zu wenig Speicher für die Kopfzeilen der Anfrage."));
    // On success curl_slist_append returns the same head (or the new one for an empty list).
    (void)list_.release();
    list_.reset(longer);
}

CurlEasy NewCurlEasy()
{
    InitCurlOnce();
    CurlEasy handle(curl_easy_init());
    if (!handle)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ließ sich nicht anlegen."));
    return handle;
}

CurlMulti NewCurlMulti()
{
    InitCurlOnce();
    CurlMulti handle(curl_multi_init());
    if (!handle)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ließ sich nicht anlegen."));
    return handle;
}

} // namespace tarnel::http
