/*
 * Asks the libraries themselves for their versions at run time, for the about box.
 */
#include "app/LibraryVersions.h"

#include <curl/curl.h>
#include <libxml/parser.h>

namespace tarnel {

QString QtVersion()
{
    return QString::fromLatin1(qVersion());
}

QString LibcurlVersion()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // A null version becomes the empty string, which the about box reports as not found.
    return info != nullptr && info->version != nullptr ? QString::fromLatin1(info->version) : QString();
}

QString LibxmlVersion()
{
    // The library says its version as one number, 20914 for 2.9.14.
    const int number = QString::fromLatin1(xmlParserVersion).toInt();
    // For 20914: 20914 / 10000 = 2, 209 % 100 = 9 and 20914 % 100 = 14.
    return QStringLiteral("%1.%2.%3").arg(number / 10000).arg(number / 100 % 100).arg(number % 100);
}

} // namespace tarnel
