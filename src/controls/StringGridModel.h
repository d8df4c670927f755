#pragma once

#include "controls/ControlModel.h"

#include <QString>

#include <vector>

namespace tarnel {

// A string grid. Cells are stored apart from the row and column counts, so a cell can
// be written before the row that holds it is made visible by raising the row count.
class StringGridModel : public ControlModel {
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 24;

    explicit StringGridModel(QObject* parent = nullptr);

    int rowCount() const { return rowCount_; }
    int colCount() const { return colCount_; }
    // The grid keeps fewer fixed rows (columns) than rows (columns): when a count falls
    // to or below the fixed count, the fixed count becomes count - 1.
    void setRowCount(int rows);
    void setColCount(int cols);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }

    // A cell never written reads as empty.
    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    int colWidth(int col) const { return colWidths_[static_cast<size_t>(col)]; }
    void setColWidth(int col, int width);
    int defaultRowHeight() const { return DefaultRowHeight; }
    int gridLineWidth() const { return 1; }

private:
    int rowCount_ = 5;
    int colCount_ = 5;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    std::vector<int> colWidths_;
    std::vector<std::vector<QString>> cells_; // [row][col], grown on write
};

} // namespace tarnel
