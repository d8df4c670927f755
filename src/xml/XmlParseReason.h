#pragma once

#include <QString>

struct _xmlError;

namespace tarnel {

// Whether libxml2's report makes the document not well formed. Warnings, breaches of
// the namespace rules (an undeclared prefix), and notes that libxml2 raises as errors
// while the document stays well formed (an entity that an unread DTD may declare), do
// not.
bool IsWellFormednessError(const _xmlError& error);

// The reason of a parse failure in German, for every error libxml2 raises while reading
// a document without loading a DTD; a general reason naming libxml2's error code for
// anything else.
QString XmlParseReason(const _xmlError& error);

// The reason when the input ends inside the document: before its document element
// began, or with elements still open.
QString XmlPrematureEndReason(bool insideDocumentElement);

// The reason when the parser has no converter for the document's encoding.
QString XmlUnsupportedEncodingReason(const QString& encoding);

// The reason when a byte cannot be decoded in the document's character encoding.
QString XmlUndecodableReason(const QString& encoding);

} // namespace tarnel
