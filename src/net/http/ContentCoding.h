#pragma once

#include "net/http/AnswerHead.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

namespace tarnel::http {

// Undoes the content coding an answer names in its Content-Encoding, piece by piece as
// the body arrives. The requests offer no coding, yet some servers compress anyway: gzip
// (also "x-gzip") and deflate (zlib-wrapped, or the raw stream some servers send) are
// undone with zlib; "identity", or no coding at all, passes the bytes on as they came.
// The decoded body has a limit of its own, so that a small answer cannot unpack into
// more memory or disk than an uncompressed one may take.
class BodyDecoder {
public:
    enum class Outcome {
        Ok,
        Unsupported, // a coding other than those (br, zstd, compress, or several at once)
        Broken, // the bytes are no stream of their coding, or the stream had not ended
        TooLarge, // the decoded body grew over the limit
        Refused, // the receiver took no more (its file could not be written)
    };

    // contentEncoding: the header's value as it came, empty without one.
    BodyDecoder(QByteArrayView contentEncoding, qint64 maxDecodedBytes);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // Something is to be undone, or cannot be: the body is not passed on as it came.
    bool coded() const { return mode_ != Mode::Identity; }
    // The coding as the answer names it, for the user ("br", "gzip").
    const QByteArray& coding() const { return coding_; }

    // Decodes the next piece of the body and hands what it yields to `receive`, which
    // returns false to refuse it. Once an outcome is not Ok it stays, and nothing more
    // is passed on.
    Outcome take(QByteArrayView piece, const std::function<bool(QByteArrayView)>& receive);
    // The body ended here: Broken when its coded stream had not. An empty body is
    // empty, whatever its coding.
    Outcome finish();

private:
    enum class Mode { Identity, Gzip, Deflate, Unsupported };
    struct Stream;

    Outcome inflatePiece(QByteArrayView piece, const std::function<bool(QByteArrayView)>& receive);
    // Throws std::bad_alloc when zlib has no memory for it.
    void startStream(int windowBits);

    Mode mode_ = Mode::Identity;
    QByteArray coding_;
    qint64 maxBytes_;
    qint64 decoded_ = 0;
    // The first bytes of a deflate body, until they tell a zlib header from a raw stream.
    QByteArray head_;
    std::unique_ptr<Stream> stream_;
    // The stream reached its end; a gzip member may follow.
    bool ended_ = false;
    // Some of the body came.
    bool received_ = false;
    Outcome outcome_ = Outcome::Ok;
};

// The codings of an answer: its Content-Encoding headers, several joined as one list.
QByteArray ContentEncodingOf(const AnswerHead& head);

// Whether a Content-Encoding value names a coding at all ("identity" names none).
bool IsContentCoded(QByteArrayView contentEncoding);

// A whole body decoded at once, as BodyDecoder does it piece by piece.
struct DecodedBody {
    BodyDecoder::Outcome outcome = BodyDecoder::Outcome::Ok;
    QByteArray bytes; // the decoded body, when the outcome is Ok
    QByteArray coding; // as the answer names it
};
DecodedBody DecodeContent(const QByteArray& body, QByteArrayView contentEncoding, qint64 maxDecodedBytes);

} // namespace tarnel::http
