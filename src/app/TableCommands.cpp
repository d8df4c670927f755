#include "app/FolderLayout.h"
#include "app/Unit1.h"
#include "export/XlsxWriter.h"
#include "lists/TextBoxList.h"
#include "results/TableRow.h"

namespace tarnel {

QString TForm1::AskTableFile(const QString& extension, const QString& fileType)
{
    // An export writes the list as it is now, in the filter and order the page shows.
    RefreshTable();
    return AskExportFile(SaveTableDialog1, layout::TablePrefix + Projekte.editText() + extension, fileType);
}

void TForm1::TabelleCSV1Click()
{
    const QString file = AskTableFile(QStringLiteral(".csv"), QStringLiteral("CSV-Datei (*.csv)"));
    if (file.isEmpty())
        return;
    ExportCsvRows(file, Tabelle1.table().cells());
}

void TForm1::TabelleCSVExcel1Click()
{
    // A German Excel separates a double-clicked CSV file's fields at ";" only.
    const QString file = AskTableFile(QStringLiteral(".csv"), QStringLiteral("CSV-Datei für Excel (*.csv)"));
    if (file.isEmpty())
        return;
    ExportCsvRows(file, Tabelle1.table().cells(), u';');
}

void TForm1::TabelleXLSX1Click()
{
    const QString file = AskTableFile(QStringLiteral(".xlsx"), QStringLiteral("Excel-Datei (*.xlsx)"));
    if (file.isEmpty())
        return;
    // The counts as numbers and the day as a date, so that a spreadsheet sorts 10 after 2.
    QList<XlsxColumn> columns;
    for (const TableColumn column : Tabelle1.table().columns()) {
        columns.append(IsNumberColumn(column) ? XlsxColumn::Number
                : IsDateColumn(column)        ? XlsxColumn::Date
                                              : XlsxColumn::Text);
    }
    ExportWorkbook(file, { XlsxSheet { QStringLiteral("Tabelle"), Tabelle1.table().cells(), columns } },
        Tabelle1.table().shownCount());
}

} // namespace tarnel
