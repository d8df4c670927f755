/*
 * Writes single cell lines of an HTML table. HtmlCellLine starts a fresh string, while
 * WriteHtmlCellLine refills the caller's; both escape the text through AppendHtmlEscaped.
 */
#include "export/HtmlTable.h"

#include "export/CommaText.h"

namespace tarnel {

namespace {
const QString cellStart = QStringLiteral("    <td align=\"left\" valign=\"top\">");
const QString cellEnd = QStringLiteral("</td>");
} // namespace

void AppendHtmlEscaped(QString& out, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype p = 0; p < text.size(); ++p) {
        const char16_t c = text[p].unicode();
        const char16_t* reference = c == u'&' ? u"&amp;" : c == u'<' ? u"&lt;" : c == u'>' ? u"&gt;" : nullptr;
        if (reference == nullptr)
            continue;
        // Copies the untouched run before the character, so "a<b" goes out as "a", "&lt;" and,
        // after the loop, "b".
        out.append(text.mid(start, p - start));
        out.append(QStringView(reference));
        start = p + 1;
    }
    out.append(text.mid(start));
}

QString HtmlCellLine(QStringView cellText)
{
    QString line;
    WriteHtmlCellLine(line, cellText);
    return line;
}

void WriteHtmlCellLine(QString& line, QStringView cellText)
{
    // The line is emptied before the cell text is read, so cellText must not be a view into it.
    line.truncate(0);
    line.append(cellStart);
    // A spreadsheet's HTML import takes "=..." for a formula, as its CSV import does.
    if (cellText.isEmpty())
        line.append(u' ');
    else if (StartsLikeAFormula(cellText))
        line.append(u'\'');
    AppendHtmlEscaped(line, cellText);
    line.append(cellEnd);
}

} // namespace tarnel
