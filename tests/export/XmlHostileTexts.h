#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>

#include <memory>
#include <string>

namespace tarnel::test {

// Texts that XML 1.0 cannot hold as they are, texts that look like a workbook's
// "_xHHHH_" escapes, and the characters that must stay as they are: what a file of
// this program has to carry through to its readers unchanged.
inline QStringList XmlHostileTexts()
{
    QStringList texts;
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            texts.append(QStringLiteral("vor") + QChar(c) + QStringLiteral("nach"));
    texts += QStringList {
        QStringLiteral("a\uFFFEb"),
        QStringLiteral("a\uFFFFb"),
        QStringLiteral("_x0041_"),
        QStringLiteral("_x005F_"),
        QStringLiteral("_x005F_x0041_"),
        QStringLiteral("a_x00e9_b"),
        QStringLiteral("_xZZZZ_"),
        QStringLiteral("_x41_"),
        QStringLiteral("_x0041"),
        QStringLiteral("_x0041_x0042_"),
        QStringLiteral("_x0041\x01"),
        QStringLiteral("_x0041\r"),
        QStringLiteral("_x0041\uFFFF"),
        QStringLiteral("hoch ") + QChar(0xD83D) + QStringLiteral(" allein"),
        QStringLiteral("tief ") + QChar(0xDE00) + QStringLiteral(" allein"),
        QStringLiteral("hoch am Ende ") + QChar(0xD83D),
        QString(QChar(0xDE00)) + QChar(0xD83D),
        QStringLiteral("Paar 😀 bleibt"),
        QStringLiteral("tab\tlf\ncr\rcrlf\r\nende"),
        QStringLiteral("<&>\"' ä € \u0085 \uFFFD"),
    };
    return texts;
}

// The libxml2 error when `bytes` is no well-formed XML document, else empty. Parsed
// strictly: no recovery, no network, no entities of a DTD.
inline std::string XmlParseError(const QByteArray& bytes)
{
    xmlResetLastError();
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
        xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "part.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (document)
        return {};
    const xmlError* error = xmlGetLastError();
    return error && error->message ? error->message : "not parsed";
}

} // namespace tarnel::test
