/*
 * Sorts libxml2 error reports into those that spoil a document and those it survives, and words a
 * failure in German. The two steps are independent: IsWellFormednessError weighs level, domain and
 * then code, while XmlParseReason goes by the code alone and has texts even for reports that the
 * first one turns down. A caller that wants real failures only has to ask IsWellFormednessError
 * first. The smaller builders word a failure from a flag or an encoding name, without an error
 * report. No state is kept between calls, and each text is a bare reason without a line break or
 * the place of the fault.
 */
#include "xml/XmlParseReason.h"

#include <libxml/xmlerror.h>

namespace tarnel {

namespace {

QString text(const char* utf8)
{
    // The string fields of an xmlError may be null. Such a field becomes an empty string, so a
    // reason that quotes it shows an empty pair of quotes.
    return QString::fromUtf8(utf8 ? utf8 : "");
}

// libxml2's parser raises these at error level, yet they do not touch well-formedness:
// a DTD that is never read may declare the entity, for one.
bool isWarningInErrorsClothing(int code)
{
    // A code added here lets documents that raise it pass as well formed.
    // XML_WAR_UNDECLARED_ENTITY is listed, but its sibling XML_ERR_UNDECLARED_ENTITY must stay
    // out: libxml2 raises that one where the missing declaration does break well-formedness.
    switch (code) {
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_WAR_CATALOG_PI:
    case XML_WAR_UNKNOWN_VERSION:
    case XML_WAR_LANG_VALUE:
    case XML_WAR_SPACE_VALUE:
    case XML_WAR_ENTITY_REDEFINED:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsWellFormednessError(const xmlError& error)
{
    // The levels rise from none over warning and error to fatal, so this drops the first two. It
    // has to come before the domains: a mere warning from the I/O domain would otherwise count as
    // a failure below.
    if (error.level < XML_ERR_ERROR)
        return false;
    switch (error.domain) {
    case XML_FROM_PARSER:
        // Only this domain needs a look at the code, because the parser reports both real faults
        // and harmless notes at error level.
        return !isWarningInErrorsClothing(error.code);
    // The namespace rules come on top of XML's own: a prefix used without its
    // declaration (an <atom:link> in a feed without xmlns:atom, very common) or a
    // declaration they forbid leaves the document well formed. The element keeps its
    // prefixed name, without a namespace.
    case XML_FROM_NAMESPACE:
        return false;
    // Bytes that cannot be decoded: libxml2 stops reading there.
    case XML_FROM_I18N:
    // These say nothing about the markup, but the document could not be read in full, so they fail
    // it just as a syntax error does.
    case XML_FROM_IO:
    case XML_FROM_MEMORY:
        return true;
    default:
        // Validity and the like: no DTD is ever loaded or checked.
        return false;
    }
}

QString XmlPrematureEndReason(bool insideDocumentElement)
{
    return insideDocumentElement ? QStringLiteral("Das Dokument endet vorzeitig, ein Element ist nicht abgeschlossen")
                                 : QStringLiteral("Das Dokument endet vor seinem Dokumentelement");
}

QString XmlUnsupportedEncodingReason(const QString& encoding)
{
    // The name is joined in as it stands, quotes included: "X-FOO" gives: Die Zeichencodierung
    // "X-FOO" wird nicht unterstützt. XmlParseReason uses this builder too, so both ways to the
    // failure read alike.
    return QStringLiteral("Die Zeichencodierung \"") + encoding + QStringLiteral("\" wird nicht unterstützt");
}

QString XmlUndecodableReason(const QString& encoding)
{
    // An empty name would leave empty quotes, so a caller that keeps UTF-8 as an empty encoding
    // name has to pass a readable one.
    return QStringLiteral("Das Dokument enthält ein Byte, das in seiner Zeichencodierung \"") + encoding
        + QStringLiteral("\" ungültig ist");
}

QString XmlParseReason(const xmlError& error)
{
    // Level and domain are not looked at. Codes that share a text are grouped, and a code may
    // stand in one group only, since a duplicate case label does not compile.
    switch (error.code) {
    case XML_ERR_NO_MEMORY:
        return QStringLiteral("Zu wenig Arbeitsspeicher, um das Dokument zu lesen");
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
            .arg(text(error.str2), text(error.str1), QString::number(error.int1));
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_NOT_WELL_BALANCED:
        return QStringLiteral("Ein Element ist nicht abgeschlossen");
    case XML_ERR_GT_REQUIRED:
        return QStringLiteral("Ein Tag ist nicht mit \">\" abgeschlossen");
    case XML_ERR_NAME_REQUIRED:
        return QStringLiteral("Ein Name wird erwartet");
    case XML_ERR_NAME_TOO_LONG:
        return QStringLiteral("Ein Name ist zu lang");
    case XML_ERR_SPACE_REQUIRED:
        return QStringLiteral("Ein Leerraum wird erwartet");
    case XML_ERR_EQUAL_REQUIRED:
        return QStringLiteral("Ein \"=\" wird erwartet");
    case XML_ERR_VALUE_REQUIRED:
        return QStringLiteral("Ein Wert wird erwartet");
    // The fatal and the harmless form share a text, as both carry the entity's name in str1. Only
    // IsWellFormednessError tells them apart.
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return QStringLiteral("Die Entität \"%1\" ist nicht deklariert").arg(text(error.str1));
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_PEREF_SEMICOL_MISSING:
        return QStringLiteral("Ein Entitätsverweis ist nicht mit \";\" abgeschlossen");
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_PEREF_NO_NAME:
        return QStringLiteral("Einem \"&\" folgt kein Entitätsname");
    case XML_ERR_ENTITYREF_AT_EOF:
    case XML_ERR_PEREF_AT_EOF:
    case XML_ERR_CHARREF_AT_EOF:
        return QStringLiteral("Das Dokument endet in einem Verweis");
    case XML_ERR_ENTITYREF_IN_PROLOG:
    case XML_ERR_ENTITYREF_IN_EPILOG:
    case XML_ERR_CHARREF_IN_PROLOG:
    case XML_ERR_CHARREF_IN_EPILOG:
    case XML_ERR_PEREF_IN_PROLOG:
    case XML_ERR_PEREF_IN_EPILOG:
        return QStringLiteral("Ein Verweis steht außerhalb des Dokumentelements");
    case XML_ERR_ENTITYREF_IN_DTD:
    case XML_ERR_CHARREF_IN_DTD:
    case XML_ERR_PEREF_IN_INT_SUBSET:
    case XML_ERR_ENTITY_PE_INTERNAL:
        return QStringLiteral("Ein Verweis steht an einer unzulässigen Stelle der DTD");
    case XML_ERR_UNPARSED_ENTITY:
        return QStringLiteral("Auf die nicht analysierte Entität \"%1\" wird im Text verwiesen").arg(text(error.str1));
    case XML_ERR_ENTITY_IS_EXTERNAL:
        return QStringLiteral("Ein Attributwert verweist auf die externe Entität \"%1\"").arg(text(error.str1));
    case XML_ERR_ENTITY_IS_PARAMETER:
        return QStringLiteral("Im Dokument wird auf die Parameter-Entität \"%1\" verwiesen").arg(text(error.str1));
    case XML_ERR_ENTITY_NOT_STARTED:
    case XML_ERR_ENTITY_NOT_FINISHED:
    case XML_ERR_ENTITY_PROCESSING:
        return QStringLiteral("Eine Entitätsdeklaration ist fehlerhaft");
    // The code alone does not tell a cycle, such as a standing for &b; and b for &a;, from too
    // much expansion, so the text names both.
    case XML_ERR_ENTITY_LOOP:
        return QStringLiteral("Entitäten werden zirkulär oder übermäßig oft erweitert");
    case XML_ERR_ENTITY_BOUNDARY:
    case XML_ERR_ENTITY_CHAR_ERROR:
        return QStringLiteral("Der Ersetzungstext einer Entität ist fehlerhaft");
    case XML_ERR_INVALID_CHAR:
        // libxml2 gives one code for both; only its message tells them apart.
        if (text(error.message).startsWith(QLatin1StringView("Input is not proper UTF-8")))
            return QStringLiteral("Das Dokument enthält Bytes, die kein gültiges UTF-8 sind");
        // Also reached when the message is null or worded otherwise, since the test above depends
        // on libxml2's exact English wording.
        return QStringLiteral("Das Dokument enthält ein Zeichen, das in XML nicht erlaubt ist");
    case XML_ERR_INVALID_ENCODING:
        return QStringLiteral("Das Dokument enthält ein Zeichen, das in seiner Zeichencodierung ungültig ist");
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
        return QStringLiteral("Ein Zeichenverweis ist ungültig");
    // Here the declared name is readable but has no converter, so it is quoted. The next group is
    // for a name that is malformed or missing, where there is nothing useful to quote.
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
        return XmlUnsupportedEncodingReason(text(error.str1));
    case XML_ERR_ENCODING_NAME:
    case XML_ERR_MISSING_ENCODING:
        return QStringLiteral("Die Zeichencodierung in der XML-Deklaration ist fehlerhaft");
    case XML_ERR_LT_IN_ATTRIBUTE:
        return QStringLiteral("Ein Attributwert enthält \"<\"");
    // Covers <a b>, which has no value, as well as <a b=c>, whose value has no quotes.
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
        return QStringLiteral("Ein Attributwert fehlt oder ist nicht in Anführungszeichen eingeschlossen");
    // The namespace code stands for p:x and q:x with both prefixes bound to one URI: the names
    // differ as written, so XML's own rule is kept.
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
        return QStringLiteral("Ein Attribut ist mehrfach angegeben");
    case XML_ERR_LITERAL_NOT_STARTED:
    case XML_ERR_LITERAL_NOT_FINISHED:
        return QStringLiteral("Eine Zeichenkette ist nicht in Anführungszeichen eingeschlossen");
    case XML_ERR_COMMENT_NOT_FINISHED:
        return QStringLiteral("Ein Kommentar ist nicht abgeschlossen");
    case XML_ERR_HYPHEN_IN_COMMENT:
        return QStringLiteral("Ein Kommentar enthält \"--\"");
    case XML_ERR_PI_NOT_STARTED:
    case XML_ERR_PI_NOT_FINISHED:
        return QStringLiteral("Eine Verarbeitungsanweisung ist fehlerhaft");
    // A blank line before <?xml ...?> is enough: the declaration is then read as a processing
    // instruction with the reserved target xml.
    case XML_ERR_RESERVED_XML_NAME:
        return QStringLiteral("Die XML-Deklaration steht nicht am Anfang des Dokuments");
    case XML_ERR_XMLDECL_NOT_STARTED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_VERSION_MISSING:
    case XML_ERR_STANDALONE_VALUE:
        return QStringLiteral("Die XML-Deklaration ist fehlerhaft");
    case XML_ERR_UNKNOWN_VERSION:
    case XML_ERR_VERSION_MISMATCH:
        return QStringLiteral("Die XML-Version des Dokuments wird nicht unterstützt");
    case XML_ERR_CDATA_NOT_FINISHED:
        return QStringLiteral("Ein CDATA-Abschnitt ist nicht abgeschlossen");
    case XML_ERR_MISPLACED_CDATA_END:
        return QStringLiteral("\"]]>\" steht außerhalb eines CDATA-Abschnitts");
    // An internal subset is part of the document itself and is still parsed when no external DTD
    // is loaded, so its syntax errors can occur.
    case XML_ERR_DOCTYPE_NOT_FINISHED:
    case XML_ERR_EXT_SUBSET_NOT_FINISHED:
    case XML_ERR_NOTATION_NOT_STARTED:
    case XML_ERR_NOTATION_NOT_FINISHED:
    case XML_ERR_NOTATION_PROCESSING:
    case XML_ERR_ATTLIST_NOT_STARTED:
    case XML_ERR_ATTLIST_NOT_FINISHED:
    case XML_ERR_MIXED_NOT_STARTED:
    case XML_ERR_MIXED_NOT_FINISHED:
    case XML_ERR_ELEMCONTENT_NOT_STARTED:
    case XML_ERR_ELEMCONTENT_NOT_FINISHED:
    case XML_ERR_CONDSEC_NOT_STARTED:
    case XML_ERR_CONDSEC_NOT_FINISHED:
    case XML_ERR_CONDSEC_INVALID:
    case XML_ERR_CONDSEC_INVALID_KEYWORD:
    case XML_ERR_SEPARATOR_REQUIRED:
    case XML_ERR_NMTOKEN_REQUIRED:
    case XML_ERR_PCDATA_REQUIRED:
    case XML_ERR_URI_REQUIRED:
    case XML_ERR_PUBID_REQUIRED:
    case XML_ERR_INVALID_URI:
    case XML_ERR_URI_FRAGMENT:
    case XML_ERR_EXT_ENTITY_STANDALONE:
    case XML_ERR_NOT_STANDALONE:
    case XML_ERR_NO_DTD:
        return QStringLiteral("Die Dokumenttyp-Deklaration (DTD) ist fehlerhaft");
    // Reports in the namespace domain do not fail a document in IsWellFormednessError. The texts
    // from here to the URI ones serve a caller that words such a report anyway.
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
        return QStringLiteral("Das Namensraum-Präfix \"%1\" ist nicht deklariert").arg(text(error.str1));
    case XML_NS_ERR_QNAME:
    case XML_NS_ERR_COLON:
        return QStringLiteral("Ein Name enthält einen Doppelpunkt an unzulässiger Stelle");
    case XML_NS_ERR_XML_NAMESPACE:
    case XML_NS_ERR_EMPTY:
    case XML_ERR_NS_DECL_ERROR:
        return QStringLiteral("Eine Namensraum-Deklaration ist unzulässig");
    case XML_WAR_NS_URI:
    case XML_WAR_NS_URI_RELATIVE:
        return QStringLiteral("Ein Namensraum-Name ist kein gültiger URI");
    case XML_I18N_CONV_FAILED:
    case XML_IO_ENCODER:
        return QStringLiteral("Das Dokument enthält ein Byte, das in seiner Zeichencodierung ungültig ist");
    // Unlike the unsupported encoding above, this text does not quote a name, and str1 is not
    // read.
    case XML_I18N_NO_HANDLER:
    case XML_I18N_NO_NAME:
        return QStringLiteral("Die Zeichencodierung des Dokuments wird nicht unterstützt");
    // Goes with xmlStopParser: the program ended the parse, so the text blames no fault in the
    // document.
    case XML_ERR_USER_STOP:
        return QStringLiteral("Das Lesen des Dokuments wurde abgebrochen");
    // libxml2 raises it for markup in an element's content that it cannot read at all,
    // such as a declaration.
    case XML_ERR_INTERNAL_ERROR:
        return QStringLiteral("Ein Element enthält unzulässiges Markup");
    default:
        // Keeps the reason from ever being empty, also for codes that a newer libxml2 may add. An
        // unlisted code 500 ends the text with "(libxml2-Fehler 500)", which leaves a number to
        // look up.
        return QStringLiteral("Das Dokument ist kein wohlgeformtes XML (libxml2-Fehler ") + QString::number(error.code)
            + u')';
    }
}

} // namespace tarnel
