#pragma once

#include "overview/QuestionOverview.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace tarnel {

// The columns the page "Tabelle" can show. One source's table shows the first eight in
// this order; the table of every source (Alle) shows AllSourcesColumns().
enum class TableColumn {
    Suggestion,
    Keyword,
    Group,
    Hits,
    BestPosition,
    Source,
    FirstSeen,
    New,
    Sources, // "Quellen": the sources that brought the suggestion, "Google, YouTube"
    GooglePosition, // the best position at each source, in the sources' order
    BingPosition,
    YouTubePosition,
    AmazonPosition,
};
inline constexpr int TableColumnKinds = 13;

// A choice of columns in the order the table shows them: what the view, the copy, the
// exports and the driver read (header texts, which hold numbers or days).
using TableColumns = std::vector<TableColumn>;
// Suchvorschlag, Keyword, Gruppe, Treffer, Beste Position, Quelle, Erstmals gesehen, Neu.
const TableColumns& OneSourceColumns();
// Suchvorschlag, Quellen, one column a source of `sources` (bit i for source i of
// TableSourceNames, in their fixed order: its best position there), Keyword, Gruppe,
// Treffer, Erstmals gesehen, Neu. A source the project has no data of gets no column.
TableColumns AllSourcesColumns(unsigned sources = 0b1111);

// The suggestion sources a table can join, in their fixed order: Google, Bing, YouTube,
// Amazon. A row's `sources` holds bit i for source i.
inline constexpr int TableSourceCount = 4;
const QStringList& TableSourceNames();
// The source with this name, ignoring case ("youtube"); none for any other text.
std::optional<int> TableSourceIndex(QStringView name);

// The column's header text.
const QString& TableHeader(TableColumn column);
// The header texts of the columns, in order.
QStringList TableHeaders(const TableColumns& columns = OneSourceColumns());
// The column among `columns` with this header text; none for any other text.
std::optional<TableColumn> TableColumnNamed(QStringView header, const TableColumns& columns = OneSourceColumns());
// The column of a source's best position.
constexpr TableColumn PositionColumn(int source)
{
    return static_cast<TableColumn>(static_cast<int>(TableColumn::GooglePosition) + source);
}
constexpr bool IsPositionColumn(TableColumn column)
{
    return column >= TableColumn::GooglePosition && column <= TableColumn::AmazonPosition;
}
// Whether the column holds numbers, shown in digits.
constexpr bool IsNumberColumn(TableColumn column)
{
    return column == TableColumn::Hits || column == TableColumn::BestPosition || IsPositionColumn(column);
}
// Whether the column holds days ("12.12.2026").
constexpr bool IsDateColumn(TableColumn column)
{
    return column == TableColumn::FirstSeen;
}
// Whether the column sorts by CellNumber: the numbers, the dates by their day, "Neu"
// with the new rows first.
constexpr bool SortsByNumber(TableColumn column)
{
    return IsNumberColumn(column) || IsDateColumn(column) || column == TableColumn::New;
}

// One line of the suggestion list with what is known of it. An empty text or a 0 means
// "not known": a line that no harvest of this run brought (typed, pasted, or from a
// harvest whose list has since been edited) has only its text and its group.
struct TableRow {
    QString suggestion {}; // the line of the suggestion list
    QString keyword {}; // the keyword line whose answer held it first
    QString group {}; // the overview's group
    int hits = 0; // how many answers held it
    int bestPosition = 0; // its best place in an answer, 1 = first
    QString source {}; // the service that answered, "Google"; in the table of every source all of them, "Google, YouTube"
    QDate firstSeen {}; // the day of the project's first run with it; invalid when the history has no word of it
    bool fresh = false; // no earlier run of the project and source had it: new in the last harvest
    unsigned sources = 0; // the sources whose list holds it, bit i for TableSourceNames()[i]
    std::array<int, TableSourceCount> positions {}; // its best position at each source; 0 = unknown
    bool operator==(const TableRow&) const = default;
};

// The cell as the table shows it: numbers in digits, the date as "12.12.2026", a new
// suggestion's "Neu" as "ja"; unknown cells empty.
QString CellText(const TableRow& row, TableColumn column);
// The text of a text column's cell (the suggestion for a number column).
const QString& CellTextOf(const TableRow& row, TableColumn column);
// The number a column that SortsByNumber sorts by (a date's Julian day, 1 for a new
// row), 0 when unknown or not new (the best position for another column).
int CellNumber(const TableRow& row, TableColumn column);

// What the last harvest learnt of each suggestion it brought, by the suggestion's text;
// the group is left to the overview, which follows the word files.
using HarvestFacts = QHash<QString, TableRow>;

// The table's rows: one per line of the suggestion list that is not blank, in list
// order (a line twice in the list is two rows), with the harvest's facts where the
// line is one the harvest brought and its group of the overview.
std::vector<TableRow> TableRows(const QStringList& lines, const HarvestFacts& facts, const QuestionOverview& overview);

// The rows of one source's list for the table of every source: what the list knows of
// each suggestion, without its group.
struct SourceRows {
    int source = 0; // index in TableSourceNames()
    std::vector<TableRow> rows;
};

// The table of every source: one row per distinct suggestion (lines that are blank
// left out), in the order they first appear going through the sources in the order
// given (each source's list in its order). A row names the sources that brought it in
// the fixed order ("Google, YouTube"), its best position at each, the keyword of the
// first source that knows one, the hits of all sources added up, the earliest first
// sighting, and "Neu" when every source that knows the suggestion's history saw it
// first in its last run (new to the project, not only to one source).
std::vector<TableRow> JoinedTableRows(const std::vector<SourceRows>& sources, const QuestionOverview& overview);

// Gives each row its group of the overview.
void SetGroups(std::vector<TableRow>& rows, const QuestionOverview& overview);

} // namespace tarnel
