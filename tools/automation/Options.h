#pragma once

#include "ConnectionOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel::automation {

// The connection options (appDir, settings) and whether the usage was asked for.
struct DriverOptions : tools::ConnectionOptions {
    bool help = false;
};

struct OptionsResult {
    std::optional<DriverOptions> options;
    // Why the command line was refused; set exactly when options is empty.
    QString error;
};

// Reads the driver's command line (without the program name). Options may be written
// "--name VALUE" or "--name=VALUE"; a repeated option takes its last value.
OptionsResult ParseOptions(const QStringList& arguments);

// The text --help prints.
QString Usage();

} // namespace tarnel::automation
