// Parse failures of the XML document: which reports fail a document, the German
// reasons, the line and excerpt of a message, and CDATA sections as nodes of their own.

#include "platform/AppError.h"
#include "support/TestFolder.h"
#include "xml/XmlDocument.h"
#include "xml/XmlParseReason.h"

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>

#include <functional>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The message of the failure, or a test failure when the document parses.
QString ParseMessage(const std::function<XmlDocument()>& parse)
{
    try {
        parse();
    } catch (const AppError& error) {
        return error.message();
    }
    ADD_FAILURE() << "no error";
    return {};
}

QString ParseMessage(const QByteArray& document)
{
    return ParseMessage([&] { return XmlDocument::Parse(document); });
}

struct ReasonCase {
    const char* document;
    QString reason;
    int line;
};

class ReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReasonTest, NamesTheFaultInGermanAtItsLine)
{
    const ReasonCase& c = GetParam();
    const QStringList parts = ParseMessage(QByteArray(c.document)).split(u"\r\n"_s);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], c.reason);
    EXPECT_EQ(parts[1], u"Zeile: "_s + QString::number(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ReasonTest,
    ::testing::Values(
        // The input ends inside the document: not "extra content".
        ReasonCase{"<rss><channel>\n<item><title>a\n",
                   u"Das Dokument endet vorzeitig, ein Element ist nicht abgeschlossen"_s, 3},
        ReasonCase{"<rss><channel><item><title", u"Ein Tag ist nicht mit \">\" abgeschlossen"_s, 1},
        ReasonCase{"<rss\n", u"Ein Tag ist nicht mit \">\" abgeschlossen"_s, 2},
        ReasonCase{"<rss><item>\n  <!ENTITY b \"x\">\n</item></rss>", u"Ein Element enthält unzulässiges Markup"_s, 2},
        ReasonCase{"<rss><!-- offen", u"Ein Kommentar ist nicht abgeschlossen"_s, 1},
        ReasonCase{"<rss><![CDATA[offen</rss>", u"Ein CDATA-Abschnitt ist nicht abgeschlossen"_s, 1},
        ReasonCase{"<!DOCTYPE rss [\n<!ENTITY a \"x\">\n<rss/>", u"Die Dokumenttyp-Deklaration (DTD) ist fehlerhaft"_s, 1},
        ReasonCase{"<?xml version=\"1.0\"?>\n<!-- nur ein Kommentar -->\n",
                   u"Das Dokument endet vor seinem Dokumentelement"_s, 3},
        ReasonCase{"<rss/>\n<rss/>\n", u"Nach dem Dokumentelement folgt weiterer Inhalt"_s, 2},
        // libxml2 calls anything that does not begin with "<" an empty document.
        ReasonCase{"hallo", u"Das Dokument beginnt nicht mit einem XML-Element"_s, 1},
        ReasonCase{" \n\n", u"Das Dokument endet vor seinem Dokumentelement"_s, 3},
        // Formerly in libxml2's English.
        ReasonCase{"<rss><title>a&nbsp;b</title></rss>", u"Die Entität \"nbsp\" ist nicht deklariert"_s, 1},
        ReasonCase{"\n<?xml version=\"1.0\"?><rss/>", u"Die XML-Deklaration steht nicht am Anfang des Dokuments"_s, 2},
        ReasonCase{"<rss>\n<!-- a -- b -->\n</rss>", u"Ein Kommentar enthält \"--\""_s, 2},
        ReasonCase{"<rss>&#0;</rss>", u"Das Dokument enthält ein Zeichen, das in XML nicht erlaubt ist"_s, 1},
        ReasonCase{"<rss>\n\x01</rss>", u"Das Dokument enthält ein Zeichen, das in XML nicht erlaubt ist"_s, 2},
        ReasonCase{"<rss>&#xZZ;</rss>", u"Ein Zeichenverweis ist ungültig"_s, 1},
        ReasonCase{"<?xml version=\"1.0\" encoding=\"x-unbekannt\"?><rss/>",
                   u"Die Zeichencodierung \"x-unbekannt\" wird nicht unterstützt"_s, 1},
        ReasonCase{"<rss a=\"1\" a=\"2\"/>", u"Ein Attribut ist mehrfach angegeben"_s, 1},
        ReasonCase{"<rss a=1/>", u"Ein Attributwert fehlt oder ist nicht in Anführungszeichen eingeschlossen"_s, 1},
        ReasonCase{"<rss>a & b</rss>", u"Ein Name wird erwartet"_s, 1},
        ReasonCase{"<rss>a ]]> b</rss>", u"\"]]>\" steht außerhalb eines CDATA-Abschnitts"_s, 1},
        ReasonCase{"<rss><item></rss>", u"Das End-Tag \"rss\" passt nicht zum Start-Tag \"item\" aus Zeile 1"_s, 1},
        // The namespace rules do not hide a fault of XML itself.
        ReasonCase{"<rss><atom:link/><item></rss>", u"Das End-Tag \"rss\" passt nicht zum Start-Tag \"item\" aus Zeile 1"_s,
                   1},
        ReasonCase{"<rss>\n<atom:link href=\"x\"/>\n<b&>\n</rss>", u"Ein Name wird erwartet"_s, 3}));

TEST(XmlFault, NoCodeOfTheParserFallsBackToLibxml2sWording)
{
    QStringList english;
    const auto check = [&](int code) {
        xmlError error{};
        error.code = code;
        error.message = const_cast<char*>("libxml2 wording\n");
        const QString reason = XmlParseReason(error);
        if (reason.isEmpty() || reason.contains(u"libxml2 wording"_s))
            english << QString::number(code);
    };
    for (int code = XML_ERR_INTERNAL_ERROR; code <= XML_ERR_USER_STOP; ++code)
        check(code);
    for (int code = XML_NS_ERR_XML_NAMESPACE; code <= XML_NS_ERR_COLON; ++code)
        check(code);
    check(XML_I18N_CONV_FAILED);
    EXPECT_EQ(english, QStringList());

    xmlError unknown{};
    unknown.code = 4321;
    EXPECT_EQ(XmlParseReason(unknown), u"Das Dokument ist kein wohlgeformtes XML (libxml2-Fehler 4321)"_s);
}

// Reports that leave the document well formed do not fail it.
class WellFormedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WellFormedTest, Parses)
{
    EXPECT_FALSE(XmlDocument::Parse(QByteArray(GetParam())).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, WellFormedTest,
    ::testing::Values(
        "<rss xmlns:itunes=\" http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel/></rss>",
        "<rss xmlns=\"kein uri mit leerraum\"><channel/></rss>",
        "<rss xmlns:a=\"relativ\"><a:channel/></rss>",
        "<?xml version=\"1.5\"?><rss/>",
        // The external DTD is never read, so it may declare the entity.
        "<!DOCTYPE rss SYSTEM \"http://example.invalid/rss.dtd\">\n<rss><title>a&nbsp;b</title></rss>",
        "<!DOCTYPE rss [<!ENTITY a \"1\"><!ENTITY a \"2\">]><rss>&a;</rss>",
        // Breaches of the namespace rules alone: the XML is well formed.
        "<rss><a:b/></rss>", "<rss><channel><atom:link href=\"x\" atom:rel=\"self\"/></channel></rss>",
        "<rss xmlns:a=\"\"/>", "<rss xmlns:xml=\"http://example.invalid/\"/>",
        "<rss xmlns:a=\"u\" xmlns:b=\"u\" a:x=\"1\" b:x=\"2\"/>", "<rss><a:b:c/></rss>", "<rss><a:/></rss>"));

// An element with an undeclared prefix keeps its prefixed name and is found by it; its
// siblings are read as ever.
TEST(XmlFault, UndeclaredPrefixKeepsTheNameAsWritten)
{
    const XmlDocument parsed = XmlDocument::Parse(
        "<rss><channel><atom:link href=\"https://example.invalid/feed\"/><item><title>a</title></item></channel></rss>");
    const XmlNode channel = parsed.documentElement().firstChild();
    const XmlNode link = channel.firstChild();
    EXPECT_EQ(link.nodeName(), u"atom:link"_s);
    EXPECT_EQ(link.attribute("href"), u"https://example.invalid/feed"_s);
    EXPECT_EQ(channel.childNamed("atom:link").attribute("href"), u"https://example.invalid/feed"_s);
    EXPECT_EQ(channel.childNamed("item").childText("title"), u"a"_s);
}

TEST(XmlFault, TextOfTheDocumentIsNeverReadAsAPlaceholder)
{
    // libxml2 reports the namespace name first; the tag mismatch is the fault.
    EXPECT_EQ(ParseMessage("<rss xmlns:a=\"%1\"><x>%2 %1</y></rss>"),
              u"Das End-Tag \"y\" passt nicht zum Start-Tag \"x\" aus Zeile 1\r\nZeile: 1\r\n"
              "<rss xmlns:a=\"%1\"><x>%2 %1</y></rss>"_s);
    EXPECT_EQ(ParseMessage("<rss>\n<a%1>\n</rss>").section(u"\r\n"_s, 1), u"Zeile: 2\r\n<a%1>"_s);
}

// A line much longer than libxml2 keeps, in windows-1252, faulty at its end.
QByteArray LongFaultyLine(qsizetype length)
{
    QByteArray line = "<item><title>\x80uro-Preis ";
    while (line.size() < length)
        line += "<x>ein Satz, der sich immer wieder holt</x>";
    return line + "</titel>";
}

TEST(XmlFault, ExcerptIsTheStartOfALongLine)
{
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<rss>\n" + LongFaultyLine(3'000'000)
        + "\n</rss>\n";
    const QString expected = u"\r\nZeile: 3\r\n<item><title>€uro-Preis <x>ein Satz, der"_s;
    const QString parsed = ParseMessage(document);
    EXPECT_TRUE(parsed.endsWith(expected)) << parsed.right(80).toStdString();

    // From a file: read in pieces, and once more for the excerpt.
    TestFolder folder;
    folder.write(u"feed.xml"_s, document);
    const QString loaded = ParseMessage([&] { return XmlDocument::Load(folder.file(u"feed.xml"_s)); });
    EXPECT_TRUE(loaded.endsWith(expected)) << loaded.right(80).toStdString();
}

TEST(XmlFault, UndecodableByteOnALongLineIsFoundThere)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<rss>\n<item>\n" + LongFaultyLine(600'000);
    document.insert(document.size() - 200, '\x81');
    EXPECT_EQ(ParseMessage(document),
              u"Das Dokument enthält ein Byte, das in seiner Zeichencodierung \"windows-1252\" ungültig ist\r\n"
              "Zeile: 4\r\n<item><title>€uro-Preis <x>ein Satz, der"_s);
}

struct LineEndCase {
    const char* name;
    QByteArray document;
    QString place; // the message's "Zeile:" line and the excerpt after it
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

// Every way of ending a line counts, as an editor shows the file; parsed from memory and
// loaded from a file alike.
TEST_P(LineEndTest, NamesTheLineTheUserSees)
{
    const LineEndCase& c = GetParam();
    EXPECT_EQ(ParseMessage(c.document).section(u"\r\n"_s, 1), c.place);
    TestFolder folder;
    folder.write(u"feed.xml"_s, c.document);
    EXPECT_EQ(ParseMessage([&] { return XmlDocument::Load(folder.file(u"feed.xml"_s)); }).section(u"\r\n"_s, 1),
              c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, LineEndTest,
    ::testing::Values(LineEndCase{"lf", "<rss>\n<a>\n<b&>\n</rss>", u"Zeile: 3\r\n<b&>"_s},
                      LineEndCase{"crlf", "<rss>\r\n<a>\r\n<b&>\r\n</rss>", u"Zeile: 3\r\n<b&>"_s},
                      LineEndCase{"cr", "<rss>\r<a>\r<b&>\r</rss>", u"Zeile: 3\r\n<b&>"_s},
                      LineEndCase{"mixed", "<rss>\r<a>\n\r\n<c/>\r<b&>\n</rss>", u"Zeile: 5\r\n<b&>"_s},
                      LineEndCase{"crInsideText", "<rss><t>a\rb\rc</t>\r<b&></rss>", u"Zeile: 4\r\n<b&></rss>"_s},
                      LineEndCase{"windows1252",
                                  "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r<rss>\r<t>\x80</t>\r<b&>\r</rss>",
                                  u"Zeile: 4\r\n<b&>"_s},
                      LineEndCase{"undecodableAfterCrs",
                                  "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r<rss>\r<t>\x81</t>\r</rss>",
                                  u"Zeile: 3\r\n<t>"_s}),
    [](const auto& test) { return std::string(test.param.name); });

struct CdataCase {
    QByteArray description;
    // The field's text; null when the field breaks the single-text-node rule.
    QString text;
};

class CdataTest : public ::testing::TestWithParam<CdataCase> {};

TEST_P(CdataTest, EachSectionIsANodeOfItsOwn)
{
    const CdataCase& c = GetParam();
    const QByteArray document = "<rss><channel><item><description>" + c.description
        + "</description></item></channel></rss>";
    // Parsed at once, and from a file read in pieces.
    TestFolder folder;
    folder.write(u"feed.xml"_s, document);
    const XmlDocument parsedTwice[] = {XmlDocument::Parse(document), XmlDocument::Load(folder.file(u"feed.xml"_s))};
    for (const XmlDocument& parsed : parsedTwice) {
        const XmlNode item = parsed.documentElement().firstChild().childNamed("item");
        if (c.text.isNull())
            EXPECT_THROW(item.childText("description"), AppError);
        else
            EXPECT_EQ(item.childText("description"), c.text);
    }
}

QByteArray Repeated(const char* text, qsizetype bytes)
{
    QByteArray out;
    while (out.size() < bytes)
        out += text;
    return out;
}

// libxml2 hands a section over in pieces of a few hundred bytes and keeps only a few
// kilobytes of the input; a file is read in pieces of 256 KB.
const QByteArray longText = Repeated("Lange Beschreibung ]] mit <b>Markup</b> & mehr. ", 700'000);

INSTANTIATE_TEST_SUITE_P(
    Sections, CdataTest,
    ::testing::Values(CdataCase{"<![CDATA[a]]><![CDATA[b]]>", {}},
                      CdataCase{"<![CDATA[a]]>\n  <![CDATA[b]]>", {}},
                      CdataCase{"<![CDATA[]]><![CDATA[b]]>", {}},
                      CdataCase{"<![CDATA[" + longText + "]]><![CDATA[b]]>", {}},
                      CdataCase{"<![CDATA[a]]><![CDATA[" + longText + "]]>", {}},
                      CdataCase{"<![CDATA[" + longText + "]]>", QString::fromUtf8(longText)},
                      CdataCase{"\n  <![CDATA[" + longText + "]]>\n", QString::fromUtf8(longText)}));

TEST(XmlFault, SectionsFromAnEntityAreNodesToo)
{
    const XmlDocument parsed = XmlDocument::Parse(
        "<!DOCTYPE rss [<!ENTITY zwei \"<![CDATA[a]]><![CDATA[b]]>\"><!ENTITY eins \"<![CDATA[<b>]]>\">]>"
        "<rss><channel><item><title>&eins;</title><description>&zwei;</description></item></channel></rss>");
    const XmlNode item = parsed.documentElement().firstChild().childNamed("item");
    EXPECT_EQ(item.childText("title"), u"<b>"_s);
    EXPECT_THROW(item.childText("description"), AppError);
}

} // namespace
} // namespace tarnel::test
