#pragma once

#include "platform/Settings.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tarnel::tools {

// What the connection options of the command-line programs set: the program folder
// and where the requests go. Both programs take them with the same meaning and checks.
struct ConnectionOptions {
    // The program folder as given (not yet checked); empty: the program's own rule.
    QString appDir;
    Settings settings;
};

// Why the value of a connection option was refused; each program words it itself.
enum class ConnectionFault {
    None,
    EmptyAppDir, // --app-dir ""
    // --google-host, --bing-host, --youtube-host, --amazon-host: not HOST[:PORT] with a
    // name or IPv4 address
    BadSuggestHost,
    BadFeedHost, // --feed-host: not HOST[:PORT] or [IPV6][:PORT]
    BadFeedScheme, // --feed-scheme: neither https nor http
    BadAmazonScheme, // --amazon-scheme: neither https nor http
    UnreadableCaFile, // --ca-file: no readable file
    BadTimeout, // --timeout-ms: no positive whole number
};

// Whether the option name ("--google-host", without a value) is a connection option.
bool IsConnectionOption(QStringView name);

// Takes the value of the connection option `name`; a refused value changes nothing.
ConnectionFault TakeConnectionOption(QStringView name, const QString& value, ConnectionOptions& options);

// The program folder with its trailing separator: the one given, or without one the
// program's own rule for the executable's folder. Nothing when the given one is no folder.
std::optional<QString> ChosenAppDir(const ConnectionOptions& options, const QString& executableFolder);

} // namespace tarnel::tools
