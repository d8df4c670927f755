#include "export/XlsxWriter.h"

#include "export/XlsxText.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <xlsxwriter.h>

namespace tarnel {

namespace {

// Excel's own limits for a sheet name and a cell's text.
constexpr qsizetype MaxSheetNameLength = 31;
constexpr qsizetype MaxCellLength = 32767;
// A column no narrower than Excel's default and no wider than about a screen's third.
constexpr double DefaultColumnWidth = 8.43;
constexpr double MaxColumnWidth = 80.0;

// libxlsxwriter's reasons in the program's language.
QString ReasonText(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("Die temporäre Datei kann nicht geschrieben werden");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("Eine Zelle hat mehr als %1 Zeichen").arg(MaxCellLength);
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("Zu viele Zeilen oder Spalten für ein Tabellenblatt");
    default:
        // The library's own English text, for the rare rest.
        return QStringLiteral("Fehler beim Schreiben der Excel-Datei (") + QString::fromUtf8(lxw_strerror(error))
            + QStringLiteral(")");
    }
}

struct WorkbookClose {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookClose>;

bool IsWide(char32_t c)
{
    // East Asian scripts, full-width forms and emoji take about two columns.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The length of the text's longest line: a cell with line breaks shows them as lines.
double DisplayLength(const QString& text)
{
    double longest = 0;
    double length = 0;
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n' || c == U'\r')
            length = 0;
        else
            length += IsWide(c) ? 2 : 1;
        longest = std::max(longest, length);
    }
    return longest;
}

QString UniqueName(const QString& wanted, const QStringList& taken)
{
    QString name = wanted;
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        QString base = wanted.left(MaxSheetNameLength - suffix.size());
        if (base.endsWith(QChar::fromLatin1('\'')) || (!base.isEmpty() && base.back().isHighSurrogate()))
            base.chop(1);
        name = base + suffix;
    }
    return name;
}

void Check(lxw_error error, const QString& fileName)
{
    if (error != LXW_NO_ERROR)
        throw CannotCreateFile(fileName, ReasonText(error));
}

void AddSheet(
    lxw_workbook* workbook, lxw_format* header, const XlsxSheet& sheet, const QString& name, const QString& fileName)
{
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
    if (worksheet == nullptr)
        throw CannotCreateFile(fileName, ReasonText(LXW_ERROR_MEMORY_MALLOC_FAILED));
    if (sheet.rows.size() > LXW_ROW_MAX)
        throw CannotCreateFile(fileName, ReasonText(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    QList<double> widths;
    for (qsizetype row = 0; row < sheet.rows.size(); ++row) {
        const QStringList& cells = sheet.rows[row];
        if (cells.size() > LXW_COL_MAX)
            throw CannotCreateFile(fileName, ReasonText(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
        if (widths.size() < cells.size())
            widths.resize(cells.size(), 0);
        for (qsizetype col = 0; col < cells.size(); ++col) {
            // Always a string cell: "=SUM(A1)" or "+49" stay the text the user sees.
            const QByteArray text = EncodeXlsxText(cells[col]).toUtf8();
            Check(worksheet_write_string(worksheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                      text.constData(), row == 0 ? header : nullptr),
                fileName);
            widths[col] = std::max(widths[col], XlsxColumnWidth(cells[col]));
        }
    }
    for (qsizetype col = 0; col < widths.size(); ++col)
        Check(worksheet_set_column(
                  worksheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), widths[col], nullptr),
            fileName);
    // The header stays in sight when scrolling down.
    worksheet_freeze_panes(worksheet, 1, 0);
}

} // namespace

QString XlsxSheetName(const QString& name)
{
    QString result = name;
    for (qsizetype i = 0; i < result.size(); ++i)
        if (QStringView(u"[]:*?/\\").contains(result[i]) || !IsXmlCharacterAt(name, i))
            result[i] = u'_';
    if (result.size() > MaxSheetNameLength) {
        result.truncate(MaxSheetNameLength);
        if (result.back().isHighSurrogate())
            result.chop(1);
    }
    while (result.startsWith(u'\''))
        result.remove(0, 1);
    while (result.endsWith(u'\''))
        result.chop(1);
    return result.isEmpty() ? QStringLiteral("Tabelle") : result;
}

double XlsxColumnWidth(const QString& longest)
{
    return std::clamp(DisplayLength(longest) + 1, DefaultColumnWidth, MaxColumnWidth);
}

void WriteXlsxFile(const QString& fileName, const QList<XlsxSheet>& sheets)
{
    // libxlsxwriter writes a whole file under a name of its own; the finished bytes
    // then replace the target the way every other file of the program is saved.
    QByteArray bytes;
    {
        const QTemporaryDir work;
        if (!work.isValid())
            throw CannotCreateFile(fileName, ReasonText(LXW_ERROR_CREATING_TMPFILE));
        const QString workFile = work.filePath(QStringLiteral("export.xlsx"));
        const QByteArray workName = QFile::encodeName(workFile);
        const QByteArray tmpdir = QFile::encodeName(work.path());
        lxw_workbook_options options {};
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        lxw_workbook* workbook = workbook_new_opt(workName.constData(), &options);
        if (workbook == nullptr)
            throw CannotCreateFile(fileName, ReasonText(LXW_ERROR_MEMORY_MALLOC_FAILED));
        {
            // Closed (and freed) also when a sheet fails; its file is then thrown away.
            WorkbookPtr open(workbook);
            lxw_format* header = workbook_add_format(workbook);
            format_set_bold(header);
            QStringList taken;
            for (const XlsxSheet& sheet : sheets) {
                const QString name = UniqueName(XlsxSheetName(sheet.name), taken);
                taken.append(name);
                AddSheet(workbook, header, sheet, name, fileName);
            }
            Check(workbook_close(open.release()), fileName);
        }
        bytes = ReadFileBytes(workFile);
    }
    ReplaceFileContent(fileName, bytes);
}

} // namespace tarnel
