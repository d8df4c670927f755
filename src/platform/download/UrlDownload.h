#pragma once

#include <QString>

namespace tarnel {

// Limits of one URL download. The defaults are the program's; tests shorten them.
struct DownloadOptions {
    int connectTimeoutMs = 10'000;
    // The whole transfer, from the start of connecting to the last byte.
    int totalTimeoutMs = 60'000;
    // A larger body fails the download: a server must not be able to fill the disk.
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    long maxRedirects = 5;
    // A PEM file of certificates trusted in addition to the system's (tests only).
    QString extraCaFile;
};

// One GET of an http or https URL, the body stored byte for byte in the file. True only
// when the whole body of a successful answer (status below 400, after at most
// maxRedirects redirects) was written; the file then replaces a file of that name. On
// false the file is left as it was. Never throws.
bool DownloadUrlToFile(const QString& url, const QString& fileName, const DownloadOptions& options);

// The URL as libcurl takes it: UTF-8, with blanks, control characters and every byte
// beyond ASCII percent-encoded, everything else as written.
QByteArray WireUrl(const QString& url);

} // namespace tarnel
