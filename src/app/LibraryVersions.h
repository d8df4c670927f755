#pragma once

#include <QString>

namespace tarnel {

// The versions of the libraries the program runs with, as loaded at run time.
QString QtVersion();
// Opens libcurl when it is not loaded yet; empty when it cannot be loaded.
QString LibcurlVersion();
QString LibxmlVersion();

} // namespace tarnel
