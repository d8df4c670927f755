#pragma once

#include <QString>
#include <QStringView>

namespace tarnel {

// The fixed lines of the exported HTML table fragment, one tag a line.
inline const QString HtmlTableStart = QStringLiteral("  <table>");
inline const QString HtmlTableEnd = QStringLiteral("  </table>");
inline const QString HtmlRowStart = QStringLiteral("  <tr>");
inline const QString HtmlRowEnd = QStringLiteral("  </tr>");

// Appends the cell's text with &, < and > written as &amp;, &lt; and &gt; in one
// pass, so a reference already in the text is shown as typed; everything else stays.
void AppendHtmlEscaped(QString& out, QStringView text);

// One cell line: the fixed td tag, the escaped text (a single blank for an empty
// cell, which keeps the cell drawn), and the closing tag. A text that starts like a
// formula (StartsLikeAFormula) gets a "'" in front, as in the CSV export: LibreOffice's
// HTML import would otherwise make "=HYPERLINK(...)" a live link and "=1+1" a 2.
QString HtmlCellLine(QStringView cellText);
// The same, written over line, whose memory is reused from cell to cell.
void WriteHtmlCellLine(QString& line, QStringView cellText);

} // namespace tarnel
