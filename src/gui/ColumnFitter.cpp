#include "gui/ColumnFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace tarnel {

namespace {

// How many of a column's longest texts (by characters) are measured in the font: texts
// of equal length differ in width, but not by more than a few of them.
constexpr size_t MeasuredTexts = 8;

QStringList HeaderTexts(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

} // namespace

ColumnFitter::ColumnFitter(QTableView& view, QString spareHeader)
    : QObject(&view)
    , view_(view)
    , viewport_(view.viewport())
    , spareHeader_(std::move(spareHeader))
{
    QHeaderView* header = view_.horizontalHeader();
    // The spare width goes to the named column, not to the last one.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    QAbstractItemModel* model = view_.model();
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::fitWhenColumnsChanged);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ColumnFitter::fit);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ColumnFitter::fit);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::fit);
    // A column the user widens or narrows takes its width from the spare column.
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (!resizing_ && section != spareSection())
            spread();
    });
    viewport_->installEventFilter(this);
    fit();
}

void ColumnFitter::fit()
{
    const QAbstractItemModel* model = view_.model();
    QHeaderView* header = view_.horizontalHeader();
    fittedHeaders_ = HeaderTexts(*model);
    const int charWidth = view_.fontMetrics().averageCharWidth();
    const int spare = spareSection();
    {
        const QScopedValueRollback guard(resizing_, true);
        // The spare column's width follows from the others' (spread).
        for (int c = 0; c < model->columnCount(); ++c)
            if (c != spare)
                header->resizeSection(
                    c, std::max(header->sectionSizeHint(c), std::min(contentWidth(c), OtherMaximumChars * charWidth)));
    }
    spread();
}

int ColumnFitter::spareSection() const
{
    return static_cast<int>(fittedHeaders_.indexOf(spareHeader_));
}

int ColumnFitter::contentWidth(int section) const
{
    const QAbstractItemModel* model = view_.model();
    const int rows = model->rowCount();
    if (rows == 0)
        return 0;
    // Rows spread evenly from the first to the last.
    const int sampled = std::min(rows, SampleRows);
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(sampled));
    for (int i = 0; i < sampled; ++i) {
        const int row = sampled == 1 ? 0 : static_cast<int>(static_cast<qint64>(i) * (rows - 1) / (sampled - 1));
        texts.push_back(model->index(row, section).data(Qt::DisplayRole).toString());
    }
    const size_t measured = std::min(MeasuredTexts, texts.size());
    std::partial_sort(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(measured), texts.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Measured as the item delegate measures a cell of text, margins included; the grid
    // line after the cell comes on top, as in the view's own measure.
    QStyleOptionViewItem cell;
    cell.initFrom(&view_);
    cell.font = view_.font();
    cell.fontMetrics = view_.fontMetrics();
    cell.features = QStyleOptionViewItem::HasDisplay;
    int widest = 0;
    for (size_t i = 0; i < measured; ++i) {
        cell.text = texts[i];
        widest = std::max(
            widest, view_.style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), &view_).width());
    }
    return widest + (view_.showGrid() ? 1 : 0);
}

void ColumnFitter::spread()
{
    const int spare = spareSection();
    if (spare < 0)
        return;
    const QHeaderView* header = view_.horizontalHeader();
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != spare && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    const int minimum
        = std::max(header->sectionSizeHint(spare), SpareMinimumChars * view_.fontMetrics().averageCharWidth());
    const QScopedValueRollback guard(resizing_, true);
    view_.horizontalHeader()->resizeSection(spare, std::max(minimum, view_.viewport()->width() - others));
}

void ColumnFitter::fitWhenColumnsChanged()
{
    if (HeaderTexts(*view_.model()) != fittedHeaders_)
        fit();
}

bool ColumnFitter::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport as kept: it still sends events while the view is being destroyed.
    if (event->type() == QEvent::Resize && watched == viewport_)
        spread();
    return QObject::eventFilter(watched, event);
}

} // namespace tarnel
