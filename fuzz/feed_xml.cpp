// Reads the bytes as a downloaded feed file, as the question harvest does. Either the
// items become well-formed rows of the result grid, or the refresh fails with one of
// the feed reader's messages, a parse error in its fixed shape and without any text
// of the feed taken as a placeholder.

#include "FuzzCheck.h"
#include "feeds/rssreader.h"
#include "platform/AppError.h"

#include <QList>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using tarnel::StringGridModel;

// The feed file: a file in memory, rewritten for every input.
const QString& feedFile()
{
    static const QString name = [] {
        const int fd = memfd_create("feed", 0);
        if (fd < 0)
            FuzzFailure("no in-memory file for the feed");
        return QStringLiteral("/proc/self/fd/%1").arg(fd);
    }();
    return name;
}

void writeFeedFile(const QByteArray& bytes)
{
    const int fd = feedFile().section(u'/', -1).toInt();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0) != bytes.size())
        FuzzFailure("the feed file cannot be written");
}

// Plain printable ASCII in lines, read as UTF-8: the source lines are known without
// decoding, so the excerpt of a parse error can be checked against them.
bool isPlainAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\r' && c != '\n')
            return false;
    return !bytes.isEmpty() && !bytes.toLower().contains("encoding");
}

// Line `number` (from 1) of the text: a line ends at LF, CR LF or a lone CR, as an
// editor shows the file.
QString sourceLine(const QByteArray& bytes, int number)
{
    QByteArray text = bytes;
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    const QList<QByteArray> lines = text.split('\n');
    if (number < 1 || number > lines.size())
        return {};
    return QString::fromLatin1(lines[number - 1]);
}

// "%1", "%s" and the like in the message: each must come from the feed itself.
void checkNoPlaceholder(const QString& message, const QByteArray& input)
{
    static const QRegularExpression placeholder(QStringLiteral("%[0-9A-Za-z]"));
    QByteArray text = input;
    text.replace('\0', QByteArray()); // UTF-16 and UTF-32 feeds
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(message))
        FuzzRequire(text.contains(match.captured().toLatin1()), "no placeholder is left in the message", message);
}

void checkParseError(const QString& message, const QByteArray& input)
{
    static const QRegularExpression shape(QStringLiteral("^([^\r\n]+)\r\nZeile: ([1-9][0-9]*)\r\n([^\r\n]*)$"));
    const QRegularExpressionMatch parts = shape.match(message);
    FuzzRequire(
        parts.hasMatch(), "a parse error reads: reason, CR LF, \"Zeile: \" and the line, CR LF, the excerpt", message);
    const QString excerpt = parts.captured(3);
    FuzzRequire(excerpt.size() <= 40, "the excerpt is at most 40 characters of the faulty line", message);
    if (isPlainAscii(input)) {
        const QString line = sourceLine(input, parts.captured(2).toInt());
        FuzzRequire(excerpt == line.left(40), "the excerpt is the start of the line the message names", message);
    }
}

void checkOtherError(const QString& message)
{
    static const QRegularExpression fieldError(
        QStringLiteral("^Element \"([^\"\r\n]+:)?(title|link|description)\" enthält keinen einzelnen Textknoten$"));
    static const QRegularExpression nodeError(QStringLiteral(
        "^Ein Knoten vom Typ \"(Text|CDATA-Abschnitt|Kommentar|Verarbeitungsanweisung|Knoten|leer)\" kann kein "
        "Element \"title\" enthalten$"));
    FuzzRequire(fieldError.match(message).hasMatch() || nodeError.match(message).hasMatch(),
        "a feed that parses fails only on a field that is no single text or on a node that is no element", message);
}

void checkCell(const QString& cell)
{
    FuzzRequire(!cell.contains(QChar(0)) && QStringView(cell).isValidUtf16(), "a cell is text without NUL", cell);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    writeFeedFile(bytes);

    StringGridModel grid;
    grid.setColCount(4);
    grid.setRowCount(1);
    tarnel::TextBoxModel workList;
    tarnel::CursorModel cursor;
    const QString appDir;
    const tarnel::Settings settings;
    tarnel::Trss_reader reader({ grid, workList, cursor, appDir }, settings);

    try {
        reader.ReadFeedFile(feedFile());
    } catch (const tarnel::AppError& error) {
        const QString& message = error.message();
        checkNoPlaceholder(message, bytes);
        if (message.contains(QStringLiteral("\r\nZeile: "))) {
            FuzzRequire(grid.rowCount() == 1, "a feed that does not parse adds no row", message);
            checkParseError(message, bytes);
        } else {
            checkOtherError(message);
        }
    }

    // Every item read is one row: its number, then title, description and link.
    const auto& items = reader.lv.items();
    FuzzRequire(static_cast<qsizetype>(items.size()) == grid.rowCount() - 1, "every item read is one grid row");
    for (int row = 1; row < grid.rowCount(); ++row) {
        const auto& item = items[static_cast<size_t>(row - 1)];
        FuzzRequire(grid.cell(0, row) == QString::number(row), "a row starts with its own number");
        FuzzRequire(item.subItems.size() == 2 && grid.cell(1, row) == item.caption
                && grid.cell(2, row) == item.subItems[1] && grid.cell(3, row) == item.subItems[0],
            "a row holds the item's title, description and link", item.caption);
        for (int col = 1; col < 4; ++col)
            checkCell(grid.cell(col, row));
    }
    return 0;
}
