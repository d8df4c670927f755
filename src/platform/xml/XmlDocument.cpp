/*
 * Parses XML with libxml2's push parser and gives read access to the resulting tree. Parse() and
 * Load() both feed a Parser and then call finish(), which hands over the tree or throws AppError
 * with the reason, the line number and the start of the source line. Errors reach the Parser
 * through a pointer kept per thread. An XmlNode points into the tree, so the XmlDocument must
 * outlive it.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "platform/xml/XmlParseReason.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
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

// libxml2 keeps one loader for the whole process, so this one also applies to other uses of the
// library in the program. It must be in place before parsing starts.
void installEntityLoader()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlSetExternalEntityLoader(refuseExternalEntity); });
}

struct ParseFailure {
    QString reason;
    int line = 0;
    QString sourceLine;
};

// Collects the first error of one parse. It runs inside libxml2, so it only copies.
struct ErrorCollector {
    // The context that reads the document itself, not a nested one for an entity; begin() sets it.
    xmlParserCtxtPtr outer = nullptr;
    // Only the first error is kept, as later ones are often mere consequences of it.
    std::optional<ParseFailure> first;
};

// The collector of the parse running on this thread.
thread_local ErrorCollector* activeCollector = nullptr;

// Cuts out the line around the parser's current position. The search stops at the ends of the
// input buffer, so with a document fed in pieces the result can be just the part of the line held
// there.
QString sourceLineAt(const xmlParserInput* input)
{
    if (input == nullptr || input->base == nullptr || input->cur == nullptr)
        return {};
    const xmlChar* start = input->cur;
    while (start > input->base && start[-1] != '\n' && start[-1] != '\r')
        --start;
    const xmlChar* end = input->cur;
    const xmlChar* limit = input->end != nullptr ? input->end : input->cur;
    while (end < limit && *end != '\n' && *end != '\r')
        ++end;
    return QString::fromUtf8(reinterpret_cast<const char*>(start), end - start);
}

void collectError(void*, xmlErrorPtr error)
{
    ErrorCollector* collector = activeCollector;
    // Warnings are passed over, and so is each error after the first.
    if (collector == nullptr || collector->first || error == nullptr || error->level < XML_ERR_ERROR)
        return;
    // libxml2 is C code, so no exception may leave this callback.
    try {
        ParseFailure failure;
        failure.reason = XmlParseReason(*error);
        // An error inside an entity's replacement text comes from a nested input or
        // parser; the user needs the place in the document itself.
        const xmlParserCtxtPtr outer = collector->outer;
        // The lowest entry of the input stack is the document; entities being expanded lie above
        // it.
        const xmlParserInput* document = outer->inputNr > 0 ? outer->inputTab[0] : nullptr;
        failure.line = document != nullptr ? document->line : error->line;
        failure.sourceLine = sourceLineAt(document);
        collector->first = std::move(failure);
    } catch (...) {
        // Out of memory while copying: the parse still fails with a bare reason below.
    }
}

QString failureMessage(const ParseFailure& failure)
{
    // Long lines, such as a whole document without line breaks, are cut to 40 UTF-16 units.
    QString source = failure.sourceLine.left(40);
    // If the cut falls inside a surrogate pair, its lone first half goes too, leaving 39 units.
    if (!source.isEmpty() && source.back().isHighSurrogate())
        source.chop(1);
    return QStringLiteral("%1\r\nZeile: %2\r\n%3").arg(failure.reason).arg(failure.line).arg(source);
}

// Just the four white space characters of XML count; a non-breaking space is content. A null text
// is blank.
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

// Compares without building a string: prefix "x" and local name "item" match "x:item", 1 + 1 + 4
// characters. The size test comes first and so keeps the access at the colon's position in range.
bool qualifiedNameIs(const xmlNode* node, QByteArrayView name)
{
    if (node->ns == nullptr || node->ns->prefix == nullptr)
        return false;
    const QByteArrayView prefix(reinterpret_cast<const char*>(node->ns->prefix));
    const QByteArrayView local(reinterpret_cast<const char*>(node->name));
    return name.size() == prefix.size() + 1 + local.size() && name.startsWith(prefix) && name[prefix.size()] == ':'
        && name.endsWith(local);
}

// The exact comparison settles the usual case cheaply. After it, URIs that differ only in case
// still count as the same.
bool sameNamespaceUri(const xmlChar* a, const xmlChar* b)
{
    if (xmlStrEqual(a, b))
        return true;
    return QString::fromUtf8(reinterpret_cast<const char*>(a))
               .compare(QString::fromUtf8(reinterpret_cast<const char*>(b)), Qt::CaseInsensitive)
        == 0;
}

// An element matches by its local name or by its name with prefix, a processing instruction by its
// target. With a parentUri the child must also be in that namespace, which rules out processing
// instructions and elements without one.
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

// Gives the prefix as the document writes it; nodes without a name of their own get the DOM's
// names such as "#text". A null node gives an empty string.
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

// An element that holds only indentation has no first child. White space in a CDATA section is not
// skipped, since isBlankText() looks at text nodes only.
XmlNode XmlNode::firstChild() const
{
    return XmlNode(node_ != nullptr ? skipBlankText(node_->children) : nullptr);
}

XmlNode XmlNode::nextSibling() const
{
    return XmlNode(node_ != nullptr ? skipBlankText(node_->next) : nullptr);
}

// Returns the first match in document order, or a null node. Only direct children are searched.
XmlNode XmlNode::childNamed(QByteArrayView name) const
{
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        return {};
    // A parent without a namespace, or with an empty one, sets no condition: the name alone then
    // decides.
    const xmlChar* parentUri = node_->ns != nullptr && node_->ns->href != nullptr && node_->ns->href[0] != 0
        ? node_->ns->href
        : nullptr;
    for (xmlNodePtr child = node_->children; child != nullptr; child = child->next)
        if (matches(child, name, parentUri))
            return XmlNode(child);
    return {};
}

// Returns the text of a field written as a child element. A missing field and an empty one both
// give an empty string, so callers cannot tell them apart here; childNamed() can.
QString XmlNode::childText(QByteArrayView name) const
{
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        throw AppError(QStringLiteral("Ein Knoten vom Typ \"%1\" kann kein Element \"%2\" enthalten")
                           .arg(node_ != nullptr ? nodeKindName(node_) : QStringLiteral("leer"), QString::fromUtf8(name)));
    const XmlNode field = childNamed(name);
    const xmlNode* only = field.isNull() ? nullptr : skipBlankText(field.node_->children);
    if (only == nullptr)
        return {};
    // The content must be one text or CDATA node. Text, a comment and more text are three nodes
    // and throw, as does text followed by a CDATA section, which the parser keeps as a node of its
    // own.
    if (skipBlankText(only->next) != nullptr || (only->type != XML_TEXT_NODE && only->type != XML_CDATA_SECTION_NODE))
        throw AppError(QStringLiteral("Element \"%1\" enthält keinen einzelnen Textknoten").arg(field.nodeName()));
    return QString::fromUtf8(reinterpret_cast<const char*>(only->content));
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

// Carries only the code, so that empty input gets its wording from XmlParseReason() like other
// errors.
xmlError emptyDocument()
{
    xmlError error{};
    error.code = XML_ERR_DOCUMENT_EMPTY;
    return error;
}

} // namespace

// One parse: construct, feed() as often as needed, then finish() once. Two must not be alive on
// the same thread, because they share activeCollector: the second would take over the first one's
// errors and clear the pointer when it ends.
class XmlDocument::Parser {
public:
    Parser()
    {
        installEntityLoader();
        activeCollector = &collector_;
    }
    // The collector dies with the parser, so the pointer must not stay behind.
    ~Parser() { activeCollector = nullptr; }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Accepts pieces of any size. With 2 bytes and then 10, the first call only stores its 2; the
    // second adds 2 more, creates the context and passes the remaining 8 to libxml2.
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
            // libxml2 takes the size as an int. Pieces of at most 1 MiB fit, and the loop can stop
            // soon after an error.
            const int piece = static_cast<int>(std::min<qsizetype>(size, 1 << 20));
            // After a fatal error the rest of the input is not looked at.
            xmlParseChunk(ctxt_.get(), data, piece, 0);
            failed_ = collector_.first.has_value() || ctxt_->wellFormed == 0;
            data += piece;
            size -= piece;
        }
    }

    XmlDocument finish()
    {
        // libxml2's push parser takes no input at all for trailing content.
        if (start_.isEmpty())
            throw AppError(failureMessage({XmlParseReason(emptyDocument()), 1, {}}));
        // An input of one to three bytes has not created the context yet.
        if (!ctxt_)
            begin();
        // The last argument announces the end of the input; only then can libxml2 report elements
        // left open.
        if (!failed_)
            xmlParseChunk(ctxt_.get(), nullptr, 0, 1);
        XmlDocument document;
        // Takes the tree out of the context. The null left there keeps CtxtFree from freeing it a
        // second time.
        document.doc_.reset(std::exchange(ctxt_->myDoc, nullptr));
        // A namespace error, such as an undeclared prefix, leaves wellFormed set, so it is asked
        // for separately.
        const bool wellFormed = ctxt_->wellFormed != 0 && ctxt_->nsWellFormed != 0 && !collector_.first;
        if (!document.doc_ || !wellFormed) {
            document.doc_.reset();
            ParseFailure failure = collector_.first.value_or(ParseFailure{});
            // Nothing was collected, for instance because memory ran out while copying; the line
            // number is then 0.
            if (failure.reason.isEmpty())
                failure.reason = QStringLiteral("Das Dokument ist kein wohlgeformtes XML");
            throw AppError(failureMessage(failure));
        }
        return document;
    }

private:
    void begin()
    {
        ctxt_.reset(xmlCreatePushParserCtxt(nullptr, nullptr, start_.constData(), static_cast<int>(start_.size()), nullptr));
        if (!ctxt_)
            throw std::bad_alloc();
        // Entities are replaced by their text so that a field reads as one text node.
        // The loader above keeps external ones out; without XML_PARSE_HUGE libxml2 stops
        // runaway expansion.
        xmlCtxtUseOptions(ctxt_.get(), XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOWARNING);
        // Both the handler and the collector's context are set before the first xmlParseChunk(),
        // since collectError() uses the context without a null test.
        ctxt_->sax->serror = collectError;
        collector_.outer = ctxt_.get();
    }

    struct CtxtFree {
        void operator()(xmlParserCtxtPtr ctxt) const
        {
            // xmlFreeParserCtxt() does not free the tree. This frees the partial one when an
            // exception ends the parse early; after finish() it is null.
            xmlFreeDoc(ctxt->myDoc);
            xmlFreeParserCtxt(ctxt);
        }
    };
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt_;
    // The first bytes, at most four, gathered until the context can be created.
    QByteArray start_;
    ErrorCollector collector_;
    bool failed_ = false;
};

XmlDocument XmlDocument::Parse(const QByteArray& bytes)
{
    Parser parser;
    parser.feed(bytes.constData(), bytes.size());
    return parser.finish();
}

XmlDocument XmlDocument::Load(const QString& fileName)
{
    // Read errors use this text too: a directory can be opened for reading, but its first read()
    // fails.
    const auto openError = [&](int error) {
        return AppError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(FullPath(fileName), OsReasonText(error)));
    };
    // Closes the file on every way out, also when parsing throws.
    struct Descriptor {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } file{::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        throw openError(errno);
    Parser parser;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
        // A signal interrupted the call before it read anything, so it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw openError(errno);
        if (got == 0)
            break;
        parser.feed(buffer.data(), got);
    }
    return parser.finish();
}

// An XmlDocument without a tree, such as one moved from, gives a null node.
XmlNode XmlDocument::documentElement() const
{
    return XmlNode(doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr);
}

} // namespace tarnel
