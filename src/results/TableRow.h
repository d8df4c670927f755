#pragma once

#include "overview/QuestionOverview.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tarnel {

// The columns of the page "Tabelle", in their order.
enum class TableColumn { Suggestion, Keyword, Group, Hits, BestPosition, Source, FirstSeen, New };
inline constexpr int TableColumnCount = 8;

// The header texts, in column order.
const QStringList& TableHeaders();
// The column with this header text; none for any other text.
std::optional<TableColumn> TableColumnNamed(QStringView header);
// Whether the column holds numbers, shown in digits.
constexpr bool IsNumberColumn(TableColumn column)
{
    return column == TableColumn::Hits || column == TableColumn::BestPosition;
}
// Whether the column sorts by CellNumber: the numbers, the dates by their day, "Neu"
// with the new rows first.
constexpr bool SortsByNumber(TableColumn column)
{
    return IsNumberColumn(column) || column == TableColumn::FirstSeen || column == TableColumn::New;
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
    QString source {}; // the service that answered, "Google" or "Bing"
    QDate firstSeen {}; // the day of the project's first run with it; invalid when the history has no word of it
    bool fresh = false; // no earlier run of the project and source had it: new in the last harvest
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

} // namespace tarnel
