#pragma once

#include "controls/StringGridModel.h"

#include <QObject>

class QTableView;

namespace tarnel {

class DeferredRefresh;
class StringGridTableModel;

// Shows a string grid in a QTableView: the fixed row and column as headers that stay
// in place, the grid's column widths and row height, cells that can be selected as a
// range but not edited.
class StringGridView final : public QObject {
    Q_OBJECT
public:
    StringGridView(const StringGridModel& grid, QTableView& view);

    void refresh();

    // The width a column takes on screen: the cell plus the grid line after it.
    static int sectionSize(int cellSize, int lineWidth) { return cellSize + lineWidth; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void applySizes();

    const StringGridModel& grid_;
    QTableView& view_;
    StringGridTableModel* table_;
    DeferredRefresh* deferred_;
};

} // namespace tarnel
