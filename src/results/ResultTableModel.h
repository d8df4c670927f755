#pragma once

#include "controls/ControlModel.h"
#include "results/ResultTable.h"

namespace tarnel {

// The page "Tabelle": its rows, filter and sort order; its views redraw when they change.
class ResultTableModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    const ResultTable& table() const { return table_; }

    void setRows(std::vector<TableRow> rows, TableColumns columns = OneSourceColumns())
    {
        if (table_.setRows(std::move(rows), std::move(columns)))
            notify();
    }
    void setFilter(const QString& text)
    {
        if (text == table_.filterText())
            return;
        table_.setFilter(text);
        notify();
    }
    void sortBy(TableColumn column, Qt::SortOrder order)
    {
        table_.sortBy(column, order);
        notify();
    }

private:
    ResultTable table_;
};

} // namespace tarnel
