#pragma once

#include "results/TableRow.h"

#include <QObject>

class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

namespace tarnel {

class ColumnFitter;
class DeferredRefresh;
class PageFollower;
class TForm1;

// The page "Tabelle": the filter field with the count of shown rows above the table of
// the suggestions. A header click sorts by its column (again: the other way round);
// Ctrl+C and the context menu copy the selected rows as tab-separated text with the
// header. Ctrl+F goes to the filter field, Escape there empties it.
//
// The page follows the list: when it comes into view, and while it is in view when the
// suggestion list, the keywords or the project change, the window makes the rows anew
// once control returns to the event loop.
class TablePage final : public QObject {
    Q_OBJECT
public:
    TablePage(TForm1& form, QWidget& page);

    // The table, whose context menu the window gives the exports.
    QTableView& view() { return *view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void showState();
    // Fits the column widths to the table's columns and rows: again when either changes,
    // not for another filter or order.
    void sizeColumns();
    void sortBy(int section);
    void copySelection();

    TForm1& form_;
    QWidget& page_;
    QLineEdit* filter_;
    QLabel* count_;
    QTableView* view_;
    PageFollower* refresh_; // makes the rows anew while the page is in view
    DeferredRefresh* shown_;
    TableColumns sizedColumns_; // the columns sizeColumns last sized
    qsizetype sizedRows_ = -1; // and the rows it measured, counted before the filter
    ColumnFitter* columns_; // the column widths: the suggestion takes the spare width
};

} // namespace tarnel
