// The filter of the page "Tabelle" over rows of the table, against a plain reference
// kept here: a row is shown when every word and phrase it asks for stands inside one of
// the row's cells (never across two), no excluded one does, "neu:" / "-neu:" agree
// with the row's freshness, and "quelle:NAME" / "-quelle:NAME" with the sources that
// brought it. The filter text is written from the same words in other
// orders and with other blanks between them; the decision stays. An empty filter, or
// one of blanks only, shows every row.
//
// Input (UTF-8): the first line holds the filter's words, separated by TABs, each as
// typed ("kaffee", "-tee", "\"zwei wörter\"", "-\"x", "neu:"); inside a phrase "\n" and
// "\t" stand for a line break and a TAB, so that a phrase can try to reach into the next
// cell. Each further line is a row, its cells separated by TABs: suggestion, keyword,
// group, source, first seen (dd.MM.yyyy), new ("ja"), the sources that brought it (their
// names, "google,youtube"); a line without a suggestion is no row.

#include "FuzzCheck.h"
#include "overview/FullCaseFold.h"
#include "results/ResultTable.h"
#include "results/TableRow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using tarnel::TableRow;

struct Word {
    enum class Kind { Text, Phrase, Novelty, Source };
    Kind kind = Kind::Text;
    bool excluded = false;
    QString text; // a word as typed, a phrase's content
    int source = 0; // for Kind::Source: the source asked for
    bool open = false; // a phrase typed without its closing quote
};

// What the filter takes for a line break: it parts words as a blank does.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029';
}

// The words of the first line, made what they say: a word holds no blank, no control and
// no leading quote, a phrase no quote inside.
std::vector<Word> wordsOf(const QString& line)
{
    std::vector<Word> words;
    for (QString typed : line.split(u'\t')) {
        typed.remove(u'\r');
        while (!typed.isEmpty() && (typed.front().isSpace() || isControl(typed.front())))
            typed.remove(0, 1);
        Word word;
        word.excluded = typed.startsWith(u'-');
        QString rest = word.excluded ? typed.mid(1) : typed;
        if (rest.startsWith(u'"')) {
            word.kind = Word::Kind::Phrase;
            rest.remove(0, 1);
            word.open = !rest.endsWith(u'"');
            rest.remove(u'"');
            rest.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            rest.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        } else {
            rest.removeIf([](QChar c) { return c.isSpace() || isControl(c); });
            while (rest.startsWith(u'"') || (!word.excluded && rest.startsWith(u'-')))
                rest.remove(0, 1);
            if (rest.isEmpty() && !word.excluded)
                continue;
            const QString folded = tarnel::MatchingForm(rest);
            if (folded == u"neu:")
                word.kind = Word::Kind::Novelty;
            const std::optional<int> source
                = folded.startsWith(u"quelle:") ? tarnel::TableSourceIndex(folded.mid(7)) : std::nullopt;
            if (source) {
                word.kind = Word::Kind::Source;
                word.source = *source;
            }
        }
        word.text = rest;
        words.push_back(word);
    }
    return words;
}

// The filter text of the words in this order; the last phrase may stay open.
QString filterText(const std::vector<Word>& words, const std::vector<std::size_t>& order, const QString& blank)
{
    QString text;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Word& word = words[order[i]];
        if (i > 0)
            text += blank;
        if (word.excluded)
            text += u'-';
        if (word.kind == Word::Kind::Phrase)
            text += u'"' + word.text + (word.open && i + 1 == order.size() ? QString() : QStringLiteral("\""));
        else
            text += word.text;
    }
    return text;
}

// The cells the filter searches, each on its own.
QStringList searchedCells(const TableRow& row)
{
    QStringList cells;
    for (const tarnel::TableColumn column : { tarnel::TableColumn::Suggestion, tarnel::TableColumn::Keyword,
             tarnel::TableColumn::Group, tarnel::TableColumn::Source, tarnel::TableColumn::FirstSeen })
        cells.append(tarnel::MatchingForm(tarnel::CellText(row, column)));
    return cells;
}

bool inOneCell(const QStringList& cells, const QString& text)
{
    return std::ranges::any_of(cells, [&text](const QString& cell) { return cell.contains(text); });
}

// What a word or phrase asks for: a line break or another control, with the blanks
// next to it, is one blank (a phrase pasted over two lines), and the blanks at its ends
// ask nothing.
QString askedFor(const QString& typed)
{
    const QString folded = tarnel::MatchingForm(typed);
    QString text;
    for (qsizetype at = 0; at < folded.size();) {
        qsizetype end = at;
        bool control = false;
        while (end < folded.size() && (folded[end].isSpace() || isControl(folded[end])))
            control = isControl(folded[end++]) || control;
        if (end == at)
            text += folded[end++];
        else
            text += control ? QStringLiteral(" ") : folded.mid(at, end - at);
        at = end;
    }
    return text.trimmed();
}

// Why the reference hides the row; empty when it shows it.
const char* refusal(const std::vector<Word>& words, const TableRow& row)
{
    const QStringList cells = searchedCells(row);
    for (const Word& word : words) {
        if (word.kind == Word::Kind::Novelty) {
            if (word.excluded == row.fresh)
                return word.excluded ? "\"-neu:\" never shows a new row" : "\"neu:\" shows only new rows";
            continue;
        }
        if (word.kind == Word::Kind::Source) {
            const bool brought = (row.sources & (1U << word.source)) != 0;
            if (word.excluded == brought)
                return word.excluded ? "\"-quelle:\" never shows a row the source brought"
                                     : "\"quelle:\" shows only rows the source brought";
            continue;
        }
        const QString text = askedFor(word.text);
        if (text.isEmpty())
            continue;
        const bool held = inOneCell(cells, text);
        if (!word.excluded && !held)
            return "a row matched by a word or phrase holds it inside one cell";
        if (word.excluded && held)
            return "an excluded word or phrase never matches a row holding it";
    }
    return nullptr;
}

TableRow rowOf(const QString& line, int index)
{
    QStringList cells = line.split(u'\t');
    for (QString& cell : cells)
        cell.remove(u'\r');
    cells.resize(7);
    TableRow row;
    row.suggestion = cells[0];
    row.keyword = cells[1];
    row.group = cells[2];
    row.source = cells[3];
    row.firstSeen = QDate::fromString(cells[4], u"dd.MM.yyyy");
    row.fresh = cells[5] == u"ja";
    for (const QString& name : cells[6].split(u','))
        if (const std::optional<int> source = tarnel::TableSourceIndex(name))
            row.sources |= 1U << *source;
    row.hits = index + 1; // tells the rows apart; the filter does not search it
    return row;
}

// The rows shown, by their index.
std::vector<int> shownRows(tarnel::ResultTable& table, const QString& filter)
{
    table.setFilter(filter);
    std::vector<int> shown;
    for (qsizetype i = 0; i < table.shownCount(); ++i)
        shown.push_back(table.shownRow(i).hits - 1);
    return shown;
}

QString shownList(const std::vector<int>& rows)
{
    QString text;
    for (const int row : rows)
        text += QString::number(row) + u' ';
    return text;
}

QString described(const QString& filter, const TableRow& row)
{
    return QStringLiteral("filter \"%1\", row %2 | %3 | %4 | %5 | %6 | %7")
               .arg(filter, QString::number(row.hits - 1), row.suggestion, row.keyword, row.group, row.source,
                   tarnel::CellText(row, tarnel::TableColumn::FirstSeen))
        + (row.fresh ? QStringLiteral(" | neu") : QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(u'\n');
    const std::vector<Word> words = wordsOf(lines[0]);
    // The table has no row for a blank line of the suggestion list.
    std::vector<TableRow> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        TableRow row = rowOf(lines[i], static_cast<int>(rows.size()));
        if (!row.suggestion.trimmed().isEmpty())
            rows.push_back(row);
    }

    tarnel::ResultTable table;
    table.setRows(rows);

    for (const QString& empty : { QString(), QStringLiteral(" \t\n\u3000 ") }) {
        FuzzRequire(shownRows(table, empty).size() == rows.size(), "the empty filter shows every row",
            QStringLiteral("filter \"%1\"").arg(empty));
    }

    std::vector<std::size_t> order(words.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const QString given = filterText(words, order, QStringLiteral(" "));
    const std::vector<int> shown = shownRows(table, given);

    // The same words in other orders, with other blanks between them.
    std::vector<std::size_t> reversed(order.rbegin(), order.rend());
    std::vector<std::size_t> rotated = order;
    if (!rotated.empty())
        std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    for (const auto& [other, blank] :
        { std::pair { reversed, QStringLiteral("\n") }, std::pair { rotated, QStringLiteral("\u3000\t") } }) {
        const QString otherText = filterText(words, other, blank);
        const std::vector<int> otherShown = shownRows(table, otherText);
        FuzzRequire(otherShown == shown, "a filter's decision does not depend on the order of its words",
            QStringLiteral("\"%1\" shows rows %2, \"%3\" rows %4")
                .arg(given, shownList(shown), otherText, shownList(otherShown)));
    }

    std::size_t next = 0;
    for (const TableRow& row : rows) {
        const bool isShown = next < shown.size() && shown[next] == row.hits - 1;
        if (isShown)
            ++next;
        const char* why = refusal(words, row);
        if (isShown && why != nullptr)
            FuzzFailure(why, described(given, row));
        if (!isShown && why == nullptr)
            FuzzFailure("a row that holds every word asked for, each in one cell, and none excluded is shown",
                described(given, row));
    }
    FuzzRequire(next == shown.size(), "the table shows its rows in the list's order", shownList(shown));
    return 0;
}
