/*
 * Turns harvested suggestions into table rows and gives each column its header, text and number.
 * TableRows makes the rows of one list of lines; JoinedTableRows merges the rows of several
 * sources by suggestion. A source's number ties the parts together: it is the bit in a row's
 * sources, the index in positions and TableSourceNames(), and the place among the position
 * columns, so these orders have to agree. A number of 0 stands for an unknown value and shows as
 * an empty cell.
 */
#include "results/TableRow.h"

#include <array>

namespace tarnel {

const TableColumns& OneSourceColumns()
{
    static const TableColumns columns { TableColumn::Suggestion, TableColumn::Keyword, TableColumn::Group,
        TableColumn::Hits, TableColumn::BestPosition, TableColumn::Source, TableColumn::FirstSeen, TableColumn::New };
    return columns;
}

// Bit i of `sources` adds the position column of source i: 5 (bits 0 and 2) puts Google and
// YouTube between "Quellen" and "Keyword", and 0 adds none.
TableColumns AllSourcesColumns(unsigned sources)
{
    static constexpr TableColumn positions[TableSourceCount] { TableColumn::GooglePosition,
        TableColumn::BingPosition, TableColumn::YouTubePosition, TableColumn::AmazonPosition };
    TableColumns columns { TableColumn::Suggestion, TableColumn::Sources };
    for (int source = 0; source < TableSourceCount; ++source) {
        if (sources & (1U << source))
            columns.push_back(positions[source]);
    }
    columns.insert(columns.end(),
        { TableColumn::Keyword, TableColumn::Group, TableColumn::Hits, TableColumn::FirstSeen, TableColumn::New });
    return columns;
}

const QStringList& TableSourceNames()
{
    static const QStringList names { QStringLiteral("Google"), QStringLiteral("Bing"), QStringLiteral("YouTube"),
        QStringLiteral("Amazon") };
    return names;
}

std::optional<int> TableSourceIndex(QStringView name)
{
    // The whole name must match, whatever its case; a part such as "goo" gives nothing, so the
    // filter takes "quelle:goo" as an ordinary word.
    for (int i = 0; i < TableSourceCount; ++i) {
        if (TableSourceNames()[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

const QString& TableHeader(TableColumn column)
{
    // A source's position column is headed by the source's name alone: the header
    // "Quellen" and the cells' numbers say what it holds.
    static const QStringList headers { QStringLiteral("Suchvorschlag"), QStringLiteral("Keyword"),
        QStringLiteral("Gruppe"), QStringLiteral("Treffer"), QStringLiteral("Beste Position"), QStringLiteral("Quelle"),
        QStringLiteral("Erstmals gesehen"), QStringLiteral("Neu"), QStringLiteral("Quellen"), QStringLiteral("Google"),
        QStringLiteral("Bing"), QStringLiteral("YouTube"), QStringLiteral("Amazon") };
    // The enumerator's value is the index, so the list has to follow the order of TableColumn, and
    // a new column needs its header at the same place.
    return headers[static_cast<int>(column)];
}

QStringList TableHeaders(const TableColumns& columns)
{
    QStringList headers;
    for (const TableColumn column : columns)
        headers.append(TableHeader(column));
    return headers;
}

std::optional<TableColumn> TableColumnNamed(QStringView header, const TableColumns& columns)
{
    for (const TableColumn column : columns) {
        if (TableHeader(column) == header)
            return column;
    }
    return std::nullopt;
}

// Returns a reference into the row, so the ranking can hold views instead of copies while the row
// stands. A number column would get the suggestion from the default case; CellText rules those out
// first.
const QString& CellTextOf(const TableRow& row, TableColumn column)
{
    switch (column) {
    case TableColumn::Keyword:
        return row.keyword;
    case TableColumn::Group:
        return row.group;
    case TableColumn::Source:
    case TableColumn::Sources:
        return row.source;
    default:
        return row.suggestion;
    }
}

int CellNumber(const TableRow& row, TableColumn column)
{
    switch (column) {
    case TableColumn::Hits:
        return row.hits;
    case TableColumn::FirstSeen:
        // The Julian day makes dates comparable as plain numbers: 1 January 2000 is 2451545, and
        // the next day is one more.
        return row.firstSeen.isValid() ? static_cast<int>(row.firstSeen.toJulianDay()) : 0;
    case TableColumn::New:
        return row.fresh ? 1 : 0;
    case TableColumn::GooglePosition:
    case TableColumn::BingPosition:
    case TableColumn::YouTubePosition:
    case TableColumn::AmazonPosition:
        // The position columns follow one another in source order, so the distance from the first
        // is the source's number: 2 for YouTube.
        return row.positions[static_cast<size_t>(static_cast<int>(column) - static_cast<int>(TableColumn::GooglePosition))];
    default:
        return row.bestPosition;
    }
}

QString CellText(const TableRow& row, TableColumn column)
{
    if (column == TableColumn::FirstSeen)
        return row.firstSeen.isValid() ? row.firstSeen.toString(u"dd.MM.yyyy") : QString();
    if (column == TableColumn::New)
        return row.fresh ? QStringLiteral("ja") : QString();
    if (!IsNumberColumn(column))
        return CellTextOf(row, column);
    const int number = CellNumber(row, column);
    return number > 0 ? QString::number(number) : QString();
}

namespace {

QHash<QString, QString> GroupsOf(const QuestionOverview& overview)
{
    QHash<QString, QString> groupOf;
    qsizetype members = 0;
    for (const OverviewGroup& group : overview.groups)
        members += group.members.size();
    // Made once at its full size: a hundred thousand suggestions would grow it many times.
    groupOf.reserve(members);
    // A suggestion listed in two groups ends up with the later one, since insert replaces the
    // value.
    for (const OverviewGroup& group : overview.groups)
        for (const QString& member : group.members)
            groupOf.insert(member, group.word);
    return groupOf;
}

} // namespace

void SetGroups(std::vector<TableRow>& rows, const QuestionOverview& overview)
{
    const QHash<QString, QString> groupOf = GroupsOf(overview);
    // A suggestion without a group gets an empty text, which also wipes one left from an earlier
    // overview.
    for (TableRow& row : rows)
        row.group = groupOf.value(row.suggestion);
}

std::vector<TableRow> TableRows(const QStringList& lines, const HarvestFacts& facts, const QuestionOverview& overview)
{
    const QHash<QString, QString> groupOf = GroupsOf(overview);

    std::vector<TableRow> rows;
    rows.reserve(static_cast<size_t>(lines.size()));
    for (const QString& line : lines) {
        if (IsBlankLine(line))
            continue;
        const auto known = facts.constFind(line);
        // A line without facts still becomes a row, with just its suggestion and group. A line
        // that occurs twice gives two rows here, unlike in JoinedTableRows.
        TableRow row = known != facts.cend() ? *known : TableRow { line };
        row.group = groupOf.value(line);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows stand in the order in which their suggestions first appear: the lists a, b and b, c give a,
// b, c, where b has the hits of both added up, its position in each and the earlier date.
std::vector<TableRow> JoinedTableRows(const std::vector<SourceRows>& sources, const QuestionOverview& overview)
{
    size_t most = 0;
    for (const SourceRows& source : sources)
        most += source.rows.size();
    QHash<QString, size_t> rowOf;
    rowOf.reserve(static_cast<qsizetype>(most));
    std::vector<TableRow> rows;
    rows.reserve(most);
    // Per row: the sources whose history knows it, and of them those that saw it first
    // in their last run.
    std::vector<std::pair<unsigned, unsigned>> seen;
    seen.reserve(most);
    for (const SourceRows& source : sources) {
        const unsigned bit = 1U << source.source;
        for (const TableRow& from : source.rows) {
            if (IsBlankLine(from.suggestion))
                continue;
            size_t at = rows.size();
            if (const auto known = rowOf.constFind(from.suggestion); known != rowOf.cend()) {
                at = *known;
            } else {
                rowOf.insert(from.suggestion, at);
                rows.push_back(TableRow { from.suggestion });
                seen.emplace_back(0, 0);
            }
            TableRow& row = rows[at];
            if (row.sources & bit) {
                // A line twice in one list: the first counts, as in the history.
                continue;
            }
            row.sources |= bit;
            row.positions[static_cast<size_t>(source.source)] = from.bestPosition;
            // The first source that has a keyword for the suggestion gives it, so the order of
            // `sources` matters.
            if (row.keyword.isEmpty())
                row.keyword = from.keyword;
            row.hits += from.hits;
            if (from.firstSeen.isValid()) {
                if (!row.firstSeen.isValid() || from.firstSeen < row.firstSeen)
                    row.firstSeen = from.firstSeen;
                seen[at].first |= bit;
                if (from.fresh)
                    seen[at].second |= bit;
            }
        }
    }
    // "Google, YouTube" for every set of sources, made once: the rows share these texts.
    std::array<QString, 1U << TableSourceCount> sourcesText;
    // The bit set is the index: Google is bit 0 and YouTube bit 2, so their text stands at 5.
    // Index 0 stays empty, as each row has at least one source.
    for (unsigned set = 1; set < sourcesText.size(); ++set) {
        QStringList names;
        for (int s = 0; s < TableSourceCount; ++s) {
            if (set & (1U << s))
                names.append(TableSourceNames()[s]);
        }
        sourcesText[set] = names.join(QStringLiteral(", "));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        TableRow& row = rows[i];
        row.source = sourcesText[row.sources];
        // New means that every source with a date for the row saw it first in its last run. If
        // Google and Bing have dates (3) but just Google's is new (1), the sets differ and the row
        // is not new; without a date both are 0, and it is not new either.
        row.fresh = seen[i].second != 0 && seen[i].first == seen[i].second;
    }
    SetGroups(rows, overview);
    return rows;
}

} // namespace tarnel
