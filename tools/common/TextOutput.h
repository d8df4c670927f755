#pragma once

#include <QString>

#include <cstdio>

namespace tarnel::tools {

// Writes the text as UTF-8 and flushes, so that a message stands before whatever comes
// next on the other stream. Returns false when the stream took not all of it.
bool WriteText(std::FILE* stream, const QString& text);

} // namespace tarnel::tools
