#pragma once

#include "overview/QuestionOverview.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tarnel {

// The columns of the page "Tabelle", in their order.
enum class TableColumn { Suggestion, Keyword, Group, Hits, BestPosition, Source };
inline constexpr int TableColumnCount = 6;

// The header texts, in column order.
const QStringList& TableHeaders();
// The column with this header text; none for any other text.
std::optional<TableColumn> TableColumnNamed(QStringView header);
// Whether the column holds numbers, which sort as numbers.
constexpr bool IsNumberColumn(TableColumn column)
{
    return column == TableColumn::Hits || column == TableColumn::BestPosition;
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
    bool operator==(const TableRow&) const = default;
};

// The cell as the table shows it: numbers in digits, unknown ones empty.
QString CellText(const TableRow& row, TableColumn column);
// The text of a text column's cell (the suggestion for a number column).
const QString& CellTextOf(const TableRow& row, TableColumn column);
// The number of a number column's cell, 0 when unknown (the best position for a text column).
int CellNumber(const TableRow& row, TableColumn column);

// What the last harvest learnt of each suggestion it brought, by the suggestion's text;
// the group is left to the overview, which follows the word files.
using HarvestFacts = QHash<QString, TableRow>;

// The table's rows: one per line of the suggestion list that is not blank, in list
// order (a line twice in the list is two rows), with the harvest's facts where the
// line is one the harvest brought and its group of the overview.
std::vector<TableRow> TableRows(const QStringList& lines, const HarvestFacts& facts, const QuestionOverview& overview);

} // namespace tarnel
