/*
 * Undoes gzip or deflate on a body that arrives in pieces, within a limit on the unpacked size.
 * The constructor picks the mode from the header's value, take() runs each piece through zlib to
 * the receiver, and finish() must follow the last piece, since only it notices a stream cut short.
 * The first outcome other than Ok is kept and ends the work. DecodeContent goes through the same
 * steps for a body already in memory.
 */
#include "net/http/ContentCoding.h"

#include <QList>

#include <algorithm>
#include <array>
#include <new>
#include <zlib.h>

namespace tarnel::http {

namespace {

// A zlib stream begins with two bytes that say so: deflate (8) with a window of at most
// 32 KiB, the pair a multiple of 31. A raw deflate stream rarely looks like that.
bool StartsLikeZlib(QByteArrayView head)
{
    // Needs two bytes in head. For 0x78 0x9C the low half of the first is 8, the high half 7, and
    // 0x789C = 30876 = 31 * 996, so it counts as zlib.
    const auto first = static_cast<unsigned char>(head[0]);
    const auto second = static_cast<unsigned char>(head[1]);
    return (first & 0x0F) == Z_DEFLATED && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

// zlib counts its input in unsigned int.
constexpr qsizetype MaxSlice = 1 << 30;

} // namespace

// Lives on the heap because zlib's state points back to its z_stream: handing stream_ on moves the
// pointer, never the struct.
struct BodyDecoder::Stream {
    z_stream z {};
    ~Stream() { inflateEnd(&z); }
};

BodyDecoder::BodyDecoder(QByteArrayView contentEncoding, qint64 maxDecodedBytes)
    : maxBytes_(maxDecodedBytes)
{
    // A list of codings in the order they were applied; "identity" stands for none.
    QList<QByteArray> codings;
    // Empty parts and "identity" drop out, so "identity, gzip" is plain gzip, while "gzip, gzip"
    // stays two codings and is unsupported.
    for (const QByteArray& named : contentEncoding.toByteArray().split(',')) {
        const QByteArray coding = named.trimmed();
        if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
            codings.append(coding);
    }
    coding_ = codings.join(", ");
    if (codings.isEmpty())
        mode_ = Mode::Identity;
    else if (codings.size() > 1)
        mode_ = Mode::Unsupported;
    else if (coding_.compare("gzip", Qt::CaseInsensitive) == 0 || coding_.compare("x-gzip", Qt::CaseInsensitive) == 0)
        mode_ = Mode::Gzip;
    else if (coding_.compare("deflate", Qt::CaseInsensitive) == 0)
        mode_ = Mode::Deflate;
    else
        mode_ = Mode::Unsupported;
}

// Defined here because the unique_ptr needs the complete Stream to delete it.
BodyDecoder::~BodyDecoder() = default;

void BodyDecoder::startStream(int windowBits)
{
    auto stream = std::make_unique<Stream>();
    // Fails only for want of memory (inflateEnd then finds nothing to free).
    if (inflateInit2(&stream->z, windowBits) != Z_OK)
        throw std::bad_alloc();
    stream_ = std::move(stream);
}

BodyDecoder::Outcome BodyDecoder::take(QByteArrayView piece, const std::function<bool(QByteArrayView)>& receive)
{
    // An empty piece leaves received_ unset, so an empty body ends Ok even under an unsupported
    // coding.
    if (outcome_ != Outcome::Ok || piece.isEmpty())
        return outcome_;
    received_ = true;
    switch (mode_) {
    case Mode::Identity:
        // Counted before it is passed on: a piece that crosses the limit is not handed over at
        // all, one that just reaches it is.
        decoded_ += piece.size();
        if (decoded_ > maxBytes_)
            return outcome_ = Outcome::TooLarge;
        if (!receive(piece))
            return outcome_ = Outcome::Refused;
        return outcome_;
    case Mode::Unsupported:
        return outcome_ = Outcome::Unsupported;
    case Mode::Gzip:
        // Adding 16 makes zlib expect a gzip header and trailer.
        if (!stream_)
            startStream(16 + MAX_WBITS);
        return inflatePiece(piece, receive);
    case Mode::Deflate:
        if (!stream_) {
            // A first piece may be a single byte, too little to tell the two forms apart; it waits
            // here, and the answer is Ok with nothing passed on.
            head_.append(piece);
            if (head_.size() < 2)
                return outcome_;
            // A negative window size means a raw stream without header or checksum.
            startStream(StartsLikeZlib(head_) ? MAX_WBITS : -MAX_WBITS);
            // All bytes held back go in, the two looked at included, as zlib reads the header
            // itself.
            const QByteArray first = std::exchange(head_, {});
            return inflatePiece(first, receive);
        }
        return inflatePiece(piece, receive);
    }
    return outcome_;
}

BodyDecoder::Outcome BodyDecoder::inflatePiece(QByteArrayView piece, const std::function<bool(QByteArrayView)>& receive)
{
    // The window is reused each round, so the receiver must use or copy its bytes before it
    // returns.
    z_stream& z = stream_->z;
    std::array<char, 32 * 1024> window;
    while (!piece.isEmpty()) {
        const QByteArrayView slice = piece.first(std::min(piece.size(), MaxSlice));
        piece = piece.sliced(slice.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(slice.data()));
        z.avail_in = static_cast<uInt>(slice.size());
        for (;;) {
            // ended_ outlasts the call, so a gzip member that starts in a later piece is taken up
            // here as well.
            if (ended_ && z.avail_in > 0) {
                // More after the end of the stream: gzip allows members one after the
                // other, deflate nothing.
                if (mode_ != Mode::Gzip || inflateReset(&z) != Z_OK)
                    return outcome_ = Outcome::Broken;
                ended_ = false;
            }
            z.next_out = reinterpret_cast<Bytef*>(window.data());
            z.avail_out = static_cast<uInt>(window.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            const auto produced = static_cast<qsizetype>(window.size() - z.avail_out);
            if (produced > 0) {
                decoded_ += produced;
                // Checked after each window, so at most 32 KiB is unpacked beyond the limit, and
                // none of that window is passed on.
                if (decoded_ > maxBytes_)
                    return outcome_ = Outcome::TooLarge;
                if (!receive(QByteArrayView(window.data(), produced)))
                    return outcome_ = Outcome::Refused;
            }
            if (result == Z_STREAM_END) {
                ended_ = true;
                if (z.avail_in == 0)
                    break;
                // Input is left over: the check at the top of the loop decides whether it may
                // follow.
                continue;
            }
            // No progress was possible: all input taken, all output given.
            if (result == Z_BUF_ERROR && z.avail_in == 0)
                break;
            if (result != Z_OK)
                return outcome_ = Outcome::Broken;
            // A full window may mean zlib still holds output, so the loop goes round again even
            // without input; if nothing was left, that round ends with Z_BUF_ERROR above.
            if (z.avail_in == 0 && z.avail_out != 0)
                break;
        }
    }
    return outcome_;
}

BodyDecoder::Outcome BodyDecoder::finish()
{
    // Identity has no end mark that could be missing.
    if (outcome_ != Outcome::Ok || !received_ || mode_ == Mode::Identity)
        return outcome_;
    // Also a deflate body too short for its first two bytes never ended a stream.
    if (!ended_)
        return outcome_ = Outcome::Broken;
    return outcome_;
}

QByteArray ContentEncodingOf(const AnswerHead& head)
{
    // Two headers "deflate" and "gzip" become "deflate, gzip", which BodyDecoder treats as several
    // codings.
    return head.values("Content-Encoding").join(", ");
}

bool IsContentCoded(QByteArrayView contentEncoding)
{
    // Nothing is decoded, so the limit of 0 has no effect.
    return BodyDecoder(contentEncoding, 0).coded();
}

DecodedBody DecodeContent(const QByteArray& body, QByteArrayView contentEncoding, qint64 maxDecodedBytes)
{
    BodyDecoder decoder(contentEncoding, maxDecodedBytes);
    DecodedBody decoded { BodyDecoder::Outcome::Ok, {}, decoder.coding() };
    if (!decoder.coded()) {
        decoded.bytes = body;
        return decoded;
    }
    QByteArray bytes;
    decoded.outcome = decoder.take(body, [&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    if (decoded.outcome == BodyDecoder::Outcome::Ok)
        decoded.outcome = decoder.finish();
    // After a failure bytes stays empty: what was unpacked until then is dropped.
    if (decoded.outcome == BodyDecoder::Outcome::Ok)
        decoded.bytes = std::move(bytes);
    return decoded;
}

} // namespace tarnel::http
