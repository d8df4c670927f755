#pragma once

// Bodies compressed as servers send them, made with zlib for the tests of answers that
// come compressed although no request asked for it.

#include <QByteArray>
#include <QByteArrayView>

namespace tarnel::test {

// Content-Encoding: gzip (and x-gzip).
QByteArray Gzip(QByteArrayView bytes);
// Content-Encoding: deflate as the standard has it, a zlib stream.
QByteArray ZlibDeflate(QByteArrayView bytes);
// Content-Encoding: deflate as some servers send it, the raw stream without zlib's frame.
QByteArray RawDeflate(QByteArrayView bytes);

// An answer with that coding and body, Content-Length and a plain-text type; the
// status line is "HTTP/1.1 200 OK".
QByteArray CodedAnswer(const QByteArray& contentEncoding, const QByteArray& body,
    const QByteArray& contentType = "text/plain; charset=utf-8");
// The same answer sent in chunks of at most `chunk` bytes.
QByteArray ChunkedCodedAnswer(const QByteArray& contentEncoding, const QByteArray& body, qsizetype chunk);

} // namespace tarnel::test
