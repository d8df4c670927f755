/*
 * Turns one table into the bytes of a csv text or an Excel workbook, the latter by way of a
 * temporary file.
 */
#include "Sheet.h"

#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QTemporaryDir>

namespace tarnel::cli {

QByteArray SheetCsvBytes(const XlsxSheet& sheet, FormulaGuard guard)
{
    QString out;
    for (const QStringList& row : sheet.rows)
        out += CommaText(row, guard) + QStringLiteral("\r\n");
    return out.toUtf8();
}

QByteArray SheetWorkbookBytes(const XlsxSheet& sheet, QString* cutNotice)
{
    // The folder and its file are deleted when this object goes out of scope, also on an
    // exception, so the bytes must be read before returning.
    const QTemporaryDir work;
    if (!work.isValid())
        throw AppError(QStringLiteral("Kein Platz für die temporäre Excel-Datei: ") + work.errorString());
    const QString file = work.filePath(QStringLiteral("ergebnis.xlsx"));
    const QList<XlsxCutCell> cut = WriteXlsxFile(file, { sheet });
    if (cutNotice != nullptr)
        *cutNotice = CutCellsMessage(cut);
    return ReadFileBytes(file);
}

} // namespace tarnel::cli
