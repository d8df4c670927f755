/*
 * Encodes the text in memory, then sends it with one fwrite call.
 */
#include "TextOutput.h"

namespace tarnel::tools {

bool WriteText(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t size = static_cast<size_t>(bytes.size());
    const bool whole = std::fwrite(bytes.constData(), 1, size, stream) == size;
    // The flush stands first so that a short write cannot skip it.
    return std::fflush(stream) == 0 && whole;
}

} // namespace tarnel::tools
