/*
 * Groups the suggestions by question words, prepositions and comparison words, and exports the
 * result as a picture, CSV or workbook. Each export command goes through AskOverviewFile, which
 * first refreshes the overview and then asks for the file; an empty file name ends the command
 * with nothing written. The groups are read from Overview1 after that, so page and file agree.
 */
#include "app/FolderLayout.h"
#include "app/Unit1.h"
#include "expansion/KeywordExpansion.h"
#include "export/XlsxWriter.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"

namespace tarnel {

namespace {

const QString GroupHeader = QStringLiteral("Gruppe");
const QString SuggestionHeader = QStringLiteral("Suchvorschlag");

} // namespace

QuestionOverview TForm1::GroupedOverview(const QStringList& suggestions)
{
    OverviewInput input;
    // The group words are joined in the order questions, prepositions, comparisons, each file
    // passed with its built-in defaults.
    input.groupWords = WordFileWords(AppDir + layout::QuestionWordFile, &layout::DefaultQuestionWords())
        + WordFileWords(AppDir + layout::PrepositionFile, &layout::DefaultPrepositions())
        + WordFileWords(AppDir + layout::ComparisonFile, &layout::DefaultComparisons());
    input.suggestions = suggestions;
    input.keywords = LinesOf(Lines(Memo1));
    input.fallbackCentre = Projekte.editText();
    return GroupSuggestions(input);
}

QString TForm1::AskOverviewFile(const QString& extension, const QString& fileType)
{
    // Each export groups the list as it is now, so a file never shows an older state
    // than the page.
    RefreshOverview();
    return AskExportFile(SaveOverviewDialog1, layout::OverviewPrefix + Projekte.editText() + extension, fileType);
}

// The member pointer `write` picks the format, so PNG and SVG share every step except the drawing
// call itself.
void TForm1::ExportOverviewPicture(const QString& extension, const QString& fileType, PictureFormat write)
{
    const QString file = AskOverviewFile(extension, fileType);
    if (file.isEmpty())
        return;
    // The picture writer is optional, and calling through a null one would be undefined behaviour,
    // so its absence becomes an error message.
    if (!pictureWriter_)
        throw AppError(QStringLiteral("Diese Ausgabe des Programms kann keine Bilder zeichnen."));
    (pictureWriter_->*write)(Overview1.overview(), file);
    ShowDone(QStringLiteral("Exportiert"), file, Overview1.overview().total());
}

void TForm1::OverviewPNG1Click()
{
    ExportOverviewPicture(QStringLiteral(".png"), QStringLiteral("PNG-Bild (*.png)"), &OverviewPictureWriter::WritePng);
}

void TForm1::OverviewSVG1Click()
{
    ExportOverviewPicture(
        QStringLiteral(".svg"), QStringLiteral("SVG-Grafik (*.svg)"), &OverviewPictureWriter::WriteSvg);
}

void TForm1::OverviewCSV1Click()
{
    const QString file = AskOverviewFile(QStringLiteral(".csv"), QStringLiteral("CSV-Datei (*.csv)"));
    if (file.isEmpty())
        return;
    // The header row is put in front here, so OverviewRows has to deliver data rows alone.
    ExportCsvRows(file, QList<QStringList> { { GroupHeader, SuggestionHeader } } + OverviewRows(Overview1.overview()));
}

void TForm1::OverviewXLSX1Click()
{
    const QString file = AskOverviewFile(QStringLiteral(".xlsx"), QStringLiteral("Excel-Datei (*.xlsx)"));
    if (file.isEmpty())
        return;
    // Bound only after AskOverviewFile, because the refresh in there may change the groups.
    const QuestionOverview& overview = Overview1.overview();
    // First every suggestion with its group, then a sheet per group named by its word.
    QList<XlsxSheet> sheets{XlsxSheet{QStringLiteral("Alle"), {{GroupHeader, SuggestionHeader}}}};
    sheets.first().rows.append(OverviewRows(overview));
    for (const OverviewGroup& group : overview.groups) {
        // Needs no group column, since the sheet's name already carries the group's word.
        XlsxSheet sheet{group.word, {{SuggestionHeader}}};
        for (const QString& member : group.members)
            sheet.rows.append(QStringList{member});
        sheets.append(std::move(sheet));
    }
    // The sheets' rows are not added up for the count: a member stands both on "Alle" and on its
    // group's sheet and would count twice.
    ExportWorkbook(file, sheets, overview.total());
}

} // namespace tarnel
