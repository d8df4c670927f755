#pragma once

#include "net/FetchFailure.h"
#include "net/ProxyRotation.h"
#include "net/http/CurlHandle.h"

#include <QString>

#include <functional>

namespace tarnel {

// Limits of one URL download. The defaults are the program's; tests shorten them.
struct DownloadOptions {
    int connectTimeoutMs = 10'000;
    // The whole transfer, from the start of connecting to the last byte.
    int totalTimeoutMs = 60'000;
    // A larger body fails the download, also once unpacked: a server must not be able
    // to fill the disk.
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    long maxRedirects = 5;
    // A PEM file of certificates trusted in addition to the system's (tests only).
    QString extraCaFile;
};

// Downloads one URL after the other. libcurl is set up on the first download; the
// connections stay open between downloads where the server allows it.
class UrlDownloader {
public:
    UrlDownloader();
    ~UrlDownloader();
    UrlDownloader(const UrlDownloader&) = delete;
    UrlDownloader& operator=(const UrlDownloader&) = delete;

    // One GET of an http or https URL, the body stored byte for byte in the file; a
    // body the server compressed unasked (gzip or deflate) is stored unpacked, and one
    // that does not unpack, or is compressed otherwise, fails the download. True only
    // when the whole body of a successful answer (a final 2xx status, after at most
    // maxRedirects redirects) was written; the file then replaces a file of that name.
    // On false the file is left as it was, and failure (when given) says why; a download
    // ended through keepAlive fails with the kind Cancelled. Never throws.
    bool download(
        const QString& url, const QString& fileName, const DownloadOptions& options, FetchFailure* failure = nullptr);

    // Called about every 50 ms while a download waits on the network; false ends the
    // download at once, as a failed one.
    void setKeepAlive(std::function<bool()> keepAlive) { keepAlive_ = std::move(keepAlive); }

    // Starts a run with these proxies (none until called), as HttpClient::setProxies
    // does: with a list the downloads take the proxies in turn, one that fails at its
    // proxy (anything but the server's answer) goes again through the next, and a proxy
    // failing three times in a row is left out until the next call (ProxyRotation).
    void setProxies(ProxyChoice choice) { proxies_ = ProxyRotation(std::move(choice)); }
    // "Proxy 10.0.0.5:3128 nicht erreichbar." for each proxy left out in this run.
    const QStringList& proxiesLeftOut() const { return proxies_.leftOut(); }

private:
    // The download through route: true when it went through, else false with failure set.
    bool tryDownload(const QString& url, const QString& fileName, const DownloadOptions& options,
        const ProxyRoute& route, FetchFailure& failure);

    std::function<bool()> keepAlive_;
    http::CurlMulti multi_;
    ProxyRotation proxies_;
};

// A single download with a downloader of its own.
bool DownloadUrlToFile(
    const QString& url, const QString& fileName, const DownloadOptions& options, FetchFailure* failure = nullptr);

// The URL as libcurl takes it: UTF-8, with blanks, control characters and every byte
// beyond ASCII percent-encoded, everything else as written.
QByteArray WireUrl(const QString& url);

} // namespace tarnel
