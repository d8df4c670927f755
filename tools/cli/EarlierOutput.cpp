/*
 * Turns the bytes of a former result file into a set of suggestion texts, so order is lost and
 * duplicates merge. The format is found by elimination: the zip signature is tested on the raw
 * bytes, the rest must decode as UTF-8, and then a JSON array, a CSV header line and plain lines
 * are tried in that order. The last step takes any text, so the stricter tests have to come before
 * it. The readers share no state; each gets the whole content and the file name, which it needs
 * only for its error messages.
 */
#include "EarlierOutput.h"

#include "export/CommaText.h"
#include "export/XlsxText.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "xml/XmlDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <zip.h>

#include <map>
#include <memory>

namespace tarnel::cli {

namespace {

// Serves both as the header cell looked for in a workbook and as the key of a suggestion object in
// JSON.
const QString SuggestionColumn = QStringLiteral("suggestion");
// A workbook part larger than this is no earlier output of this program.
constexpr zip_uint64_t MaxPartBytes = 256ULL * 1024 * 1024;

// Returns the error instead of throwing it, so that each caller writes the throw itself and the
// compiler sees that the path ends there.
AppError unreadable(const QString& fileName, const QString& reason)
{
    return AppError(QStringLiteral("Die frühere Ausgabe %1 kann nicht gelesen werden: %2").arg(FullPath(fileName), reason));
}

// One part of the workbook, read whole; empty when the archive has no such part.
std::optional<QByteArray> readPart(zip_t* archive, const char* name, const QString& fileName)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Any failure to find the entry counts as a missing part. The caller decides what that means:
    // the shared strings may be absent, the sheet may not.
    if (zip_stat(archive, name, 0, &stat) != 0)
        return std::nullopt;
    // The size field means something only when its valid flag is set. It is checked before the
    // buffer is allocated, so a small archive that declares a huge part costs no memory.
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > MaxPartBytes)
        throw unreadable(fileName, QStringLiteral("Die Excel-Datei ist zu groß."));
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive, name, 0), zip_fclose);
    if (!file)
        throw unreadable(fileName, QStringLiteral("Die Excel-Datei ist beschädigt."));
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    // The buffer starts uninitialized, so it has to be filled completely. The comparison is
    // signed, which makes the -1 of a failed read differ from the size just as a short read does.
    if (zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
        throw unreadable(fileName, QStringLiteral("Die Excel-Datei ist beschädigt."));
    return bytes;
}

// Parses a part of the workbook; a broken part makes the file unreadable.
XmlDocument parsePart(const QByteArray& bytes, const QString& fileName)
{
    // The parser does not know which file its bytes came from, so its message is wrapped in one
    // that names the file.
    try {
        return XmlDocument::Parse(bytes);
    } catch (const AppError& error) {
        throw unreadable(fileName, QStringLiteral("Die Excel-Datei ist beschädigt. ") + error.message());
    }
}

// The column number (from 0) and row number (from 1) of a cell reference such as "B12".
std::pair<int, int> cellPosition(const QString& reference)
{
    // Letters are read as digits of base 26 that run from 1 to 26. "B12" gives column 2 - 1 = 1
    // and row 12; "AA1" gives 1 * 26 + 1 = 27, so column 26. Without letters the column is -1, and
    // without a valid number the row is 0; the caller drops such cells.
    int column = 0;
    qsizetype i = 0;
    // The bound on the column keeps a long run of letters from overflowing the int: the largest
    // value a step can reach is 19999 * 26 + 26 = 520000. Letters left over then spoil the number,
    // which makes the row 0.
    for (; i < reference.size() && reference[i] >= u'A' && reference[i] <= u'Z' && column < 20000; ++i)
        column = column * 26 + (reference[i].unicode() - u'A' + 1);
    return {column - 1, reference.mid(i).toInt()};
}

// The text of a shared string: its one text, or the texts of its runs.
QString sharedString(const XmlNode& item)
{
    // Only direct texts and the texts of runs count; other children, such as phonetic hints, are
    // passed over. Inline strings have the same structure and are read here too. Decoding happens
    // once, after the pieces are joined.
    QString text;
    for (XmlNode part = item.firstChild(); !part.isNull(); part = part.nextSibling()) {
        if (part.nodeName() == u"t")
            text += part.text();
        else if (part.nodeName() == u"r")
            text += part.childNamed("t").text();
    }
    return DecodeXlsxText(text);
}

// Reads the first sheet into a sparse table, finds the suggestion column by its header and
// collects the cells below it. With "suggestion" in B1 the column is 1, and the text of B2 is
// taken from rows[2][1].
QSet<QString> workbookSuggestions(const QByteArray& bytes, const QString& fileName)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source reads straight from the caller's bytes without copying or owning them, so they
    // must stay alive and unchanged until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* opened = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!opened) {
        // A successful open hands the source over to the archive. Only after a failed one does it
        // still belong to this function and have to be freed here.
        if (source)
            zip_source_free(source);
        throw unreadable(fileName, QStringLiteral("Die Excel-Datei ist beschädigt."));
    }
    // Discarding closes the archive without writing anything, which suits a buffer that is only
    // read.
    const std::unique_ptr<zip_t, void (*)(zip_t*)> archive(opened, zip_discard);

    // The shared strings are loaded before the sheet because its cells of type "s" hold only an
    // index into this list. A workbook without that part leaves the list empty.
    QStringList shared;
    if (const std::optional<QByteArray> part = readPart(archive.get(), "xl/sharedStrings.xml", fileName)) {
        const XmlDocument document = parsePart(*part, fileName);
        for (XmlNode item = document.documentElement().firstChild(); !item.isNull(); item = item.nextSibling()) {
            // Only "si" elements are appended; any other entry would shift the indexes the cells
            // refer to.
            if (item.nodeName() == u"si")
                shared.append(sharedString(item));
        }
    }
    const std::optional<QByteArray> sheet = readPart(archive.get(), "xl/worksheets/sheet1.xml", fileName);
    if (!sheet)
        throw unreadable(fileName, QStringLiteral("Die Excel-Datei hat kein Tabellenblatt."));
    const XmlDocument document = parsePart(*sheet, fileName);

    // Row number -> column -> text, as far as the cells exist.
    std::map<int, std::map<int, QString>> rows;
    const XmlNode data = document.documentElement().childNamed("sheetData");
    for (XmlNode row = data.firstChild(); !row.isNull(); row = row.nextSibling()) {
        for (XmlNode cell = row.firstChild(); !cell.isNull(); cell = cell.nextSibling()) {
            if (cell.nodeName() != u"c")
                continue;
            // The position comes from the cell's own reference, not from counting elements,
            // because a sheet may leave out empty cells and rows.
            const auto [column, rowNumber] = cellPosition(cell.attribute("r"));
            const QString type = cell.attribute("t");
            QString text;
            if (type == u"s")
                text = shared.value(cell.childNamed("v").text().toInt(), QString());
            else if (type == u"inlineStr")
                text = sharedString(cell.childNamed("is"));
            else
                text = DecodeXlsxText(cell.childNamed("v").text());
            if (column >= 0 && rowNumber >= 1)
                rows[rowNumber][column] = text;
        }
    }
    // A sheet without any usable cell is an earlier output with no suggestions, not an error.
    if (rows.empty())
        return {};
    int suggestionColumn = -1;
    // The map is ordered by row number, so its first entry is the topmost row that has cells,
    // whatever their order in the XML. If the header occurs twice, the rightmost column wins.
    for (const auto& [column, text] : rows.begin()->second) {
        if (text == SuggestionColumn)
            suggestionColumn = column;
    }
    // The header must stand in row 1 itself: a sheet whose first filled row is 3 is refused even
    // if that row names the column.
    if (rows.begin()->first != 1 || suggestionColumn < 0)
        throw unreadable(fileName, QStringLiteral("Der Excel-Datei fehlt die Spalte \"suggestion\"."));
    QSet<QString> suggestions;
    for (auto row = std::next(rows.begin()); row != rows.end(); ++row) {
        if (const auto cell = row->second.find(suggestionColumn); cell != row->second.end())
            suggestions.insert(cell->second);
    }
    return suggestions;
}

// The suggestions of a JSON output; nothing when the text is no JSON array at all.
std::optional<QSet<QString>> jsonSuggestions(const QString& text, const QString& fileName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Nothing, unlike an empty set, tells the caller to try the other formats: a plain text may
    // begin with a line such as "[a] b". The text "[]" is an array and gives an empty set.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QSet<QString> suggestions;
    for (const QJsonValue keyword : document.array()) {
        const QJsonValue list = keyword.toObject().value(QStringLiteral("suggestions"));
        // From here on the text is known to be a JSON array, so a wrong entry is an error and no
        // reason to try another format. An entry that is no object ends here as well, since it
        // yields no list.
        if (!list.isArray())
            throw unreadable(fileName, QStringLiteral("Ein Eintrag des JSON-Arrays hat keine Liste \"suggestions\"."));
        // A suggestion is an object of its fields; outputs of earlier versions hold the
        // text alone.
        for (const QJsonValue suggestion : list.toArray())
            suggestions.insert(suggestion.isObject() ? suggestion.toObject().value(SuggestionColumn).toString()
                                                     : suggestion.toString());
    }
    return suggestions;
}

QSet<QString> csvSuggestions(const QString& text, const QString& fileName)
{
    // Expects a text whose first line is one of the known csv headers. EarlierSuggestions checks
    // that, which guarantees at least two fields and so makes the access to the second one valid.
    const std::optional<QList<QStringList>> records = ParseCsvRecords(text);
    if (!records)
        throw unreadable(fileName, QStringLiteral("Die CSV-Datei hat ein nicht geschlossenes Anführungszeichen."));
    // As many fields as the header names (two in outputs of earlier versions); the
    // suggestion is the second.
    const qsizetype fields = records->isEmpty() ? 2 : records->front().size();
    QSet<QString> suggestions;
    // Record 0 is the header. The number in the message counts it as 1, and it counts records
    // rather than lines, since a quoted field may contain line breaks.
    for (qsizetype i = 1; i < records->size(); ++i) {
        const QStringList& record = (*records)[i];
        // A blank line between records is a record with one empty field, so it is refused here
        // too.
        if (record.size() != fields)
            throw unreadable(fileName,
                QStringLiteral("Datensatz %1 der CSV-Datei hat %2 statt %3 Felder.")
                    .arg(QString::number(i + 1), QString::number(record.size()), QString::number(fields)));
        // The csv output puts a "'" before a text that starts like a formula, but a text
        // of its own can begin with "'=" too: the field is then known both ways, so
        // neither reads as new again at every run.
        const QString& field = record[1];
        // The quote is removed only before a formula start: "'=a" adds both "=a" and "'=a", while
        // "'tis" adds only itself.
        if (field.startsWith(u'\'') && StartsLikeAFormula(QStringView(field).mid(1)))
            suggestions.insert(field.mid(1));
        suggestions.insert(field);
    }
    return suggestions;
}

QSet<QString> textSuggestions(const QString& text)
{
    QSet<QString> suggestions;
    QStringList lines = text.split(u'\n');
    // A final line break leaves one empty piece behind: "a\nb\n" splits into "a", "b" and "". Only
    // that one is removed. Splitting an empty text still gives one piece, so back() is valid.
    if (lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        suggestions.insert(line);
    }
    return suggestions;
}

} // namespace

// Walks the text once, and each pass of the loop handles a quoted field, a comma, a record end or
// one plain character. The input a,"b""c" gives one record with the fields a and b"c.
std::optional<QList<QStringList>> ParseCsvRecords(QStringView text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool inRecord = false; // something of the current record has been read
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        // A CR counts as a record end only together with the LF after it; a lone CR is part of the
        // field.
        const bool recordEnds = text[i] == u'\n' || text.sliced(i).startsWith(u"\r\n");
        // After a record end this is false, so a final line break adds no empty record. After "a,"
        // it is true, and the last record becomes "a" and an empty field.
        inRecord = !recordEnds;
        // A quote opens a quoted field only at the field's start; in a"b it is an ordinary
        // character.
        if (text[i] == u'"' && field.isEmpty()) {
            // A quoted field: up to the quote that is not doubled.
            for (++i;; ++i) {
                if (i >= size)
                    return std::nullopt;
                if (text[i] == u'"') {
                    if (i + 1 < size && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            // After the closing quote only a comma, a record end or the end of the text may
            // follow. The field is not stored yet: the next pass, or the end of the function, does
            // that.
            if (i < size && text[i] != u',' && text[i] != u'\n' && !text.sliced(i).startsWith(u"\r\n"))
                return std::nullopt;
            continue;
        }
        if (text[i] == u',') {
            // The exchange also empties the field, which the test for an opening quote relies on.
            record.append(std::exchange(field, {}));
            ++i;
        } else if (recordEnds) {
            record.append(std::exchange(field, {}));
            records.append(std::exchange(record, {}));
            i += text[i] == u'\n' ? 1 : 2;
        } else {
            field += text[i];
            ++i;
        }
    }
    if (inRecord)
        records.append(record << field);
    return records;
}

QSet<QString> EarlierSuggestions(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.startsWith("PK\x03\x04"))
        return workbookSuggestions(bytes, fileName);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    // The decoder knows of invalid bytes only after it has decoded, so the question must follow
    // the conversion.
    if (decoder.hasError())
        throw unreadable(fileName, QStringLiteral("Sie ist weder eine Excel-Datei noch Text in UTF-8."));
    // Leading white space is ignored for this test only; the readers get the text as it is.
    if (text.trimmed().startsWith(u'[')) {
        if (std::optional<QSet<QString>> suggestions = jsonSuggestions(text, fileName))
            return *suggestions;
    }
    // The csv header of this version, or of earlier ones without the counts.
    for (const QString& header :
        { QStringLiteral("keyword,suggestion,hits,best_position,source"), QStringLiteral("keyword,suggestion") }) {
        if (!text.startsWith(header))
            continue;
        // The header must fill its line. A plain text that begins with "keyword,suggestions"
        // leaves "s" here and is read as text.
        const QStringView rest = QStringView(text).sliced(header.size());
        if (rest.isEmpty() || rest.startsWith(u'\n') || rest.startsWith(u"\r\n"))
            return csvSuggestions(text, fileName);
    }
    return textSuggestions(text);
}

QSet<QString> ReadEarlierSuggestions(const QString& fileName)
{
    QByteArray bytes;
    // Only the reading is wrapped, to name the option the file came from. Errors about the content
    // pass through unchanged, as they name the file already.
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const AppError& error) {
        throw AppError(QStringLiteral("--since: ") + error.message());
    }
    return EarlierSuggestions(bytes, fileName);
}

} // namespace tarnel::cli
