#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace tarnel {

// A node of a parsed document, valid while its XmlDocument lives. Names given to it
// are UTF-8.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(_xmlNode* node) : node_(node) {}

    bool isNull() const { return node_ == nullptr; }
    bool isElement() const;
    // The DOM name: the qualified name of an element, the target of a processing
    // instruction, "#text", "#cdata-section" or "#comment" otherwise.
    QString nodeName() const;

    XmlNode firstChild() const;
    XmlNode nextSibling() const;

    // The first child whose qualified or local name is exactly the name. When this
    // node has a namespace URI, the child must carry the same URI (letter case
    // aside). Null when there is none.
    XmlNode childNamed(QByteArrayView name) const;

    // The text of the child element of that name: empty when there is no such child
    // or it is empty, the value of its single text or CDATA node otherwise. Throws
    // AppError for any other content, and when this node is not an element (it cannot
    // hold the field).
    QString childText(QByteArrayView name) const;

    // The value of this element's attribute of that name (without a namespace); empty
    // when it has none.
    QString attribute(QByteArrayView name) const;
    // All the text inside this node and its descendants, white space included.
    QString text() const;

private:
    _xmlNode* node_ = nullptr;
};

// An XML document parsed for reading. Feeds are outside input, so no external entity,
// external DTD or network access is ever used, and entity expansion stays bounded.
// Text nodes of white space only are dropped; comments, processing instructions and
// CDATA sections stay nodes.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Parses the bytes; the encoding comes from the byte-order mark or the declaration,
    // UTF-8 otherwise. A document that is not well-formed throws AppError with
    // reason, CR LF, "Zeile: " and the line number, CR LF, and the first 40
    // characters of the faulty source line.
    static XmlDocument Parse(const QByteArray& bytes);
    // Parses the file as it is read; an unreadable file throws the program's file-open
    // error.
    static XmlDocument Load(const QString& fileName);

    bool isNull() const { return doc_ == nullptr; }
    XmlNode documentElement() const;

private:
    // Feeds the document to libxml2 piece by piece, so that a large feed is never held
    // twice in memory.
    class Parser;

    struct Free {
        void operator()(_xmlDoc* doc) const;
    };
    std::unique_ptr<_xmlDoc, Free> doc_;
};

} // namespace tarnel
