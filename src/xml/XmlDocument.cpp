#include "xml/XmlDocument.h"

#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "xml/XmlParseReason.h"
#include "xml/XmlSourceLine.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarnel {

namespace {

// No external entity or DTD is ever read: whatever names one resolves to nothing.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

void installEntityLoader()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlSetExternalEntityLoader(refuseExternalEntity); });
}

struct ParseFailure {
    QString reason;
    int line = 0; // as libxml2 counts: line feeds only
    // libxml2's error code.
    int code = 0;
    // The bytes could not be decoded: the line is that of the undecodable byte.
    bool undecodable = false;
    // How many of the document's bytes the parser had read, for the CRs that its line
    // count misses; -1 when unknown.
    qint64 offset = -1;
};

// Collects the first error of one parse that makes the document not well formed. It
// runs inside libxml2, so it only copies.
struct ErrorCollector {
    xmlParserCtxtPtr outer = nullptr;
    std::optional<ParseFailure> first;
    // The encoding the parser decodes with, remembered while libxml2 still holds it:
    // after a decoding failure libxml2 drops its converter.
    QByteArray encoding;
    // Set while the document is decoded again for the message; errors then are known.
    bool quiet = false;

    void rememberEncoding()
    {
        const xmlParserInput* document = outer != nullptr && outer->inputNr > 0 ? outer->inputTab[0] : nullptr;
        if (document == nullptr || document->buf == nullptr || document->buf->encoder == nullptr
            || document->buf->encoder->name == nullptr)
            return;
        const char* name = document->buf->encoder->name;
        if (encoding != name)
            encoding = name;
    }
};

// The collector of the parse running on this thread. Entities are parsed by nested
// parser contexts, which report through the same handler.
thread_local ErrorCollector* activeCollector = nullptr;

xmlError emptyDocument();

// The reason when the input ends in the given state of the parser.
QString prematureEndReason(xmlParserInputState state)
{
    xmlError unfinished{};
    switch (state) {
    // Nothing but blanks so far.
    case XML_PARSER_START:
        return XmlParseReason(emptyDocument());
    case XML_PARSER_MISC:
    case XML_PARSER_PROLOG:
        return XmlPrematureEndReason(false);
    case XML_PARSER_CDATA_SECTION:
        unfinished.code = XML_ERR_CDATA_NOT_FINISHED;
        break;
    case XML_PARSER_COMMENT:
        unfinished.code = XML_ERR_COMMENT_NOT_FINISHED;
        break;
    case XML_PARSER_PI:
        unfinished.code = XML_ERR_PI_NOT_FINISHED;
        break;
    case XML_PARSER_DTD:
        unfinished.code = XML_ERR_DOCTYPE_NOT_FINISHED;
        break;
    case XML_PARSER_START_TAG:
        unfinished.code = XML_ERR_GT_REQUIRED;
        break;
    default:
        return XmlPrematureEndReason(true);
    }
    return XmlParseReason(unfinished);
}

void collect(ErrorCollector* collector, const xmlError* error)
{
    if (collector == nullptr || collector->quiet || error == nullptr)
        return;
    try {
        collector->rememberEncoding();
        if (collector->first || !IsWellFormednessError(*error))
            return;
        const xmlParserCtxtPtr outer = collector->outer;
        if (outer == nullptr)
            return;
        ParseFailure failure;
        failure.code = error->code;
        // An error inside an entity's replacement text comes from a nested input or
        // parser; the user needs the place in the document itself.
        const xmlParserInput* document = outer->inputNr > 0 ? outer->inputTab[0] : nullptr;
        failure.line = document != nullptr ? document->line : error->line;
        if (error->domain == XML_FROM_I18N || error->domain == XML_FROM_IO) {
            // Raised by the converter, outside the parser: no line of its own (and its
            // buffers are half updated, so libxml2 cannot tell its place either).
            failure.undecodable = true;
        } else {
            // libxml2 knows where in the bytes it stands, also behind a decoder; inside an
            // entity only where in the entity.
            if (outer->inputNr == 1)
                failure.offset = xmlByteConsumed(outer);
            // libxml2 names the end of the input inside the document as extra content.
            if (error->code == XML_ERR_DOCUMENT_END && outer->instate != XML_PARSER_EPILOG)
                failure.reason = prematureEndReason(outer->instate);
        }
        if (failure.reason.isEmpty())
            failure.reason = XmlParseReason(*error);
        collector->first = std::move(failure);
    } catch (...) {
        // Out of memory while copying: the parse still fails with a bare reason below.
    }
}

// Errors of the parser, and those raised without its context: the character
// converter's.
void collectError(void*, xmlErrorPtr error)
{
    collect(activeCollector, error);
}

// libxml2 also prints some failures as plain text; the failure is reported above.
void ignoreGenericError(void*, const char*, ...) {}

QString failureMessage(const QString& reason, int line, const QString& sourceLine)
{
    QString source = sourceLine.left(40);
    if (!source.isEmpty() && source.back().isHighSurrogate())
        source.chop(1);
    // Put together piece by piece: reason and source line are the document's text and
    // may hold anything that looks like a placeholder.
    return reason + QStringLiteral("\r\nZeile: ") + QString::number(line) + QStringLiteral("\r\n") + source;
}

bool isBlank(const xmlChar* text)
{
    if (text == nullptr)
        return true;
    for (; *text != 0; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    return true;
}

// Text of white space only is no node of the document: indentation never counts as a
// child. libxml2 leaves out most of it while parsing (XML_PARSE_NOBLANKS); the rest is
// stepped over here.
bool isBlankText(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE && isBlank(node->content);
}

xmlNodePtr skipBlankText(xmlNodePtr node)
{
    while (node != nullptr && isBlankText(node))
        node = node->next;
    return node;
}

bool nameIs(const xmlChar* actual, QByteArrayView name)
{
    if (actual == nullptr)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(actual);
    return QByteArrayView(bytes) == name;
}

bool qualifiedNameIs(const xmlNode* node, QByteArrayView name)
{
    if (node->ns == nullptr || node->ns->prefix == nullptr)
        return false;
    const QByteArrayView prefix(reinterpret_cast<const char*>(node->ns->prefix));
    const QByteArrayView local(reinterpret_cast<const char*>(node->name));
    return name.size() == prefix.size() + 1 + local.size() && name.startsWith(prefix) && name[prefix.size()] == ':'
        && name.endsWith(local);
}

bool sameNamespaceUri(const xmlChar* a, const xmlChar* b)
{
    if (xmlStrEqual(a, b))
        return true;
    return QString::fromUtf8(reinterpret_cast<const char*>(a))
               .compare(QString::fromUtf8(reinterpret_cast<const char*>(b)), Qt::CaseInsensitive)
        == 0;
}

bool matches(const xmlNode* child, QByteArrayView name, const xmlChar* parentUri)
{
    if (child->type == XML_ELEMENT_NODE) {
        if (!nameIs(child->name, name) && !qualifiedNameIs(child, name))
            return false;
    } else if (child->type != XML_PI_NODE || !nameIs(child->name, name)) {
        return false;
    }
    if (parentUri == nullptr)
        return true;
    const xmlChar* childUri = child->type == XML_ELEMENT_NODE && child->ns != nullptr ? child->ns->href : nullptr;
    return childUri != nullptr && sameNamespaceUri(parentUri, childUri);
}

QString nodeKindName(const xmlNode* node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
        return QStringLiteral("Text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("CDATA-Abschnitt");
    case XML_COMMENT_NODE:
        return QStringLiteral("Kommentar");
    case XML_PI_NODE:
        return QStringLiteral("Verarbeitungsanweisung");
    default:
        return QStringLiteral("Knoten");
    }
}

} // namespace

bool XmlNode::isElement() const
{
    return node_ != nullptr && node_->type == XML_ELEMENT_NODE;
}

QString XmlNode::nodeName() const
{
    if (node_ == nullptr)
        return {};
    switch (node_->type) {
    case XML_ELEMENT_NODE: {
        const QString local = QString::fromUtf8(reinterpret_cast<const char*>(node_->name));
        if (node_->ns != nullptr && node_->ns->prefix != nullptr)
            return QString::fromUtf8(reinterpret_cast<const char*>(node_->ns->prefix)) + u':' + local;
        return local;
    }
    case XML_PI_NODE:
        return QString::fromUtf8(reinterpret_cast<const char*>(node_->name));
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    default:
        return QStringLiteral("#node");
    }
}

XmlNode XmlNode::firstChild() const
{
    return XmlNode(node_ != nullptr ? skipBlankText(node_->children) : nullptr);
}

XmlNode XmlNode::nextSibling() const
{
    return XmlNode(node_ != nullptr ? skipBlankText(node_->next) : nullptr);
}

XmlNode XmlNode::childNamed(QByteArrayView name) const
{
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        return {};
    const xmlChar* parentUri = node_->ns != nullptr && node_->ns->href != nullptr && node_->ns->href[0] != 0
        ? node_->ns->href
        : nullptr;
    for (xmlNodePtr child = node_->children; child != nullptr; child = child->next)
        if (matches(child, name, parentUri))
            return XmlNode(child);
    return {};
}

QString XmlNode::childText(QByteArrayView name) const
{
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        throw AppError(QStringLiteral("Ein Knoten vom Typ \"%1\" kann kein Element \"%2\" enthalten")
                           .arg(node_ != nullptr ? nodeKindName(node_) : QStringLiteral("leer"), QString::fromUtf8(name)));
    const XmlNode field = childNamed(name);
    const xmlNode* only = field.isNull() ? nullptr : skipBlankText(field.node_->children);
    if (only == nullptr)
        return {};
    if (skipBlankText(only->next) != nullptr || (only->type != XML_TEXT_NODE && only->type != XML_CDATA_SECTION_NODE))
        throw AppError(QStringLiteral("Element \"%1\" enthält keinen einzelnen Textknoten").arg(field.nodeName()));
    return QString::fromUtf8(reinterpret_cast<const char*>(only->content));
}

QString XmlNode::attribute(QByteArrayView name) const
{
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        return {};
    const QByteArray zeroEnded = name.toByteArray();
    xmlChar* value = xmlGetNoNsProp(node_, reinterpret_cast<const xmlChar*>(zeroEnded.constData()));
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return result;
}

QString XmlNode::text() const
{
    if (node_ == nullptr)
        return {};
    xmlChar* content = xmlNodeGetContent(node_);
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return result;
}

void XmlDocument::Free::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

namespace {

xmlError emptyDocument()
{
    xmlError error{};
    error.code = XML_ERR_DOCUMENT_EMPTY;
    return error;
}

xmlError documentStartError()
{
    xmlError error{};
    error.code = XML_ERR_DOCUMENT_START;
    return error;
}

// A CDATA section is a node of its own, also right after another section; libxml2's
// tree builder would append it to the one before, and two sections in a field would
// read as one text.
struct CdataSections {
    const xmlParserCtxt* ctxt = nullptr;
    // The section the last piece went to, and where that piece ended in the input.
    const xmlNode* node = nullptr;
    unsigned long end = 0;
};

void cdataBlock(void* context, const xmlChar* value, int len)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    auto* sections = static_cast<CdataSections*>(ctxt->_private);
    if (sections == nullptr) {
        xmlSAX2CDataBlock(ctxt, value, len);
        return;
    }
    xmlNodePtr parent = ctxt->node;
    const xmlParserInput* input = ctxt->input;
    // libxml2 hands a long section over in pieces; a piece continues the section when it
    // begins in the input right where the piece before ended.
    const bool inInput = input != nullptr && input->base != nullptr && value >= input->base && value <= input->end;
    const unsigned long start = inInput ? input->consumed + static_cast<unsigned long>(value - input->base) : 0;
    const bool continues = inInput && sections->ctxt == ctxt && parent != nullptr && sections->node != nullptr
        && parent->last == sections->node && start == sections->end;
    if (continues || parent == nullptr || parent->last == nullptr || parent->last->type != XML_CDATA_SECTION_NODE) {
        xmlSAX2CDataBlock(ctxt, value, len);
    } else {
        xmlNodePtr node = xmlNewCDataBlock(ctxt->myDoc, value, len);
        if (node == nullptr) {
            xmlStopParser(ctxt);
            return;
        }
        xmlAddChild(parent, node);
        // The tree builder appends the section's next piece behind this length.
        ctxt->nodelen = len;
        ctxt->nodemem = len + 1;
    }
    sections->ctxt = ctxt;
    sections->node = parent != nullptr ? parent->last : nullptr;
    sections->end = start + static_cast<unsigned long>(len);
}

// libxml2 takes a UTF-32 document for UTF-16 when it starts with a byte-order mark, and
// has no working converter for it without one: such a document is decoded by name.
// Returns the encoding and the length of the mark, or no encoding.
std::pair<const char*, int> utf32Encoding(const QByteArray& start)
{
    if (start.size() < 4)
        return {nullptr, 0};
    const auto* b = reinterpret_cast<const unsigned char*>(start.constData());
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF)
        return {"UTF-32BE", 4};
    if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00)
        return {"UTF-32LE", 4};
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0x00 && b[3] != 0x00)
        return {"UTF-32BE", 0};
    if (b[0] != 0x00 && b[1] == 0x00 && b[2] == 0x00 && b[3] == 0x00)
        return {"UTF-32LE", 0};
    return {nullptr, 0};
}

// Routes libxml2's reports of this thread to the collector while a parse runs, also
// those raised outside the parser, and restores the handlers before.
class ErrorRouting {
public:
    explicit ErrorRouting(ErrorCollector& collector)
        : structured_(xmlStructuredError)
        , structuredContext_(xmlStructuredErrorContext)
        , generic_(xmlGenericError)
        , genericContext_(xmlGenericErrorContext)
    {
        activeCollector = &collector;
        xmlSetStructuredErrorFunc(nullptr, collectError);
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    }
    ~ErrorRouting()
    {
        xmlSetGenericErrorFunc(genericContext_, generic_);
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
        activeCollector = nullptr;
    }
    ErrorRouting(const ErrorRouting&) = delete;
    ErrorRouting& operator=(const ErrorRouting&) = delete;

private:
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
    xmlGenericErrorFunc generic_;
    void* genericContext_;
};

} // namespace

class XmlDocument::Parser {
public:
    Parser() { installEntityLoader(); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void feed(const char* data, qsizetype size)
    {
        while (size > 0 && !failed_) {
            if (!ctxt_) {
                // libxml2 detects the encoding from the first four bytes.
                const qsizetype take = std::min<qsizetype>(4 - start_.size(), size);
                start_.append(data, take);
                data += take;
                size -= take;
                if (start_.size() == 4)
                    begin();
                continue;
            }
            const int piece = static_cast<int>(std::min<qsizetype>(size, 1 << 20));
            parseChunk(data, piece, false);
            data += piece;
            size -= piece;
        }
    }

    // readAgain reads the document once more, for the faulty line.
    XmlDocument finish(const XmlByteReader& readAgain)
    {
        // libxml2's push parser takes no input at all for trailing content.
        if (start_.isEmpty())
            throw AppError(failureMessage(XmlParseReason(emptyDocument()), 1, {}));
        if (!ctxt_)
            begin();
        if (!failed_)
            parseChunk(nullptr, 0, true);
        XmlDocument document;
        document.doc_.reset(std::exchange(ctxt_->myDoc, nullptr));
        if (!document.doc_ || failed_) {
            document.doc_.reset();
            throw AppError(describeFailure(readAgain));
        }
        return document;
    }

private:
    void begin()
    {
        const auto [utf32, markSize] = utf32Encoding(start_);
        int options = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOWARNING;
        if (utf32 != nullptr) {
            ctxt_.reset(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr));
            if (!ctxt_)
                throw std::bad_alloc();
            xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(utf32);
            if (handler == nullptr || xmlSwitchToEncoding(ctxt_.get(), handler) != 0) {
                collector_.first = ParseFailure { XmlUnsupportedEncodingReason(QString::fromLatin1(utf32)), 1, false };
                failed_ = true;
            }
            // The declaration's "UTF-32" names no byte order; the bytes have told it.
            options |= XML_PARSE_IGNORE_ENC;
        } else {
            ctxt_.reset(xmlCreatePushParserCtxt(
                nullptr, nullptr, start_.constData(), static_cast<int>(start_.size()), nullptr));
            if (!ctxt_)
                throw std::bad_alloc();
        }
        // Entities are replaced by their text so that a field reads as one text node.
        // The loader above keeps external ones out; without XML_PARSE_HUGE libxml2 stops
        // runaway expansion.
        xmlCtxtUseOptions(ctxt_.get(), options);
        ctxt_->sax->serror = collectError;
        ctxt_->sax->cdataBlock = cdataBlock;
        ctxt_->_private = &sections_;
        collector_.outer = ctxt_.get();
        if (utf32 != nullptr && !failed_)
            parseChunk(start_.constData() + markSize, static_cast<int>(start_.size()) - markSize, false);
    }

    void parseChunk(const char* data, int size, bool terminate)
    {
        ErrorRouting routing(collector_);
        xmlParseChunk(ctxt_.get(), data, size, terminate ? 1 : 0);
        collector_.rememberEncoding();
        // After a fatal error the rest of the input is not looked at. libxml2 stops
        // without a word to the parser's error handler when it cannot decode a byte.
        failed_ = collector_.first.has_value() || ctxt_->wellFormed == 0 || ctxt_->disableSAX != 0;
    }

    QString describeFailure(const XmlByteReader& readAgain)
    {
        const xmlParserInput* document = ctxt_->inputNr > 0 ? ctxt_->inputTab[0] : nullptr;
        ParseFailure failure = collector_.first.value_or(ParseFailure { {}, document != nullptr ? document->line : 0 });
        if (failure.reason.isEmpty())
            failure.reason = QStringLiteral("Das Dokument ist kein wohlgeformtes XML");
        ErrorRouting routing(collector_);
        collector_.quiet = true;
        if (failure.undecodable) {
            // libxml2 gives no place for a byte it cannot decode: the bytes are decoded
            // again up to it.
            const XmlSourcePlace place = FindXmlSourceLine(readAgain, collector_.encoding, INT_MAX, sourceLineBytes);
            if (!collector_.encoding.isEmpty())
                failure.reason = XmlUndecodableReason(QString::fromLatin1(collector_.encoding));
            if (place.undecodable)
                return failureMessage(failure.reason, place.line, place.text);
            return failureMessage(failure.reason, failure.line, {});
        }
        // Lines that end in a lone CR are lines to the user too.
        if (failure.offset >= 0)
            failure.line += LoneCarriageReturnsBefore(readAgain, collector_.encoding, failure.offset);
        // The parser has long dropped the start of a long line; the bytes still hold it.
        const XmlSourcePlace place = FindXmlSourceLine(readAgain, collector_.encoding, failure.line, sourceLineBytes);
        const QString text = place.line == failure.line ? place.text : QString();
        // libxml2 takes anything that does not begin with "<" for an empty document.
        if (failure.code == XML_ERR_DOCUMENT_EMPTY && !text.trimmed().isEmpty())
            failure.reason = XmlParseReason(documentStartError());
        return failureMessage(failure.reason, failure.line, text);
    }

    // Enough UTF-8 for the 40 characters the message shows of the faulty line.
    static constexpr int sourceLineBytes = 4 * 40;

    struct CtxtFree {
        void operator()(xmlParserCtxtPtr ctxt) const
        {
            xmlFreeDoc(ctxt->myDoc);
            xmlFreeParserCtxt(ctxt);
        }
    };
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt_;
    QByteArray start_;
    ErrorCollector collector_;
    CdataSections sections_;
    bool failed_ = false;
};

XmlDocument XmlDocument::Parse(const QByteArray& bytes)
{
    Parser parser;
    parser.feed(bytes.constData(), bytes.size());
    qsizetype offset = 0;
    return parser.finish([&](char* buffer, qint64 size) -> qint64 {
        if (size == 0) {
            offset = 0;
            return 0;
        }
        const qint64 take = std::min<qint64>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.constData() + offset, static_cast<size_t>(take));
        offset += take;
        return take;
    });
}

XmlDocument XmlDocument::Load(const QString& fileName)
{
    const auto openError = [&](int error) {
        return AppError(
            QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(FullPath(fileName), OsReasonText(error)));
    };
    struct Descriptor {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } file { ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC) };
    if (file.fd < 0)
        throw openError(errno);
    const auto readSome = [&](char* buffer, qint64 size) -> qint64 {
        for (;;) {
            const ssize_t got = ::read(file.fd, buffer, static_cast<size_t>(size));
            if (got < 0 && errno == EINTR)
                continue;
            return got;
        }
    };
    Parser parser;
    std::vector<char> chunk(256 * 1024);
    for (;;) {
        const qint64 got = readSome(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got < 0)
            throw openError(errno);
        if (got == 0)
            break;
        parser.feed(chunk.data(), got);
    }
    return parser.finish([&](char* buffer, qint64 size) -> qint64 {
        if (size == 0)
            return ::lseek(file.fd, 0, SEEK_SET) == 0 ? 0 : -1;
        return readSome(buffer, size);
    });
}

XmlNode XmlDocument::documentElement() const
{
    return XmlNode(doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr);
}

} // namespace tarnel
