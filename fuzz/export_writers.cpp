// Fills a result grid from the bytes and writes it as CSV lines and as an HTML table,
// then reads both back as a spreadsheet and a browser would, from the text the list
// file holds: Windows-1252 when the code page holds every cell (the cells come back in
// its form), otherwise UTF-8 (every cell comes back, a lone surrogate as U+FFFD, and the
// HTML says so in its first line); no text of a cell splits it or starts a tag.
//
// Input: the first byte gives the grid's size, then one cell after another, each
// ended by a NUL byte. Bytes 01 to EF are that character; a byte F0 to FE is followed
// by two bytes of one UTF-16 unit (surrogate halves, full-width look-alikes).

#include "FuzzCheck.h"
#include "controls/StringGridModel.h"
#include "export/GridExport.h"
#include "lists/PlainList.h"
#include "text/LoneSurrogates.h"
#include "text/Windows1252.h"

#include <cstddef>
#include <cstdint>

namespace {

using tarnel::StringGridModel;

QString cellText(const std::uint8_t*& at, const std::uint8_t* end)
{
    QString text;
    while (at < end && *at != 0) {
        const std::uint8_t b = *at++;
        if (b < 0xF0) {
            text += QChar(static_cast<char16_t>(b));
        } else if (end - at >= 2) {
            const auto unit = static_cast<char16_t>(at[0] << 8 | at[1]);
            at += 2;
            if (unit != 0)
                text += QChar(unit);
        }
    }
    if (at < end)
        ++at;
    return text;
}

// Whether the grid's files are written in the code page: it holds every cell.
bool inCodePage(const StringGridModel& grid)
{
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < grid.colCount(); ++col)
            if (!tarnel::EncodeWindows1252Exactly(grid.cell(col, row)))
                return false;
    return true;
}

// The text as the written file holds it.
QString asInFile(const QString& text, bool codePage)
{
    return codePage ? tarnel::DecodeWindows1252(tarnel::EncodeWindows1252(text)) : tarnel::ReplaceLoneSurrogates(text);
}

// Splits a CSV line the way LibreOffice's import does by default: comma and semicolon
// separate, a field that starts with a double quote runs to the next lone quote, and
// two quotes inside it stand for one.
QStringList readCsvLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == u',' || c == u';') {
            fields.append(field);
            field.clear();
            fieldStart = true;
        } else {
            field += c;
            fieldStart = false;
        }
    }
    FuzzRequire(!quoted, "every quoted CSV field is closed", line);
    fields.append(field);
    return fields;
}

// A cell a spreadsheet would take as a formula is written with a leading apostrophe;
// any other cell comes back exactly.
bool sameCell(const QString& read, const QString& written)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool guarded = !written.isEmpty() && formulaStarts.contains(written.front());
    return read == (guarded ? u'\'' + written : written);
}

void checkCsv(const StringGridModel& grid, bool codePage)
{
    const QStringList lines = tarnel::CsvLines(grid);
    FuzzRequire(lines.size() == grid.rowCount(), "one CSV line a grid row");
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString line = asInFile(lines[row], codePage);
        const QStringList fields = readCsvLine(line);
        FuzzRequire(fields.size() == grid.colCount(), "a CSV line has one field a column, no cell splits", line);
        for (int col = 0; col < grid.colCount(); ++col)
            FuzzRequire(sameCell(fields[col], asInFile(grid.cell(col, row), codePage)),
                "a CSV field reads back as its cell", line);
    }
}

// The cell's text from its line "<td ...>text</td>", with the three references resolved.
QString readHtmlCell(const QString& line)
{
    const QString trimmed = line.trimmed();
    FuzzRequire(trimmed.startsWith(QStringLiteral("<td")) && trimmed.endsWith(QStringLiteral("</td>")),
        "a cell line is one td element", line);
    const qsizetype open = trimmed.indexOf(u'>') + 1;
    QString text = trimmed.mid(open, trimmed.size() - open - 5);
    FuzzRequire(
        !text.contains(u'<') && !text.contains(u'>'), "no '<' or '>' of a cell reaches the HTML unescaped", line);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

void checkHtml(const StringGridModel& grid, bool codePage)
{
    tarnel::PlainList html;
    tarnel::AddHtmlTable(grid, html);
    const qsizetype declaration = codePage ? 0 : 1;
    FuzzRequire(html.Count() == declaration + 2 + grid.rowCount() * (grid.colCount() + 2),
        "one line a tag of the HTML table, and the charset line for UTF-8");
    FuzzRequire(codePage || html.Line(0) == u"<meta charset=\"utf-8\">", "a UTF-8 file declares its charset first");
    qsizetype at = declaration + 1;
    for (int row = 0; row < grid.rowCount(); ++row) {
        ++at; // the row start
        for (int col = 0; col < grid.colCount(); ++col) {
            const QString cell = asInFile(grid.cell(col, row), codePage);
            const QString read = readHtmlCell(asInFile(html.Line(at++), codePage));
            FuzzRequire(sameCell(read, cell) || (cell.isEmpty() && read == u' '),
                "an HTML cell reads back as its cell, a formula guarded", read);
        }
        ++at; // the row end
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t* at = data;
    const std::uint8_t* end = data + size;
    const int cols = 1 + (*at & 3);
    const int rows = 1 + (*at >> 2 & 3);
    ++at;

    StringGridModel grid;
    grid.setColCount(cols);
    grid.setRowCount(rows);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            grid.setCell(col, row, cellText(at, end));

    const bool codePage = inCodePage(grid);
    checkCsv(grid, codePage);
    checkHtml(grid, codePage);
    return 0;
}
