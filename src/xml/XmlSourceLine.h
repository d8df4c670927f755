#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace tarnel {

// Reads a document's bytes: fills the buffer and returns how many bytes it put there, 0
// at the end, -1 when reading fails. A call with size 0 starts over at the first byte
// (and returns 0, or -1 when it cannot).
using XmlByteReader = std::function<qint64(char* buffer, qint64 size)>;

// A place in a document as the user is told of it.
struct XmlSourcePlace {
    // Counted from 1; a line ends at LF, CR LF or a lone CR, as an editor shows it.
    int line = 0;
    // The start of that line, up to its first CR or LF; at most maxBytes bytes of UTF-8.
    QString text;
    // Decoding stopped at a byte the encoding cannot decode, on that line.
    bool undecodable = false;
};

// Decodes the document's bytes again, with the encoding the parser used (empty for
// UTF-8, which libxml2 reads without converting), and finds the start of the line, or,
// before it, the line of the first byte that cannot be decoded. A long line costs no
// more than its start: only the line counting runs over it.
XmlSourcePlace FindXmlSourceLine(const XmlByteReader& read, const QByteArray& encoding, int line, int maxBytes);

// How many lone CRs (not followed by LF) the document's first `offset` bytes hold, as
// decoded with the encoding. libxml2 counts only line feeds, so in a document with CR
// line ends these are the lines its count is short of.
int LoneCarriageReturnsBefore(const XmlByteReader& read, const QByteArray& encoding, qint64 offset);

} // namespace tarnel
