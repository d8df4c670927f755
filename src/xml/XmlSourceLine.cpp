#include "xml/XmlSourceLine.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tarnel {

namespace {

// Walks decoded UTF-8 text, counting lines and keeping the start of the wanted line.
class LineFinder {
public:
    LineFinder(int line, int maxBytes) : wanted_(line), maxBytes_(maxBytes) {}

    // False once the wanted line's start is complete. The start of every line is kept
    // on the way, for a byte that cannot be decoded before the wanted line.
    bool take(const char* text, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            const char c = text[i];
            if (atStart_) {
                // The byte-order mark is no text of the first line.
                atStart_ = false;
                if (size - i >= 3 && std::memcmp(text + i, "\xEF\xBB\xBF", 3) == 0) {
                    i += 2;
                    continue;
                }
            }
            // CR LF is one line end: its LF, which may come in the next piece, is skipped.
            if (c == '\n' && afterCr_) {
                afterCr_ = false;
                continue;
            }
            afterCr_ = c == '\r';
            if (c == '\n' || c == '\r') {
                if (current_ == wanted_)
                    return false;
                ++current_;
                start_.clear();
                lineEnded_ = false;
            } else if (start_.size() >= maxBytes_) {
                lineEnded_ = true;
                if (current_ == wanted_)
                    return false;
            } else if (!lineEnded_) {
                start_.append(c);
            }
        }
        return true;
    }

    XmlSourcePlace result(bool undecodable) const { return {current_, QString::fromUtf8(start_), undecodable}; }

private:
    int wanted_;
    int maxBytes_;
    int current_ = 1;
    bool atStart_ = true;
    // The current line's start, and whether it is complete.
    QByteArray start_;
    bool lineEnded_ = false;
    bool afterCr_ = false; // the last byte was a CR, whose line has ended
};

// Counts the lone CRs of decoded text; a CR at its very end counts too.
class CarriageReturnCounter {
public:
    void take(const char* text, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            if (afterCr_ && text[i] != '\n')
                ++count_;
            afterCr_ = text[i] == '\r';
        }
    }

    int count() const { return count_ + (afterCr_ ? 1 : 0); }

private:
    int count_ = 0;
    bool afterCr_ = false; // the last byte was a CR
};

// Decodes the document's bytes with the encoding the parser used (empty for UTF-8) and
// hands the text to take piece by piece until it returns false. Returns whether the
// decoding stopped at a byte the encoding cannot decode.
template <typename Take>
bool DecodeXml(const XmlByteReader& read, const QByteArray& encoding, Take take);

struct HandlerClose {
    void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};
struct BufferFree {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

template <typename Take>
bool DecodeXml(const XmlByteReader& read, const QByteArray& encoding, Take take)
{
    std::unique_ptr<xmlCharEncodingHandler, HandlerClose> handler;
    if (!encoding.isEmpty())
        handler.reset(xmlFindCharEncodingHandler(encoding.constData()));
    std::unique_ptr<xmlBuffer, BufferFree> raw(xmlBufferCreate());
    std::unique_ptr<xmlBuffer, BufferFree> decoded(xmlBufferCreate());
    if (!raw || !decoded)
        return false;
    if (read(nullptr, 0) != 0)
        return false;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const qint64 got = read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got <= 0)
            return false;
        if (!handler) {
            if (!take(chunk.data(), got))
                return false;
            continue;
        }
        if (xmlBufferAdd(raw.get(), reinterpret_cast<const xmlChar*>(chunk.data()), static_cast<int>(got)) != 0)
            return false;
        // A sequence cut at the chunk's end stays in the raw buffer for the next round.
        for (;;) {
            const int before = xmlBufferLength(raw.get());
            const int converted = xmlCharEncInFunc(handler.get(), decoded.get(), raw.get());
            const auto* text = reinterpret_cast<const char*>(xmlBufferContent(decoded.get()));
            const bool wanted = take(text, xmlBufferLength(decoded.get()));
            xmlBufferEmpty(decoded.get());
            if (!wanted)
                return false;
            if (converted == -2)
                return true;
            if (converted < 0)
                return false;
            const int after = xmlBufferLength(raw.get());
            if (after == 0 || after == before)
                break;
        }
    }
}

} // namespace

XmlSourcePlace FindXmlSourceLine(const XmlByteReader& read, const QByteArray& encoding, int line, int maxBytes)
{
    LineFinder finder(line, maxBytes);
    const bool undecodable
        = DecodeXml(read, encoding, [&finder](const char* text, qsizetype size) { return finder.take(text, size); });
    return finder.result(undecodable);
}

int LoneCarriageReturnsBefore(const XmlByteReader& read, const QByteArray& encoding, qint64 offset)
{
    // Only the bytes before the offset are decoded.
    qint64 left = offset;
    const XmlByteReader before = [&](char* buffer, qint64 size) -> qint64 {
        if (size == 0) {
            left = offset;
            return read(buffer, 0);
        }
        const qint64 got = left > 0 ? read(buffer, std::min(size, left)) : 0;
        if (got > 0)
            left -= got;
        return got;
    };
    CarriageReturnCounter counter;
    DecodeXml(before, encoding, [&counter](const char* text, qsizetype size) {
        counter.take(text, size);
        return true;
    });
    return counter.count();
}

} // namespace tarnel
