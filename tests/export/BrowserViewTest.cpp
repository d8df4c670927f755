#include "support/FormFixture.h"

#include "ExportTestGrid.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace tarnel::test {
namespace {

// The exported fragment is Windows-1252 without a charset of its own; a browser would
// have to guess. The page around it declares the code page, so every byte decodes
// certainly, and lists the text the browser renders for each cell (innerText) as
// hexadecimal code points, which the DOM dump cannot alter.
QByteArray WrapperPage(const QByteArray& fragment)
{
    return "<!DOCTYPE html><html><head><meta charset=\"windows-1252\"></head><body>\r\n" + fragment +
           "<script>document.write('<pre id=\"cells\">' + Array.from(document.querySelectorAll('td'), td =>"
           " Array.from(td.innerText, c => c.codePointAt(0).toString(16)).join(' ')).join('|') + '</pre>');"
           "</script></body></html>\r\n";
}

// The text shown in each cell, in document order, or nothing when the browser failed.
std::optional<QStringList> ShownCellTexts(const QString& chromium, const QString& page)
{
    QTemporaryDir profile;
    QProcess browser;
    browser.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                             QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--dump-dom"),
                             QUrl::fromLocalFile(page).toString()});
    if (!browser.waitForFinished(120000)) {
        browser.kill();
        browser.waitForFinished();
        return std::nullopt;
    }
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    const QString open = QStringLiteral("<pre id=\"cells\">");
    // The last one: the script that writes the list holds the same tag.
    const qsizetype start = dom.lastIndexOf(open);
    const qsizetype end = dom.indexOf(QStringLiteral("</pre>"), start);
    if (start < 0 || end < 0)
        return std::nullopt;
    QStringList texts;
    for (const QString& cell : dom.mid(start + open.size(), end - start - open.size()).split(u'|')) {
        QString text;
        for (const QString& code : cell.split(u' ', Qt::SkipEmptyParts)) {
            const char32_t point = code.toUInt(nullptr, 16);
            text += QString::fromUcs4(&point, 1);
        }
        texts.append(text);
    }
    return texts;
}

TEST(HtmlInBrowser, EveryCellShowsTheGridText)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium ist nicht installiert";

    FormFixture f;
    TForm1& form = f.start();
    // Only texts whose rendering is certain: no leading, trailing or repeated white
    // space, which a browser collapses.
    const std::vector<QStringList> rows{
        {u16(u"Nr."), u16(u"Titel"), u16(u"Beschreibung / Text"), u16(u"Link")},
        {u16(u"1"), u16(u"<b>fett</b> & <i>"), u16(u"a &amp; b &lt; c"), u16(u"https://x.de/f?a=1&b=2")},
        {u16(u"2"), u16(u"1 > 0 < 2"), u16(u"Grüße aus Köln: ä ö ü ß Ä"), u16(u"\"Zitat\", Komma; Punkt.")},
        {u16(u"3"), u16(u"Preis 5\u00A0€"), QString(), u16(u"<!-- kein Kommentar -->")},
        {u16(u"4"), u16(u"</td></tr></table>"), u16(u"<script>x</script>"), u16(u"'einfach'")}};
    FillGrid(form.StringGrid1, rows);
    form.Projekte.setEditText(QStringLiteral("browser"));
    form.Run(&TForm1::XLS1Click);
    ASSERT_TRUE(f.errors.shown().empty());

    const QString page = f.folder.file(QStringLiteral("seite.html"));
    {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WrapperPage(f.folder.read(QStringLiteral("projekte/browser.html"))));
    }
    const auto shown = ShownCellTexts(chromium, page);
    ASSERT_TRUE(shown.has_value()) << "chromium lieferte kein Ergebnis";

    QStringList expected;
    for (const QStringList& row : rows)
        expected += row;
    EXPECT_EQ(*shown, expected);
}

} // namespace
} // namespace tarnel::test
