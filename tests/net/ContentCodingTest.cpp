// Undoing the compression a server applies unasked: the codings it may name, bodies
// that come in any pieces, and every way a body fails to unpack.

#include "net/http/ContentCoding.h"

#include "support/Compressed.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnel::test {
namespace {

using Outcome = http::BodyDecoder::Outcome;

// A text long enough to span several of the decoder's windows once unpacked.
QByteArray Answer()
{
    QByteArray text;
    for (int i = 0; text.size() < 200'000; ++i)
        text += "kaffee maschine " + QByteArray::number(i) + "\r\n";
    return text;
}

struct Decoded {
    Outcome outcome;
    QByteArray bytes;
};

// The body fed to one decoder in pieces of `piece` bytes, then ended.
Decoded DecodeInPieces(const QByteArray& encoding, const QByteArray& body, qsizetype piece, qint64 max = 1 << 30)
{
    http::BodyDecoder decoder(encoding, max);
    Decoded out { Outcome::Ok, {} };
    for (qsizetype at = 0; at < body.size() && out.outcome == Outcome::Ok; at += piece) {
        out.outcome = decoder.take(
            QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)), [&out](QByteArrayView bytes) {
                out.bytes += bytes;
                return true;
            });
    }
    if (out.outcome == Outcome::Ok)
        out.outcome = decoder.finish();
    return out;
}

struct CodingCase {
    const char* name;
    QByteArray encoding;
    std::function<QByteArray(QByteArrayView)> compress;
};

class Codings : public testing::TestWithParam<CodingCase> { };

TEST_P(Codings, UnpackWholeAndInAnyPieces)
{
    const QByteArray text = Answer();
    const QByteArray body = GetParam().compress(text);
    const http::DecodedBody whole = http::DecodeContent(body, GetParam().encoding, 1 << 30);
    EXPECT_EQ(whole.outcome, Outcome::Ok);
    EXPECT_EQ(whole.bytes, text);
    // A piece may end anywhere, also inside the two bytes that tell zlib from raw deflate.
    for (const qsizetype piece : { 1, 2, 3, 1000, 16384 }) {
        const Decoded pieces = DecodeInPieces(GetParam().encoding, body, piece);
        EXPECT_EQ(pieces.outcome, Outcome::Ok) << piece;
        EXPECT_EQ(pieces.bytes, text) << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Named, Codings,
    testing::Values(CodingCase { "Gzip", "gzip", Gzip }, CodingCase { "XGzip", "x-gzip", Gzip },
        CodingCase { "GzipAnyCaseWithBlanks", " GZip ", Gzip },
        CodingCase { "DeflateInZlibsFrame", "deflate", ZlibDeflate },
        CodingCase { "DeflateRaw", "deflate", RawDeflate }, CodingCase { "IdentityBeside", "identity, gzip", Gzip },
        // gzip allows members one after the other.
        CodingCase { "TwoGzipMembers", "gzip",
            [](QByteArrayView text) -> QByteArray {
                const qsizetype half = text.size() / 2;
                return Gzip(text.first(half)) + Gzip(text.sliced(half));
            } },
        CodingCase { "Identity", "identity", [](QByteArrayView text) { return text.toByteArray(); } },
        CodingCase { "NoCoding", "", [](QByteArrayView text) { return text.toByteArray(); } }),
    [](const testing::TestParamInfo<CodingCase>& param) { return param.param.name; });

TEST(ContentCoding, IdentityOrNoneIsNoCoding)
{
    for (const char* encoding : { "", "identity", " IDENTITY ", "identity," })
        EXPECT_FALSE(http::IsContentCoded(encoding)) << encoding;
    for (const char* encoding : { "gzip", "deflate", "br", "identity, gzip" })
        EXPECT_TRUE(http::IsContentCoded(encoding)) << encoding;
}

struct FailCase {
    const char* name;
    QByteArray encoding;
    QByteArray body;
    Outcome outcome;
};

class Failures : public testing::TestWithParam<FailCase> { };

// Nothing of a body that fails is ever taken for text: DecodeContent gives no bytes,
// whichever pieces it came in.
TEST_P(Failures, GiveTheirOutcomeAndNoBytes)
{
    const FailCase& c = GetParam();
    const http::DecodedBody whole = http::DecodeContent(c.body, c.encoding, 1 << 30);
    EXPECT_EQ(whole.outcome, c.outcome);
    EXPECT_TRUE(whole.bytes.isEmpty());
    EXPECT_EQ(DecodeInPieces(c.encoding, c.body, 1).outcome, c.outcome);
}

QByteArray Corrupted(QByteArray bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

const QByteArray shortText = "kaffee maschine\r\nkaffee bohnen\r\n";

INSTANTIATE_TEST_SUITE_P(Bodies, Failures,
    testing::Values(FailCase { "Brotli", "br", Gzip(shortText), Outcome::Unsupported },
        FailCase { "Zstd", "zstd", "\x28\xb5\x2f\xfd", Outcome::Unsupported },
        FailCase { "Compress", "compress", "\x1f\x9d", Outcome::Unsupported },
        FailCase { "TwoCodings", "gzip, deflate", ZlibDeflate(Gzip(shortText)), Outcome::Unsupported },
        FailCase { "PlainTextCalledGzip", "gzip", shortText, Outcome::Broken },
        FailCase { "CutGzip", "gzip", Gzip(shortText).chopped(4), Outcome::Broken },
        // The checksum at the end of a gzip member does not fit its text.
        FailCase {
            "GzipWithWrongChecksum", "gzip", Corrupted(Gzip(shortText), Gzip(shortText).size() - 6), Outcome::Broken },
        FailCase { "GzipAndSomethingElse", "gzip", Gzip(shortText) + "noch was", Outcome::Broken },
        FailCase { "DeflateWithMoreAfterItsEnd", "deflate", ZlibDeflate(shortText) + "x", Outcome::Broken },
        FailCase { "DeflateOfOneByte", "deflate", "x", Outcome::Broken },
        FailCase { "CutRawDeflate", "deflate", RawDeflate(shortText).chopped(2), Outcome::Broken }),
    [](const testing::TestParamInfo<FailCase>& param) { return param.param.name; });

TEST(ContentCoding, AnEmptyBodyIsEmptyWhateverItsCoding)
{
    for (const char* encoding : { "gzip", "deflate", "br" }) {
        const http::DecodedBody decoded = http::DecodeContent({}, encoding, 100);
        EXPECT_EQ(decoded.outcome, Outcome::Ok) << encoding;
        EXPECT_TRUE(decoded.bytes.isEmpty()) << encoding;
    }
}

TEST(ContentCoding, TheUnpackedBodyHasTheLimitOfAnUnpackedOne)
{
    const QByteArray text = Answer();
    for (const auto& compress : { Gzip, ZlibDeflate, RawDeflate }) {
        const QByteArray body = compress(text);
        const QByteArray encoding = compress == Gzip ? "gzip" : "deflate";
        EXPECT_EQ(http::DecodeContent(body, encoding, text.size()).bytes, text);
        EXPECT_EQ(http::DecodeContent(body, encoding, text.size() - 1).outcome, Outcome::TooLarge);
    }
    // Plain bodies count the same.
    EXPECT_EQ(DecodeInPieces("identity", text, 1000, text.size() - 1).outcome, Outcome::TooLarge);
}

// A few kilobytes that unpack to a gigabyte are stopped at the limit, having handed on
// no more than the limit.
TEST(ContentCoding, ABombStopsAtTheLimit)
{
    const qint64 limit = 1 << 20;
    const QByteArray bomb = Gzip(QByteArray(64 << 20, '\0'));
    ASSERT_LT(bomb.size(), 100'000);
    http::BodyDecoder decoder("gzip", limit);
    qint64 handedOn = 0;
    EXPECT_EQ(decoder.take(bomb,
                  [&handedOn](QByteArrayView piece) {
                      handedOn += piece.size();
                      return true;
                  }),
        Outcome::TooLarge);
    EXPECT_LE(handedOn, limit);
    EXPECT_EQ(decoder.finish(), Outcome::TooLarge);
}

TEST(ContentCoding, ARefusingReceiverStopsTheBody)
{
    http::BodyDecoder decoder("gzip", 1 << 30);
    int calls = 0;
    const auto refuse = [&calls](QByteArrayView) {
        ++calls;
        return false;
    };
    EXPECT_EQ(decoder.take(Gzip(Answer()), refuse), Outcome::Refused);
    EXPECT_EQ(decoder.take(Gzip("mehr"), refuse), Outcome::Refused);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace tarnel::test
