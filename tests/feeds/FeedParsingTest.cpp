// Reading feed files: the item search, the name matching, the text rule, encodings
// and the parse failures, each shown by a fixture under tests/data/feeds.

#include "FeedReaderFixture.h"
#include "platform/AppError.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct ReadCase {
    const char* fixture;
    std::vector<FeedRow> rows;
};

class FeedReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FeedReadTest, AppendsEveryItemToListViewGridAndWorkList)
{
    const ReadCase& c = GetParam();
    FeedReaderFixture f;
    f.workList.setText(QStringLiteral("vorher\r\n"));

    f.reader.ReadFeedFile(DataFile(QStringLiteral("feeds/") + QString::fromUtf8(c.fixture)));

    EXPECT_EQ(f.gridRows(), c.rows);
    EXPECT_EQ(f.listViewRows(), c.rows);
    QString titles = QStringLiteral("vorher\r\n");
    for (int r = 1; r < f.grid.rowCount(); ++r) {
        EXPECT_EQ(f.grid.cell(0, r), QString::number(r));
        titles += f.grid.cell(1, r) + QStringLiteral("\r\n");
    }
    EXPECT_EQ(f.workList.text(), titles);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FeedReadTest,
    ::testing::Values(
        ReadCase{"two-items.xml",
                 {{u"Wie alt werden Hunde?"_s, u"https://example.invalid/frage/1"_s, u"Mein Hund ist zwölf."_s},
                  {u"Warum bellt er?"_s, u"https://example.invalid/frage/2"_s, u"Nachts, immer um drei."_s}}},
        ReadCase{"no-item.xml", {}},
        // The channel is not the first child, so the comment is searched and has no item.
        ReadCase{"comment-before-channel.xml", {}},
        // Names are matched with their letter case.
        ReadCase{"capital-item.xml", {}},
        ReadCase{"item-without-description.xml", {{u"Ohne Text"_s, u"https://example.invalid/frage/3"_s, {}}}},
        // References resolved; blanks at the ends of a field stay.
        ReadCase{"entity-in-title.xml",
                 {{u"Hund & Katze <3 über €"_s, u"https://example.invalid/?a=1&b=2"_s, u"  Leerraum bleibt  "_s}}},
        // A CDATA section is taken unchanged, markup and references included; the
        // indentation around it is no node.
        ReadCase{"cdata-with-markup.xml",
                 {{u"Mit Markup"_s, u"l"_s, u"<p>Ein <b>fetter</b> Text &amp; mehr</p>"_s}}},
        // Every element after the first item is an item, whatever its name.
        ReadCase{"trailing-non-item.xml",
                 {{u"Erste"_s, u"l1"_s, u"d1"_s},
                  {u"Logo"_s, u"https://example.invalid/logo"_s, {}},
                  {u"Gross"_s, {}, {}}}},
        // Namespace URIs must agree (letter case aside) when the parent has one; a
        // prefix does not matter.
        ReadCase{"namespaced.xml",
                 {{u"Präfix, gleicher Namensraum"_s, u"https://example.invalid/ns"_s, {}}}},
        ReadCase{"iso-8859-1.xml", {{u"Übung für Fußball"_s, u"l"_s, u"© äö"_s}}},
        ReadCase{"windows-1252.xml", {{u"€ 5 „Preis“"_s, u"l"_s, u"– ü"_s}}},
        ReadCase{"utf-16le-bom.xml", {{u"Grüße 😀"_s, u"l"_s, u"UTF-16 LE"_s}}},
        // UTF-32 in both byte orders, with and without a byte-order mark; the
        // declaration's "UTF-32" names no byte order.
        ReadCase{"utf-32le-bom.xml", {{u"Grüße 😀"_s, u"l"_s, u"UTF-32"_s}}},
        ReadCase{"utf-32be-bom.xml", {{u"Grüße 😀"_s, u"l"_s, u"UTF-32"_s}}},
        ReadCase{"utf-32le.xml", {{u"Grüße 😀"_s, u"l"_s, u"UTF-32"_s}}},
        ReadCase{"utf-32be.xml", {{u"Grüße 😀"_s, u"l"_s, u"UTF-32"_s}}},
        // A namespace name with blanks around it is no valid URI; libxml2 only warns,
        // and the document stays well formed.
        ReadCase{"namespace-uri-blanks.xml", {{u"Mit Leerraum"_s, u"l"_s, u"d"_s}}},
        // A prefix used without its declaration (<atom:link>, <dc:creator>, as many real
        // feeds do) breaks only the namespace rules; the XML is well formed.
        ReadCase{"undeclared-prefix.xml",
                 {{u"Wer hat den Napf?"_s, u"https://example.invalid/frage/7"_s, u"Er ist weg."_s}}}),
    [](const auto& testInfo) {
        std::string name = testInfo.param.fixture;
        name = name.substr(0, name.find('.'));
        std::erase(name, '-');
        return name;
    });

struct FailCase {
    const char* fixture;
    QString message;
    // Rows of the feed added before the fault.
    std::vector<FeedRow> rowsBefore;
};

class FeedFailureTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(FeedFailureTest, ThrowsTheMessageAndKeepsTheRowsBefore)
{
    const FailCase& c = GetParam();
    FeedReaderFixture f;
    try {
        f.reader.ReadFeedFile(DataFile(QStringLiteral("feeds/") + QString::fromUtf8(c.fixture)));
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), c.message);
    }
    EXPECT_EQ(f.gridRows(), c.rowsBefore);
    EXPECT_EQ(f.workList.lineCount(), static_cast<qsizetype>(c.rowsBefore.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FeedFailureTest,
    ::testing::Values(
        FailCase{"broken.xml",
                 u"Das End-Tag \"titel\" passt nicht zum Start-Tag \"title\" aus Zeile 4\r\nZeile: 4\r\n"
                 "    <item><title>Erste Frage zu einem se"_s,
                 {}},
        FailCase{"empty.xml", u"Das Dokument ist leer\r\nZeile: 1\r\n"_s, {}},
        FailCase{"mixed-content.xml", u"Element \"description\" enthält keinen einzelnen Textknoten"_s,
                 {{u"Gut"_s, u"l1"_s, u"d1"_s}}},
        // Bytes the declared encoding cannot decode fail the whole feed like any other
        // parse error, at the line of the byte, before any row.
        FailCase{"windows-1252-undefined-byte.xml",
                 u"Das Dokument enthält ein Byte, das in seiner Zeichencodierung \"windows-1252\" ungültig ist\r\n"
                 "Zeile: 6\r\n<item><title>Frage "_s,
                 {}},
        FailCase{"shift-jis-bad-byte.xml",
                 u"Das Dokument enthält ein Byte, das in seiner Zeichencodierung \"Shift_JIS\" ungültig ist\r\n"
                 "Zeile: 6\r\n<item><title>Frage あ"_s,
                 {}},
        FailCase{"utf-16le-lone-surrogate.xml",
                 u"Das Dokument enthält ein Byte, das in seiner Zeichencodierung \"UTF-16LE\" ungültig ist\r\n"
                 "Zeile: 5\r\n<item><title>"_s,
                 {}},
        FailCase{"utf-8-invalid-bytes.xml",
                 u"Das Dokument enthält Bytes, die kein gültiges UTF-8 sind\r\n"
                 "Zeile: 4\r\n<item><title>Frage \uFFFD( vier</title><link>"_s,
                 {}},
        // The line and its excerpt are decoded from UTF-32 as well.
        FailCase{"utf-32le-bom-broken.xml",
                 u"Das End-Tag \"titel\" passt nicht zum Start-Tag \"title\" aus Zeile 4\r\nZeile: 4\r\n"
                 "<item><title>Kaputt</titel></item>"_s,
                 {}},
        // A lone CR ends a line, as an editor shows it (libxml2, counting LF only, would say
        // line 1); the start tag's line inside the reason is libxml2's own.
        FailCase{"cr-line-ends.xml",
                 u"Das End-Tag \"title\" passt nicht zum Start-Tag \"titel\" aus Zeile 1\r\nZeile: 4\r\n"
                 "<item><titel>b</title></item>"_s,
                 {}},
        // Two CDATA sections side by side are two nodes.
        FailCase{"adjacent-cdata.xml", u"Element \"description\" enthält keinen einzelnen Textknoten"_s,
                 {{u"Gut"_s, u"l1"_s, u"eins"_s}}},
        FailCase{"comment-among-items.xml", u"Ein Knoten vom Typ \"Kommentar\" kann kein Element \"title\" enthalten"_s,
                 {{u"Vor dem Kommentar"_s, u"l1"_s, u"d1"_s}}}),
    [](const auto& testInfo) {
        std::string name = testInfo.param.fixture;
        name = name.substr(0, name.find('.'));
        std::erase(name, '-');
        return name;
    });

TEST(FeedParsing, EntityBombFailsInsteadOfExpanding)
{
    FeedReaderFixture f;
    try {
        f.reader.ReadFeedFile(DataFile(QStringLiteral("feeds/entity-bomb.xml")));
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"Entitäten werden zirkulär oder übermäßig oft erweitert\r\nZeile: "_s))
            << error.message().toStdString();
    }
    EXPECT_EQ(f.grid.rowCount(), 1);
}

TEST(FeedParsing, UndeclaredEntityNamesItsLine)
{
    // The undeclared reference sits on line 3; its source line is cut to 40 characters.
    const QByteArray feed = "<rss>\n<channel>\n<item><title>&unbekannt; mit einer langen Zeile dahinter</title></item>\n"
                            "</channel></rss>\n";
    try {
        XmlDocument::Parse(feed);
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(),
                  u"Die Entität \"unbekannt\" ist nicht deklariert\r\nZeile: 3\r\n<item><title>&unbekannt; mit einer lange"_s);
    }
}

TEST(FeedParsing, SourceLineKeepsSurrogatePairsWhole)
{
    // The 40th code unit of the faulty line is the first half of an emoji.
    const QByteArray feed = "<rss>\n<b>" + QByteArray(36, 'x') + "\xF0\x9F\x98\x80</c>\n</rss>\n";
    try {
        XmlDocument::Parse(feed);
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message().section(u"\r\n"_s, 2), u"<b>"_s + QString(36, u'x'));
    }
}

} // namespace
} // namespace tarnel::test
