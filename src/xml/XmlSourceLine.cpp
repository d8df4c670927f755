#include "xml/XmlSourceLine.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>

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
            if (c == '\n') {
                if (current_ == wanted_)
                    return false;
                ++current_;
                start_.clear();
                lineEnded_ = false;
            } else if (c == '\r' || start_.size() >= maxBytes_) {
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
};

struct HandlerClose {
    void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};
struct BufferFree {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

} // namespace

XmlSourcePlace FindXmlSourceLine(const XmlByteReader& read, const QByteArray& encoding, int line, int maxBytes)
{
    LineFinder finder(line, maxBytes);
    std::unique_ptr<xmlCharEncodingHandler, HandlerClose> handler;
    if (!encoding.isEmpty())
        handler.reset(xmlFindCharEncodingHandler(encoding.constData()));
    std::unique_ptr<xmlBuffer, BufferFree> raw(xmlBufferCreate());
    std::unique_ptr<xmlBuffer, BufferFree> decoded(xmlBufferCreate());
    if (!raw || !decoded)
        return finder.result(false);
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const qint64 got = read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got <= 0)
            return finder.result(false);
        if (!handler) {
            if (!finder.take(chunk.data(), got))
                return finder.result(false);
            continue;
        }
        if (xmlBufferAdd(raw.get(), reinterpret_cast<const xmlChar*>(chunk.data()), static_cast<int>(got)) != 0)
            return finder.result(false);
        // A sequence cut at the chunk's end stays in the raw buffer for the next round.
        for (;;) {
            const int before = xmlBufferLength(raw.get());
            const int converted = xmlCharEncInFunc(handler.get(), decoded.get(), raw.get());
            const auto* text = reinterpret_cast<const char*>(xmlBufferContent(decoded.get()));
            const bool wanted = finder.take(text, xmlBufferLength(decoded.get()));
            xmlBufferEmpty(decoded.get());
            if (!wanted)
                return finder.result(false);
            if (converted == -2)
                return finder.result(true);
            if (converted < 0)
                return finder.result(false);
            const int after = xmlBufferLength(raw.get());
            if (after == 0 || after == before)
                break;
        }
    }
}

} // namespace tarnel
