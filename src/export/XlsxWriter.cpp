#include "export/XlsxWriter.h"

#include "export/XlsxText.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "text/LoneSurrogates.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>
#include <xlsxwriter.h>

namespace tarnel {

namespace {

// Excel's own limits for a sheet name and a cell's text. Excel counts a cell in UTF-16
// units, libxlsxwriter counts the characters it is given, an escape "_x0001_" as seven:
// the escaped text's UTF-16 units are never fewer than either count.
constexpr qsizetype MaxSheetNameLength = 31;
constexpr qsizetype MaxCellLength = 32767;
const QString CutMark = QStringLiteral("…");
// A day as the table shows it, and the number format that shows a date cell the same
// way (a German Excel shows it as TT.MM.JJJJ).
const QString DayPattern = QStringLiteral("dd.MM.yyyy");
constexpr const char* DayNumberFormat = "dd.mm.yyyy";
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

// Whether the beginning of `text` of `length` units, ended with "…", fits a cell once
// escaped.
bool fitsWhenCut(const QString& text, qsizetype length)
{
    return EncodeXlsxText(text.left(length) + CutMark).size() <= MaxCellLength;
}

// A text cell's content as the workbook holds it (escaped, see EncodeXlsxText; a lone
// surrogate as U+FFFD), cut when a cell cannot hold it all.
struct CellText {
    QString escaped;
    bool cut = false;
};

CellText cellText(const QString& given)
{
    const QString text = ReplaceLoneSurrogates(given);
    QString escaped = EncodeXlsxText(text);
    if (escaped.size() <= MaxCellLength)
        return { std::move(escaped), false };
    // The places between two characters where the text may be cut: never inside a
    // surrogate pair, and never beyond the limit, since each character takes a unit at
    // least. An escape is made after the cut, so none is split.
    std::vector<qsizetype> places;
    const qsizetype last = std::min(text.size(), MaxCellLength - CutMark.size());
    for (qsizetype i = 0; i <= last; ++i) {
        if (i == 0 || i == text.size() || !(text[i - 1].isHighSurrogate() && text[i].isLowSurrogate()))
            places.push_back(i);
    }
    // A longer beginning never takes fewer units than a shorter one, so halving finds
    // the longest that fits; the empty one always does.
    size_t fits = 0;
    size_t tooLong = places.size();
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (fitsWhenCut(text, places[middle]))
            fits = middle;
        else
            tooLong = middle;
    }
    return { EncodeXlsxText(text.left(places[fits]) + CutMark), true };
}

// The whole number a Number column's cell holds, written as QString::number writes it
// ("12", "-3"; not "012", "+3" or "1.0", whose digits a number cell would not show);
// nothing for any other text.
std::optional<double> wholeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    // Beyond 2^53 a double no longer holds every whole number.
    constexpr qlonglong exact = 1LL << 53;
    if (!ok || number > exact || number < -exact || QString::number(number) != text)
        return std::nullopt;
    return static_cast<double>(number);
}

// The day a Date column's cell holds as "dd.MM.yyyy"; nothing for any other text, and
// for days before 1900, which Excel's dates do not reach.
std::optional<lxw_datetime> day(const QString& text)
{
    const QDate date = QDate::fromString(text, DayPattern);
    if (!date.isValid() || date.year() < 1900 || date.toString(DayPattern) != text)
        return std::nullopt;
    return lxw_datetime { date.year(), date.month(), date.day(), 0, 0, 0 };
}

// The formats every sheet of a workbook shares.
struct Formats {
    lxw_format* header = nullptr; // bold
    lxw_format* day = nullptr; // a date shown as DayNumberFormat
};

// Writes one cell below the header: a number or a date where its column is one and the
// text wholly such a value, else its text, cut where it must be. Returns whether it was
// cut.
bool WriteCell(lxw_worksheet* worksheet, const Formats& formats, lxw_row_t row, lxw_col_t col, XlsxColumn column,
    const QString& text, const QString& fileName)
{
    if (column == XlsxColumn::Number) {
        if (const std::optional<double> number = wholeNumber(text)) {
            Check(worksheet_write_number(worksheet, row, col, *number, nullptr), fileName);
            return false;
        }
    } else if (column == XlsxColumn::Date) {
        if (std::optional<lxw_datetime> date = day(text)) {
            Check(worksheet_write_datetime(worksheet, row, col, &*date, formats.day), fileName);
            return false;
        }
    }
    const CellText cell = cellText(text);
    Check(worksheet_write_string(
              worksheet, row, col, cell.escaped.toUtf8().constData(), row == 0 ? formats.header : nullptr),
        fileName);
    return cell.cut;
}

void AddSheet(lxw_workbook* workbook, const Formats& formats, const XlsxSheet& sheet, const QString& name,
    const QString& fileName, QList<XlsxCutCell>& cut)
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
            // The header is always text.
            const XlsxColumn column = row == 0 ? XlsxColumn::Text : sheet.columns.value(col, XlsxColumn::Text);
            if (WriteCell(worksheet, formats, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), column,
                    cells[col], fileName))
                cut.append(XlsxCutCell { name, XlsxCellReference(row, col) });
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

QString XlsxCellReference(qsizetype row, qsizetype column)
{
    QString letters;
    for (qsizetype rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(static_cast<char16_t>(u'A' + (rest - 1) % 26)));
    return letters + QString::number(row + 1);
}

QList<XlsxCutCell> WriteXlsxFile(const QString& fileName, const QList<XlsxSheet>& sheets)
{
    QList<XlsxCutCell> cut;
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
            Formats formats { workbook_add_format(workbook), workbook_add_format(workbook) };
            format_set_bold(formats.header);
            format_set_num_format(formats.day, DayNumberFormat);
            QStringList taken;
            for (const XlsxSheet& sheet : sheets) {
                const QString name = UniqueName(XlsxSheetName(sheet.name), taken);
                taken.append(name);
                AddSheet(workbook, formats, sheet, name, fileName, cut);
            }
            Check(workbook_close(open.release()), fileName);
        }
        bytes = ReadFileBytes(workFile);
    }
    ReplaceFileContent(fileName, bytes);
    return cut;
}

QString CutCellsMessage(const QList<XlsxCutCell>& cut)
{
    if (cut.isEmpty())
        return QString();
    const QString limit = QStringLiteral("32.767");
    if (cut.size() == 1)
        return QStringLiteral("Zelle %1 im Blatt „%2“ war länger, als eine Excel-Zelle fasst (%3 Zeichen), und wurde "
                              "gekürzt; sie endet mit „…“.")
            .arg(cut[0].cell, cut[0].sheet, limit);
    // The first few by name, those of one sheet together: "C12, C14 im Blatt „a“; B3 im Blatt „b“".
    constexpr qsizetype Named = 3;
    const qsizetype named = std::min(Named, cut.size());
    QStringList groups;
    for (qsizetype i = 0; i < named;) {
        const QString& sheet = cut[i].sheet;
        QStringList cells;
        for (; i < named && cut[i].sheet == sheet; ++i)
            cells.append(cut[i].cell);
        groups.append(cells.join(QStringLiteral(", ")) + QStringLiteral(" im Blatt „") + sheet + u'“');
    }
    QString which = groups.join(QStringLiteral("; "));
    if (cut.size() > named)
        which += QStringLiteral(" und %1 weitere").arg(cut.size() - named);
    return QStringLiteral("%1 Zellen waren länger, als eine Excel-Zelle fasst (%2 Zeichen), und wurden gekürzt; sie "
                          "enden mit „…“: %3.")
        .arg(QString::number(cut.size()), limit, which);
}

} // namespace tarnel
