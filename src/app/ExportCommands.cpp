#include "app/FolderLayout.h"
#include "app/Unit1.h"
#include "export/CommaText.h"
#include "export/GridExport.h"
#include "export/XlsxWriter.h"
#include "lists/LineRules.h"
#include "lists/ListFile.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"

#include <iterator>

namespace tarnel {

namespace {

// The encoding of the entry chosen in the dialog's list, whose entries stand in this
// order; ANSI, the program's own, for anything else.
ListFileEncoding ChosenEncoding(const SaveDialogModel& dialog)
{
    static constexpr ListFileEncoding byEntry[] = {ListFileEncoding::Ansi,    ListFileEncoding::Ascii,
                                                   ListFileEncoding::Utf16Le, ListFileEncoding::Utf16Be,
                                                   ListFileEncoding::Utf8,    ListFileEncoding::Utf7};
    const int index = dialog.encodingIndex;
    return index >= 0 && index < static_cast<int>(std::size(byEntry)) ? byEntry[index] : ListFileEncoding::Ansi;
}

} // namespace

QString TForm1::AskExportFile(SaveDialogModel& dialog, const QString& proposed, const QString& fileType)
{
    dialog.fileName = ProjectsDir() + proposed;
    dialog.encodings.clear();
    dialog.nameFilters = QStringList { fileType };
    if (!host_.saveDialog.execute(dialog) || !MayReplace(dialog.fileName))
        return QString();
    return dialog.fileName;
}

void TForm1::ExportCsvRows(const QString& file, const QList<QStringList>& rows, QChar separator)
{
    // UTF-8 with its mark, so that spreadsheets read umlauts and every other character
    // right; the same quoting and formula guard as the grid's CSV.
    PlainList lines;
    for (const QStringList& row : rows)
        lines.Add(CommaText(row, FormulaGuard::Apostrophe, separator));
    lines.SaveToFile(file, ListFileEncoding::Utf8);
    ShowDone(QStringLiteral("Exportiert"), file, lines.Count());
}

void TForm1::ExportWorkbook(const QString& file, const QList<XlsxSheet>& sheets, qsizetype lines)
{
    const QList<XlsxCutCell> cut = WriteXlsxFile(file, sheets);
    ShowDone(QStringLiteral("Exportiert"), file, lines);
    // The file is written; a cell it holds shorter than the list is worth a word.
    if (!cut.isEmpty())
        showNotice(CutCellsMessage(cut));
}

void TForm1::Speichernunter1Click()
{
    // Until a name is chosen the dialog opens where the program keeps its files.
    SaveTextFileDialog1.initialFolder = ProjectsDir();
    if (!host_.saveDialog.execute(SaveTextFileDialog1))
        return;
    if (!MayReplace(SaveTextFileDialog1.fileName, HoldsNoText(Memo4.text())))
        return;
    // A code page that lacks characters of the list writes substitutes, with the user's
    // consent only.
    const ListFileEncoding encoding = ChosenEncoding(SaveTextFileDialog1);
    if (!HoldsEveryCharacter(Lines(Memo4).Text(), encoding)
        && Ask(QStringLiteral("Die Liste enthält Zeichen, die in ")
               + SaveTextFileDialog1.encodings.value(SaveTextFileDialog1.encodingIndex)
               + QStringLiteral(" nicht gespeichert werden können. Mit Ersatzzeichen speichern?"))
            != Answer::Yes)
        return;
    Lines(Memo4).SaveToFile(SaveTextFileDialog1.fileName, encoding);
    ShowDone(QStringLiteral("Gespeichert"), SaveTextFileDialog1.fileName, Memo4.lineCount());
}

void TForm1::CSV1Click()
{
    const QString file = ProjectsDir() + Projekte.editText() + QStringLiteral(".csv");
    SaveToCSV(StringGrid1, file);
    ShowDone(QStringLiteral("Exportiert"), file, StringGrid1.rowCount());
}

void TForm1::SaveToCSV(StringGridModel& grid, const QString& filename)
{
    // A plain list writes CR LF after every line, the last included.
    const PlainList lines(CsvLines(grid));
    lines.SaveToFile(filename);
}

void TForm1::XLS1Click()
{
    SGridToHtml(StringGrid1, Memo2);
    TextBoxList work = Lines(Memo2);
    const QString file = ProjectsDir() + Projekte.editText() + QStringLiteral(".html");
    work.SaveToFile(file);
    const qsizetype lines = work.Count();
    // Only a saved table leaves the work list; after a failure it still shows it.
    work.Clear();
    ShowDone(QStringLiteral("Exportiert"), file, lines);
}

void TForm1::GridXLSX1Click()
{
    const QString name = Projekte.editText();
    const QString file = ProjectsDir() + name + QStringLiteral(".xlsx");
    // Every row and column as the grid holds it, row 0 as the header; the text stays
    // Unicode, as in the CSV when the code page cannot hold it.
    XlsxSheet sheet{name, {}};
    const int rows = StringGrid1.rowCount();
    const int cols = StringGrid1.colCount();
    sheet.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        cells.reserve(cols);
        for (int col = 0; col < cols; ++col)
            cells.append(StringGrid1.cell(col, row));
        sheet.rows.append(cells);
    }
    ExportWorkbook(file, {sheet}, rows);
}

void TForm1::XLSX1Click()
{
    // Named after the list's source like the suggestion files, so that one source's
    // workbook never takes another's place; an existing one is replaced only when asked.
    const QString file = ProjectsDir() + SuggestionFilePrefix() + Projekte.editText() + QStringLiteral(".xlsx");
    if (!MayReplace(file))
        return;
    XlsxSheet sheet{QStringLiteral("Vorschläge"), {{QStringLiteral("Suchvorschlag")}}};
    const qsizetype lines = Memo4.lineCount();
    sheet.rows.reserve(lines + 1);
    for (qsizetype i = 0; i < lines; ++i)
        sheet.rows.append(QStringList{Memo4.line(i).toString()});
    ExportWorkbook(file, {sheet}, lines);
}

void TForm1::SGridToHtml(StringGridModel& SG, TextBoxModel& Dest)
{
    TextBoxList dest = Lines(Dest);
    // One redraw for the whole table instead of one per line.
    dest.BeginUpdate();
    try {
        dest.Clear();
        Dest.reserve(HtmlTableSizeHint(SG));
        AddHtmlTable(SG, dest);
    } catch (...) {
        dest.EndUpdate();
        throw;
    }
    dest.EndUpdate();
}

} // namespace tarnel
