#pragma once

#include <QByteArray>
#include <QList>

namespace tarnel::text {

// The decoder's name (for QStringDecoder) of a character set that an answer names by
// one of the IANA registry's names or aliases, compared without regard to case;
// nullptr for a name the registry does not list or a set that cannot be decoded.
const char* DecoderNameFor(QByteArrayView charset);

// The decoder names that the registry's names lead to, one for each of its sets.
QList<QByteArray> DecoderNames();

} // namespace tarnel::text
