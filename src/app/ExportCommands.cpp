#include "app/Unit1.h"

#include "export/GridExport.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"

namespace tarnel {

void TForm1::Speichernunter1Click()
{
    // The encoding chosen in the dialog is not used: a list file is always written in
    // the one code page.
    if (!host_.saveDialog.execute(SaveTextFileDialog1))
        return;
    Lines(Memo4).SaveToFile(SaveTextFileDialog1.fileName);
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
