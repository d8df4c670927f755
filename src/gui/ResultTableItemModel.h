#pragma once

#include "results/ResultTableModel.h"

#include <QAbstractTableModel>

namespace tarnel {

// The shown rows of the page "Tabelle" as an item model for the view: it reads the
// table's rows in their shown order and starts anew whenever the table changes.
class ResultTableItemModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableItemModel(const ResultTableModel& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ResultTableModel& table_;
};

} // namespace tarnel
