/*
 * Turns a libxml2 error into the German sentence shown to the user. Codes that mean much the same
 * to a user share a sentence, and names are filled in where libxml2 supplies them. A code without
 * a case falls back to the library's own English message.
 */
#include "platform/xml/XmlParseReason.h"

#include <libxml/xmlerror.h>

namespace tarnel {

namespace {

// libxml2 leaves unused strings of an error null; they become empty text here.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}

} // namespace

// The result holds copies only, so it stays valid when libxml2 reuses the error after the
// callback.
QString XmlParseReason(const xmlError& error)
{
    switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("Das Dokument ist leer");
    case XML_ERR_DOCUMENT_START:
    case XML_ERR_LT_REQUIRED:
        return QStringLiteral("Das Dokument beginnt nicht mit einem XML-Element");
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT:
        return QStringLiteral("Nach dem Dokumentelement folgt weiterer Inhalt");
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("Das End-Tag \"%1\" passt nicht zum Start-Tag \"%2\" aus Zeile %3")
            .arg(text(error.str2), text(error.str1))
            .arg(error.int1);
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_NOT_WELL_BALANCED:
        return QStringLiteral("Ein Element ist nicht abgeschlossen");
    case XML_ERR_GT_REQUIRED:
        return QStringLiteral("Ein Tag ist nicht mit \">\" abgeschlossen");
    case XML_ERR_NAME_REQUIRED:
        return QStringLiteral("Ein Name wird erwartet");
    case XML_ERR_UNDECLARED_ENTITY:
        // str1 is the bare name: for "&foo;" it is "foo".
        return QStringLiteral("Die Entität \"%1\" ist nicht deklariert").arg(text(error.str1));
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return QStringLiteral("Ein Entitätsverweis ist nicht mit \";\" abgeschlossen");
    case XML_ERR_ENTITY_LOOP:
        // libxml2 can report this code for an entity that contains itself as well as for excessive
        // expansion, so the sentence names both.
        return QStringLiteral("Entitäten werden zirkulär oder übermäßig oft erweitert");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
        return QStringLiteral("Das Dokument enthält ein Zeichen, das in seiner Zeichencodierung ungültig ist");
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
        return QStringLiteral("Ein Zeichenverweis ist ungültig");
    case XML_ERR_UNSUPPORTED_ENCODING:
        return QStringLiteral("Die Zeichencodierung \"%1\" wird nicht unterstützt").arg(text(error.str1));
    case XML_ERR_LT_IN_ATTRIBUTE:
        return QStringLiteral("Ein Attributwert enthält \"<\"");
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
        // Covers an attribute such as b=1 without quotes as well as a bare b without a value.
        return QStringLiteral("Ein Attributwert fehlt oder ist nicht in Anführungszeichen eingeschlossen");
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return QStringLiteral("Ein Attribut ist mehrfach angegeben");
    case XML_ERR_COMMENT_NOT_FINISHED:
        return QStringLiteral("Ein Kommentar ist nicht abgeschlossen");
    case XML_ERR_CDATA_NOT_FINISHED:
        return QStringLiteral("Ein CDATA-Abschnitt ist nicht abgeschlossen");
    case XML_ERR_MISPLACED_CDATA_END:
        return QStringLiteral("\"]]>\" steht außerhalb eines CDATA-Abschnitts");
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
        // Not an error of well-formedness to libxml2, but the collector records it and XmlDocument
        // then rejects the document.
        return QStringLiteral("Das Namensraum-Präfix \"%1\" ist nicht deklariert").arg(text(error.str1));
    default:
        // libxml2 ends its messages with a line break, which would leave an empty line before
        // "Zeile:" in the full message.
        return text(error.message).trimmed();
    }
}

} // namespace tarnel
