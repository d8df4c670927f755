/*
 * Leaves the rows in place and describes the view by two lists of row numbers: order_ holds every
 * row in sorted order, shown_ those that pass the filter. New rows or another sort rebuild order_
 * and then shown_, while a new filter rebuilds shown_ alone. Matching forms and ranks are indexed
 * by row number, so they outlast sorting and filtering and are dropped when the rows change. For
 * many rows a second thread ranks the suggestions from its own copies.
 */
#include "results/ResultTable.h"

#include "overview/FullCaseFold.h"
#include "results/GermanCollation.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace tarnel {

namespace {

const QLocale& German()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// A row's texts as the filter searches them ("neu:" asks for the row's freshness).
QString MatchingTexts(const TableRow& row)
{
    // The date goes in as its cell shows it, so "03.2024" finds that month; hits and positions
    // cannot be searched.
    return MatchingForm(row.suggestion + u'\n' + row.keyword + u'\n' + row.group + u'\n' + row.source + u'\n'
        + CellText(row, TableColumn::FirstSeen));
}

} // namespace

ResultTable::ResultTable() = default;

ResultTable::~ResultTable()
{
    dropSuggestionRanks();
}

bool ResultTable::setRows(std::vector<TableRow> rows, TableColumns columns)
{
    if (rows == rows_ && columns == columns_)
        return false;
    if (sortColumn_ && std::ranges::find(columns, *sortColumn_) == columns.end())
        sortColumn_.reset();
    columns_ = std::move(columns);
    // Just the columns differ: matching forms and ranks depend on the rows alone and stay valid.
    // The order is rebuilt because the sort may have ended above.
    if (rows == rows_) {
        applyOrder();
        return true;
    }
    rows_ = std::move(rows);
    matchingForms_.clear();
    matchingForms_.reserve(rows_.size());
    for (const TableRow& row : rows_)
        matchingForms_.push_back(MatchingTexts(row));
    // The old task must be gone before the ranks are cleared, or ranks() could later take those of
    // the former rows.
    dropSuggestionRanks();
    for (std::vector<int>& ranks : ranks_)
        ranks.clear();
    prepareSuggestionRanks();
    applyOrder();
    return true;
}

bool ResultTable::setFilter(const QString& text)
{
    filterText_ = text;
    TableFilter filter = ParseTableFilter(text);
    if (filter == filter_)
        return false;
    filter_ = std::move(filter);
    applyFilter();
    return true;
}

void ResultTable::sortBy(TableColumn column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    applyOrder();
}

const std::vector<int>& ResultTable::ranks(TableColumn column)
{
    std::vector<int>& ranks = ranks_[static_cast<size_t>(column)];
    // get() waits for the task if needed and leaves the future invalid, so its result is taken
    // over once.
    if (column == TableColumn::Suggestion && suggestionRanks_.valid())
        ranks = suggestionRanks_.get();
    if (!ranks.empty() || rows_.empty())
        return ranks;
    ranks.resize(rows_.size());
    if (SortsByNumber(column)) {
        // Numbers serve as ranks unchanged, since sorting needs their order and no dense count;
        // anything below 0 becomes 0 and counts as unknown.
        for (size_t row = 0; row < rows_.size(); ++row)
            ranks[row] = std::max(CellNumber(rows_[row], column), 0);
        return ranks;
    }
    std::vector<QStringView> texts;
    texts.reserve(rows_.size());
    for (const TableRow& row : rows_)
        texts.push_back(CellTextOf(row, column));
    ranks = GermanRanks(texts);
    return ranks;
}

void ResultTable::prepareSuggestionRanks()
{
    // Every suggestion is a text of its own, so the first sort by them would spend most
    // of its time on their collation keys: they are made meanwhile, beside the window,
    // from copies of the texts. A click that comes first waits for them.
    if (rows_.size() < BackgroundRanksFrom)
        return;
    // Copies are needed because setRows replaces rows_ before it ends the task. The views are
    // built inside the task, over the texts it owns.
    std::vector<QString> texts;
    texts.reserve(rows_.size());
    for (const TableRow& row : rows_)
        texts.push_back(row.suggestion);
    stopRanks_ = std::make_shared<std::atomic<bool>>(false);
    suggestionRanks_ = std::async(std::launch::async, [texts = std::move(texts), stop = stopRanks_] {
        return GermanRanks(std::vector<QStringView>(texts.begin(), texts.end()), stop.get());
    });
}

void ResultTable::dropSuggestionRanks()
{
    if (stopRanks_)
        stopRanks_->store(true);
    // This lasts until the task next looks at the flag, or to its end once the keys are made.
    // wait() leaves an exception of the task in the future, where get() would throw it, even out
    // of the destructor.
    if (suggestionRanks_.valid())
        suggestionRanks_.wait();
    suggestionRanks_ = {};
    stopRanks_.reset();
}

void ResultTable::applyOrder()
{
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), qsizetype { 0 });
    if (sortColumn_) {
        const std::vector<int>& rank = ranks(*sortColumn_);
        const bool descending = sortOrder_ == Qt::DescendingOrder;
        // An unknown cell (rank 0) sorts after every known one, whichever the direction;
        // equal cells keep the list's order.
        std::ranges::sort(order_, [&rank, descending](qsizetype a, qsizetype b) {
            const int x = rank[static_cast<size_t>(a)];
            const int y = rank[static_cast<size_t>(b)];
            // Ranks 2, 0, 1, 2 for rows 0 to 3 give the order 2, 0, 3, 1 ascending and 0, 3, 2, 1
            // descending. The row number decides ties because this sort is not stable.
            if (x != y) {
                if (x == 0 || y == 0)
                    return y == 0;
                return descending ? x > y : x < y;
            }
            return a < b;
        });
    }
    applyFilter();
}

void ResultTable::applyFilter()
{
    shown_.clear();
    if (filter_.isEmpty()) {
        shown_ = order_;
        return;
    }
    for (const qsizetype row : order_) {
        const TableRow& at = rows_[static_cast<size_t>(row)];
        if (filter_.matches(matchingForms_[static_cast<size_t>(row)], at.fresh, at.sources))
            shown_.push_back(row);
    }
}

QString ResultTable::countText() const
{
    return German().toString(shownCount()) + QStringLiteral(" von ") + German().toString(rowCount());
}

QList<QStringList> ResultTable::cells(const std::vector<qsizetype>& places) const
{
    QList<QStringList> out { TableHeaders(columns_) };
    const auto add = [&](qsizetype place) {
        const TableRow& row = shownRow(place);
        QStringList line;
        for (const TableColumn column : columns_)
            line.append(CellText(row, column));
        out.append(std::move(line));
    };
    // No places means all shown rows, so an empty selection yields the whole table. Places count
    // within shown_, must lie below shownCount() and are written in the order given.
    if (places.empty()) {
        for (qsizetype place = 0; place < shownCount(); ++place)
            add(place);
    } else {
        for (const qsizetype place : places)
            add(place);
    }
    return out;
}

QString TabSeparated(const QList<QStringList>& rows)
{
    QString out;
    for (const QStringList& row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += u'\t';
            const QString& cell = row[c];
            const bool quote
                = cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') || cell.contains(u'"');
            // The cell 3" Rohr becomes "3"" Rohr".
            if (quote)
                out += u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                out += cell;
        }
        out += u'\n';
    }
    return out;
}

} // namespace tarnel
