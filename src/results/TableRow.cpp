#include "results/TableRow.h"

namespace tarnel {

const QStringList& TableHeaders()
{
    static const QStringList headers { QStringLiteral("Suchvorschlag"), QStringLiteral("Keyword"),
        QStringLiteral("Gruppe"), QStringLiteral("Treffer"), QStringLiteral("Beste Position"),
        QStringLiteral("Quelle") };
    return headers;
}

std::optional<TableColumn> TableColumnNamed(QStringView header)
{
    const qsizetype index = TableHeaders().indexOf(header);
    if (index < 0)
        return std::nullopt;
    return static_cast<TableColumn>(index);
}

QString CellText(const TableRow& row, TableColumn column)
{
    const auto number = [](int value) { return value > 0 ? QString::number(value) : QString(); };
    switch (column) {
    case TableColumn::Suggestion:
        return row.suggestion;
    case TableColumn::Keyword:
        return row.keyword;
    case TableColumn::Group:
        return row.group;
    case TableColumn::Hits:
        return number(row.hits);
    case TableColumn::BestPosition:
        return number(row.bestPosition);
    case TableColumn::Source:
        return row.source;
    }
    return QString();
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
