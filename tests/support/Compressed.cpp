/*
 * Compresses test bodies with zlib in one step and wraps bodies into complete HTTP answers as raw
 * bytes. The three compressors differ only in the window bits they hand to a shared routine, which
 * choose the frame around the deflate data. The answer builders share the start of the header and
 * then add either a length or chunked framing; they take the body as it is and do not check it
 * against the coding named.
 */
#include "support/Compressed.h"

#include <stdexcept>
#include <zlib.h>

namespace tarnel::test {

namespace {

QByteArray Deflated(QByteArrayView bytes, int windowBits)
{
    z_stream z {};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the worst-case size for these settings, so one deflate call with Z_FINISH
    // has room for everything and must end in Z_STREAM_END.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(bytes.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

QByteArray Head(const QByteArray& contentEncoding, const QByteArray& contentType)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n";
    // A null coding leaves the header out, while an empty one that is not null still writes it,
    // without a value.
    if (!contentEncoding.isNull())
        head += "Content-Encoding: " + contentEncoding + "\r\n";
    return head;
}

} // namespace

QByteArray Gzip(QByteArrayView bytes)
{
    // Adding 16 to the window bits makes zlib write a gzip header and trailer.
    return Deflated(bytes, 16 + MAX_WBITS);
}

QByteArray ZlibDeflate(QByteArrayView bytes)
{
    return Deflated(bytes, MAX_WBITS);
}

QByteArray RawDeflate(QByteArrayView bytes)
{
    // Negative window bits leave out both the header and the checksum.
    return Deflated(bytes, -MAX_WBITS);
}

QByteArray CodedAnswer(const QByteArray& contentEncoding, const QByteArray& body, const QByteArray& contentType)
{
    return Head(contentEncoding, contentType) + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
        + body;
}

QByteArray ChunkedCodedAnswer(const QByteArray& contentEncoding, const QByteArray& body, qsizetype chunk)
{
    QByteArray answer = Head(contentEncoding, "text/plain; charset=utf-8") + "Transfer-Encoding: chunked\r\n\r\n";
    // Ten bytes with a chunk of 4 go out as 4, 4 and 2; sizes are hexadecimal, so 16 bytes are
    // announced as 10. The chunk must be above 0, or the position never advances.
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        const QByteArray piece = body.mid(at, chunk);
        answer += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return answer + "0\r\n\r\n";
}

} // namespace tarnel::test
