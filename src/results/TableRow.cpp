#include "results/TableRow.h"

namespace tarnel {

const QStringList& TableHeaders()
{
    static const QStringList headers { QStringLiteral("Suchvorschlag"), QStringLiteral("Keyword"),
        QStringLiteral("Gruppe"), QStringLiteral("Treffer"), QStringLiteral("Beste Position"), QStringLiteral("Quelle"),
        QStringLiteral("Erstmals gesehen"), QStringLiteral("Neu") };
    return headers;
}

std::optional<TableColumn> TableColumnNamed(QStringView header)
{
    const qsizetype index = TableHeaders().indexOf(header);
    if (index < 0)
        return std::nullopt;
    return static_cast<TableColumn>(index);
}

const QString& CellTextOf(const TableRow& row, TableColumn column)
{
    switch (column) {
    case TableColumn::Keyword:
        return row.keyword;
    case TableColumn::Group:
        return row.group;
    case TableColumn::Source:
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
        return row.firstSeen.isValid() ? static_cast<int>(row.firstSeen.toJulianDay()) : 0;
    case TableColumn::New:
        return row.fresh ? 1 : 0;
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

std::vector<TableRow> TableRows(const QStringList& lines, const HarvestFacts& facts, const QuestionOverview& overview)
{
    QHash<QString, QString> groupOf;
    for (const OverviewGroup& group : overview.groups)
        for (const QString& member : group.members)
            groupOf.insert(member, group.word);

    std::vector<TableRow> rows;
    rows.reserve(static_cast<size_t>(lines.size()));
    for (const QString& line : lines) {
        if (IsBlankLine(line))
            continue;
        const auto known = facts.constFind(line);
        TableRow row = known != facts.cend() ? *known : TableRow { line };
        row.group = groupOf.value(line);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tarnel
