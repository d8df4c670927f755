/*
 * Dresses a QTableView as a string grid, with sizes taken from the grid and neither editing nor
 * resizing by the user. A change in the grid reaches refresh() through the deferred refresher; it
 * first syncs the table model, then applies the sizes and repaints the corner. The corner cell
 * lies outside the model's cells and headers, so an event filter paints it straight from the grid.
 */
#include "gui/StringGridView.h"

#include "gui/DeferredRefresh.h"
#include "gui/StringGridTableModel.h"
#include "gui/WindowFont.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>

namespace tarnel {

StringGridView::StringGridView(const StringGridModel& grid, QTableView& view)
    : QObject(&view), grid_(grid), view_(view), table_(new StringGridTableModel(grid, this)),
      deferred_(new DeferredRefresh([this] { refresh(); }, this))
{
    view_.setModel(table_);
    view_.setFont(GridFont());
    view_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_.setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_.setSelectionBehavior(QAbstractItemView::SelectItems);
    view_.setWordWrap(false);
    view_.setTextElideMode(Qt::ElideNone);
    view_.setCornerButtonEnabled(false);
    for (QHeaderView* header : {view_.horizontalHeader(), view_.verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        // The default minimum depends on font and style and could keep narrow grid columns from
        // their own width.
        header->setMinimumSectionSize(1);
    }
    view_.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_.verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The corner shows the cell that is both in the fixed row and the fixed column.
    if (auto* corner = view_.findChild<QAbstractButton*>())
        corner->installEventFilter(this);
    deferred_->watch(grid_);
    deferred_->refreshNow();
}

void StringGridView::refresh()
{
    // The sync has to come first, since applySizes() works from the shape and column count it
    // takes over.
    table_->sync();
    applySizes();
    if (auto* corner = view_.findChild<QAbstractButton*>())
        corner->update();
}

void StringGridView::applySizes()
{
    const StringGridTableModel::Shape& shape = table_->shape();
    const int line = grid_.gridLineWidth();
    const int rowSize = sectionSize(grid_.defaultRowHeight(), line);
    view_.verticalHeader()->setDefaultSectionSize(rowSize);
    view_.horizontalHeader()->setVisible(shape.fixedRows > 0);
    // The fixed row is as high as any other: a height of 24 with a line of 1 makes both 25.
    view_.horizontalHeader()->setFixedHeight(rowSize);
    view_.verticalHeader()->setVisible(shape.fixedCols > 0);
    if (shape.fixedCols > 0 && shape.cols > 0)
        view_.verticalHeader()->setFixedWidth(sectionSize(grid_.colWidth(0), line));
    // With one fixed column, view column 0 takes the width of grid column 1; grid column 0 gave
    // the vertical header its width above.
    for (int column = 0; column < table_->columnCount(); ++column)
        view_.setColumnWidth(column, sectionSize(grid_.colWidth(table_->gridCol(column)), line));
}

bool StringGridView::eventFilter(QObject* watched, QEvent* event)
{
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (corner == nullptr || event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    // Drawn as a header section in the current style, so that the corner matches the headers
    // beside it.
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.text = grid_.cell(0, 0);
    QStylePainter painter(corner);
    painter.drawControl(QStyle::CE_Header, option);
    // Stops the event here, or the button would paint itself over the text.
    return true;
}

} // namespace tarnel
