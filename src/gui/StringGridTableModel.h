#pragma once

#include "controls/StringGridModel.h"

#include <QAbstractTableModel>

namespace tarnel {

// The grid's scrolling cells as an item model. The fixed row (column) is not part of
// it: the view shows it in its horizontal (vertical) header, so it stays in place. The
// grid starts with one fixed row and column and never gains more, so one header row
// and one header column are all it needs.
// The shape is taken over only in sync(), so the view never sees a count that changed
// while a handler was still running.
class StringGridTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Shape {
        int rows = 0;
        int cols = 0;
        int fixedRows = 0;
        int fixedCols = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    explicit StringGridTableModel(const StringGridModel& grid, QObject* parent = nullptr);

    const Shape& shape() const { return shape_; }
    // Takes over the grid's current shape and cells.
    void sync();

    // The grid cell shown at an index of this model.
    int gridCol(int column) const { return column + shape_.fixedCols; }
    int gridRow(int row) const { return row + shape_.fixedRows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Shape currentShape() const;

    const StringGridModel& grid_;
    Shape shape_;
};

} // namespace tarnel
