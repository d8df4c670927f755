#pragma once

#include "results/TableFilter.h"
#include "results/TableRow.h"

#include <QList>
#include <QtCore/qnamespace.h>

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace tarnel {

// The rows of the page "Tabelle" with the filter and the sort order the user chose:
// which rows are shown, in which order. The rows themselves come from the suggestion
// list (TableRows); the filter and the order stay when new rows come.
//
// Text sorts in German collation ("Äpfel" beside "Apfel", before "Birne"), numbers as
// numbers; unknown cells come last in either direction, and rows that are equal keep
// the order of the list. Each row's matching form is made once per set of rows, and
// each column's ranks (a cell's place among the column's distinct texts) once at its
// first sort, so that typing in the filter field and clicking a header stay quick on a
// hundred thousand rows.
class ResultTable {
public:
    // From this many rows the suggestions' ranks are made beside the window (see
    // prepareSuggestionRanks); fewer take no noticeable time.
    static constexpr size_t BackgroundRanksFrom = 5000;

    ResultTable();
    ~ResultTable();
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    // Takes new rows and the columns to show of them; returns false (and keeps
    // everything) when both are the same. A sort by a column no longer shown ends: the
    // rows stand in list order.
    bool setRows(std::vector<TableRow> rows, TableColumns columns = OneSourceColumns());
    // Takes the text of the filter field; false when it asks the same as before.
    bool setFilter(const QString& text);
    void sortBy(TableColumn column, Qt::SortOrder order);
    // Waits until what setRows prepares beside the window is ready, as it is a moment
    // after the page shows new rows.
    void waitForPreparation() const
    {
        if (suggestionRanks_.valid())
            suggestionRanks_.wait();
    }

    const QString& filterText() const { return filterText_; }
    // The columns shown, in order: one source's eight or those of every source.
    const TableColumns& columns() const { return columns_; }
    // The column the rows are sorted by; none while they stand in list order.
    std::optional<TableColumn> sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    qsizetype rowCount() const { return static_cast<qsizetype>(rows_.size()); }
    qsizetype shownCount() const { return static_cast<qsizetype>(shown_.size()); }
    // The row shown at place `index` (0 = top).
    const TableRow& shownRow(qsizetype index) const
    {
        return rows_[static_cast<size_t>(shown_[static_cast<size_t>(index)])];
    }
    // "312 von 2.140": the shown rows of all, in German digit grouping.
    QString countText() const;
    // The header, then the cells of the shown rows at the given places (all shown rows
    // when none are given), in the shown order: what copying and the exports write.
    QList<QStringList> cells(const std::vector<qsizetype>& places = {}) const;

private:
    void applyFilter();
    void applyOrder();
    const std::vector<int>& ranks(TableColumn column);
    void prepareSuggestionRanks();
    // Ends the making of the suggestions' ranks, if it runs, and forgets it.
    void dropSuggestionRanks();

    std::vector<TableRow> rows_;
    TableColumns columns_ = OneSourceColumns();
    std::vector<QString> matchingForms_; // each row's texts in matching form, for the filter
    // Per column, once a sort by it asked for them: each row's rank in the column's
    // ascending order, equal cells equal, 0 for an unknown cell.
    std::array<std::vector<int>, TableColumnKinds> ranks_;
    // The suggestion column's ranks while they are being made for many rows, and the
    // flag that ends that early when the rows change first.
    std::future<std::vector<int>> suggestionRanks_;
    std::shared_ptr<std::atomic<bool>> stopRanks_;
    QString filterText_;
    TableFilter filter_;
    std::optional<TableColumn> sortColumn_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<qsizetype> order_; // every row, in the shown order
    std::vector<qsizetype> shown_; // the rows of order_ that pass the filter
};

// Rows as tab-separated text, one line each, for the clipboard: a cell that holds a
// TAB, a line break or a double quote is put in double quotes with its quotes doubled,
// as spreadsheets read it when pasted.
QString TabSeparated(const QList<QStringList>& rows);

} // namespace tarnel
