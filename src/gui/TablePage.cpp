#include "gui/TablePage.h"

#include "app/Unit1.h"
#include "gui/ChoiceBoxView.h"
#include "gui/ColumnFitter.h"
#include "gui/DeferredRefresh.h"
#include "gui/Named.h"
#include "gui/PageFollower.h"
#include "gui/ResultTableItemModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnel {

TablePage::TablePage(TForm1& form, QWidget& page)
    : QObject(&page)
    , form_(form)
    , page_(page)
    , refresh_(new PageFollower(page, [this] { form_.Run(&TForm1::RefreshTable); }))
    , shown_(new DeferredRefresh([this] { showState(); }, this))
{
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    column->addLayout(top);
    // "Quelle:": every source of the project joined ("Alle") or one source's rows.
    auto* sourceLabel = new QLabel(QStringLiteral("&Quelle:"), &page);
    top->addWidget(sourceLabel);
    auto* source = named(new QComboBox(&page), "TabelleQuelle1");
    source->setToolTip(QStringLiteral("Alle: eine Zeile je Vorschlag über alle Quellen des Projekts; "
                                      "oder nur die Vorschläge einer Quelle."));
    sourceLabel->setBuddy(source);
    new ChoiceBoxView(form_.TabelleQuelle1, *source);
    top->addWidget(source);
    // Narrows the rows: every word must occur, -wort excludes, "zwei wörter" is a phrase.
    filter_ = named(new QLineEdit(&page), "TabelleFilter1");
    filter_->setPlaceholderText(QStringLiteral("Filtern: Wörter, -ausschließen, \"Wortgruppe\""));
    filter_->setClearButtonEnabled(true);
    filter_->setToolTip(QStringLiteral("Zeigt die Zeilen, die jedes Wort enthalten; -wort schließt aus, "
                                       "\"zwei wörter\" sucht die Wortgruppe. Groß- und Kleinschreibung zählt nicht."));
    top->addWidget(filter_, 1);
    // Ctrl+F anywhere in the window, while the page shows, puts the cursor in the filter.
    auto* find = named(new QAction(QStringLiteral("Filtern"), &page), "TabelleSuchen1");
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    connect(find, &QAction::triggered, this, [this] {
        filter_->setFocus(Qt::ShortcutFocusReason);
        filter_->selectAll();
    });
    page.addAction(find);
    // Escape empties the filter; in an empty one it does what it does elsewhere.
    filter_->installEventFilter(this);
    // How many rows the filter shows of all: "312 von 2.140".
    count_ = named(new QLabel(&page), "TabelleAnzahl1");
    top->addWidget(count_);
    buildView();
    column->addWidget(view_, 1);

    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) { form_.Tabelle1.setFilter(text); });
    for (const ControlModel* model :
        std::initializer_list<const ControlModel*> { &form_.Memo4, &form_.Memo1, &form_.Projekte, &form_.TabelleQuelle1 })
        refresh_->follow(*model);
    shown_->watch(form_.Tabelle1);
    shown_->refreshNow();
}

void TablePage::buildView()
{
    // The suggestions with what the harvest learnt of them.
    view_ = named(new QTableView(&page_), "Tabelle1");
    view_->setModel(new ResultTableItemModel(form_.Tabelle1, view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Every row one line high, so that a hundred thousand rows scroll without measuring.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    // The suggestion takes the width the other columns, fitted to their texts, leave.
    columns_ = new ColumnFitter(*view_, TableHeader(TableColumn::Suggestion));
    sizeColumns();
    connect(header, &QHeaderView::sectionClicked, this, &TablePage::sortBy);

    // Copies the selected rows with the header, as tab-separated text.
    auto* copy = named(new QAction(QStringLiteral("&Kopieren"), view_), "TabelleKopieren1");
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TablePage::copySelection);
    // Selects every shown row.
    auto* selectAll = named(new QAction(QStringLiteral("&Alles auswählen"), view_), "TabelleAllesAuswaehlen1");
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, view_, &QTableView::selectAll);
    auto* separator = new QAction(view_);
    separator->setSeparator(true);
    view_->addActions({ copy, selectAll, separator });
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The view's own Ctrl+C copies one cell; the table's copies whole rows.
    view_->installEventFilter(this);
}

bool TablePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == filter_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel) && !filter_->text().isEmpty()) {
        // Accepting the override keeps Escape from a shortcut of the window.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            filter_->clear();
        return true;
    }
    if (watched == view_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            copySelection();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TablePage::showState()
{
    const ResultTable& table = form_.Tabelle1.table();
    count_->setText(table.countText());
    if (filter_->text() != table.filterText())
        filter_->setText(table.filterText());
    QHeaderView* header = view_->horizontalHeader();
    if (table.columns() != sizedColumns_ || table.rowCount() != sizedRows_)
        sizeColumns();
    const std::optional<TableColumn> sorted = table.sortColumn();
    const auto at = sorted ? std::ranges::find(table.columns(), *sorted) : table.columns().end();
    header->setSortIndicator(
        at != table.columns().end() ? static_cast<int>(at - table.columns().begin()) : -1, table.sortOrder());
}

void TablePage::sizeColumns()
{
    sizedColumns_ = form_.Tabelle1.table().columns();
    sizedRows_ = form_.Tabelle1.table().rowCount();
    columns_->fit();
}

void TablePage::sortBy(int section)
{
    const ResultTable& table = form_.Tabelle1.table();
    if (section < 0 || section >= static_cast<int>(table.columns().size()))
        return;
    const TableColumn column = table.columns()[static_cast<size_t>(section)];
    // A new column sorts up; the same again turns the order round.
    const bool again = table.sortColumn() == column && table.sortOrder() == Qt::AscendingOrder;
    form_.Tabelle1.sortBy(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TablePage::copySelection()
{
    std::vector<qsizetype> places;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        places.push_back(index.row());
    if (places.empty())
        return;
    std::ranges::sort(places);
    QApplication::clipboard()->setText(TabSeparated(form_.Tabelle1.table().cells(places)));
}

} // namespace tarnel
