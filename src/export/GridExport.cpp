#include "export/GridExport.h"

#include "export/CommaText.h"
#include "export/HtmlTable.h"
#include "lists/GridLists.h"
#include "text/Windows1252.h"

#include <algorithm>
#include <optional>

namespace tarnel {

namespace {

// ASCII and the Latin-1 block from A0 on are the same in the code page, and such text
// has nothing to compose, so it is its own form there.
bool keptAsIs(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
    });
}

// The text in the code page's own form (what its bytes read back as), or nothing when
// the page lacks one of its characters.
std::optional<QString> inCodePage(const QString& text)
{
    if (keptAsIs(text))
        return text;
    const std::optional<QByteArray> bytes = EncodeWindows1252Exactly(text);
    if (!bytes)
        return std::nullopt;
    return DecodeWindows1252(*bytes);
}

// The cells row by row as the grid's file will hold them: when the code page holds them
// all, in its form, so that quoting and escaping see what is written; otherwise as they
// are, for UTF-8.
struct FileCells {
    QList<QStringList> rows;
    bool inCodePage = true;
};

FileCells fileCells(const StringGridModel& grid)
{
    FileCells cells;
    QList<QStringList> asGiven;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const GridRowList rowList = Rows(grid, row);
        QStringList given;
        QStringList held;
        for (qsizetype col = 0; col < rowList.Count(); ++col) {
            QString cell = rowList.Line(col);
            if (cells.inCodePage) {
                std::optional<QString> form = inCodePage(cell);
                cells.inCodePage = form.has_value();
                if (form)
                    held.append(*std::move(form));
            }
            given.append(std::move(cell));
        }
        asGiven.append(std::move(given));
        if (cells.inCodePage)
            cells.rows.append(std::move(held));
    }
    if (!cells.inCodePage)
        cells.rows = std::move(asGiven);
    return cells;
}

// Declares the encoding of an HTML file in UTF-8; the mark in front says it too.
const QString HtmlCharsetLine = QStringLiteral("<meta charset=\"utf-8\">");

} // namespace

QStringList CsvLines(const StringGridModel& grid)
{
    const FileCells cells = fileCells(grid);
    QStringList lines;
    lines.reserve(cells.rows.size());
    for (const QStringList& row : cells.rows)
        lines.append(CommaText(row));
    return lines;
}

void AddHtmlTable(const StringGridModel& grid, TextList& dest)
{
    const FileCells cells = fileCells(grid);
    if (!cells.inCodePage)
        dest.Add(HtmlCharsetLine);
    QString line;
    dest.Add(HtmlTableStart);
    for (const QStringList& row : cells.rows) {
        dest.Add(HtmlRowStart);
        for (const QString& cell : row) {
            WriteHtmlCellLine(line, cell);
            dest.Add(line);
        }
        dest.Add(HtmlRowEnd);
    }
    dest.Add(HtmlTableEnd);
}

qsizetype HtmlTableSizeHint(const StringGridModel& grid)
{
    const qsizetype fixedPerCell = HtmlCellLine(QStringView()).size() + 2;
    const qsizetype fixedPerRow = HtmlRowStart.size() + HtmlRowEnd.size() + 4;
    qsizetype size = HtmlCharsetLine.size() + HtmlTableStart.size() + HtmlTableEnd.size() + 6;
    for (int row = 0; row < grid.rowCount(); ++row) {
        size += fixedPerRow + fixedPerCell * grid.colCount();
        for (int col = 0; col < grid.colCount(); ++col)
            size += grid.cell(col, row).size();
    }
    // References for '&', '<' and '>' and the guards take a few more; a tenth spare
    // covers the usual text.
    return size + size / 10;
}

} // namespace tarnel
