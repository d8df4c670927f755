/*
 * Fills a table with the runs in the form's Verlauf panel and compares the two that are selected.
 * A change of the selection leads to compare, which has the form do the work; the result comes
 * back through the same panel, not as a return value. showComparison then copies it into the two
 * lists and their titles. The dialog keeps no runs of its own: a table row is an index into
 * panel.runs, so neither may be reordered while it is open.
 */
#include "gui/HistoryDialog.h"

#include "app/HistoryText.h"
#include "app/Unit1.h"
#include "gui/Named.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnel {

// Keeps a reference to the form, which must outlive the dialog. The labels start without text and
// get it from compare, reached at the end by signal or by direct call.
HistoryDialog::HistoryDialog(TForm1& form, QWidget* parent)
    : QDialog(parent)
    , form_(form)
    , VerlaufLaeufe1(named(new QTableWidget(this), "VerlaufLaeufe1"))
    , VerlaufHinweis1(named(new QLabel(this), "VerlaufHinweis1"))
    , VerlaufNeuTitel1(named(new QLabel(this), "VerlaufNeuTitel1"))
    , VerlaufNeu1(named(new QListWidget(this), "VerlaufNeu1"))
    , VerlaufWegTitel1(named(new QLabel(this), "VerlaufWegTitel1"))
    , VerlaufWeg1(named(new QListWidget(this), "VerlaufWeg1"))
    , VerlaufCSV1(named(new QPushButton(form.VerlaufCSV1.caption(), this), "VerlaufCSV1"))
    , VerlaufXLSX1(named(new QPushButton(form.VerlaufXLSX1.caption(), this), "VerlaufXLSX1"))
{
    setObjectName(QStringLiteral("HistoryDialog"));
    const HistoryPanel& panel = form_.Verlauf;
    setWindowTitle(QStringLiteral("Verlauf – ") + panel.project);

    const QStringList& headers = HistoryRunHeaders();
    VerlaufLaeufe1->setColumnCount(static_cast<int>(headers.size()));
    VerlaufLaeufe1->setHorizontalHeaderLabels(headers);
    VerlaufLaeufe1->setRowCount(static_cast<int>(panel.runs.size()));
    for (int row = 0; row < VerlaufLaeufe1->rowCount(); ++row) {
        const QStringList cells = HistoryRunCells(panel.runs[static_cast<size_t>(row)]);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The counts line up at the right, as numbers do.
            if (column != 1 && column != 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            VerlaufLaeufe1->setItem(row, column, item);
        }
    }
    VerlaufLaeufe1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VerlaufLaeufe1->setSelectionBehavior(QAbstractItemView::SelectRows);
    VerlaufLaeufe1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VerlaufLaeufe1->verticalHeader()->hide();
    VerlaufLaeufe1->resizeColumnsToContents();

    auto* lists = new QGridLayout;
    lists->addWidget(VerlaufNeuTitel1, 0, 0);
    lists->addWidget(VerlaufWegTitel1, 0, 1);
    lists->addWidget(VerlaufNeu1, 1, 0);
    lists->addWidget(VerlaufWeg1, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(VerlaufCSV1, QDialogButtonBox::ActionRole);
    buttons->addButton(VerlaufXLSX1, QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    // Close has the reject role, so its click arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The exports ask for their file themselves; the dialog stays open.
    connect(VerlaufCSV1, &QPushButton::clicked, this, [this] { form_.Run(&TForm1::VerlaufCSV1Click); });
    connect(VerlaufXLSX1, &QPushButton::clicked, this, [this] { form_.Run(&TForm1::VerlaufXLSX1Click); });

    VerlaufHinweis1->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    // Table and lists share the spare height 2 to 3.
    layout->addWidget(VerlaufLaeufe1, 2);
    layout->addWidget(VerlaufHinweis1);
    layout->addLayout(lists, 3);
    layout->addWidget(buttons);
    resize(720, 560);

    // Connected before the preselection below, which relies on the signal to run compare: the
    // first row alone brings up the hint, the second one the comparison.
    connect(VerlaufLaeufe1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HistoryDialog::compare);
    const auto rowOf = [&panel](qint64 id) {
        const auto run = std::ranges::find(panel.runs, id, &HistoryRun::id);
        // An id that is not among the runs gives -1, and then nothing is preselected.
        return run != panel.runs.end() ? static_cast<int>(run - panel.runs.begin()) : -1;
    };
    const int first = rowOf(panel.firstA);
    const int second = rowOf(panel.firstB);
    if (first >= 0 && second >= 0) {
        // What changed since the run before of the checked source: those two chosen.
        VerlaufLaeufe1->selectRow(first);
        // Select without Clear adds to the selection; a second selectRow would replace the first
        // run in this selection mode.
        VerlaufLaeufe1->selectionModel()->select(VerlaufLaeufe1->model()->index(second, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        VerlaufLaeufe1->scrollToBottom();
    } else {
        // With nothing selected no signal comes, so the hint, the titles and the disabled exports
        // are set by this call.
        compare();
    }
}

void HistoryDialog::compare()
{
    const HistoryPanel& panel = form_.Verlauf;
    QModelIndexList chosen = VerlaufLaeufe1->selectionModel()->selectedRows();
    if (chosen.size() != 2) {
        VerlaufHinweis1->setText(panel.runs.empty()
                ? QStringLiteral("Für das Projekt %1 gibt es noch keine Läufe im Verlauf.").arg(panel.project)
                : QStringLiteral("Zwei Läufe wählen (Strg+Klick), um zu sehen, was neu und was weggefallen ist."));
        showComparison(false);
        return;
    }
    // The selection's order need not be that of the table. Sorted, the upper row is always a:
    // choosing row 5 and then row 2 still compares runs[2] with runs[5].
    std::ranges::sort(chosen, {}, &QModelIndex::row);
    const HistoryRun& a = panel.runs[static_cast<size_t>(chosen[0].row())];
    const HistoryRun& b = panel.runs[static_cast<size_t>(chosen[1].row())];
    form_.Run([&] { form_.CompareRuns(a.id, b.id); });
    // Run gives no result here, so success is read from the panel: it must name exactly these two
    // runs. Otherwise the hint is emptied and the lists and exports are reset.
    const bool compared = panel.runA == a.id && panel.runB == b.id;
    VerlaufHinweis1->setText(compared ? QStringLiteral("Lauf %1 (%2) mit Lauf %3 (%4) verglichen:")
                                                .arg(QString::number(a.id), ShownTime(a.started),
                                                    QString::number(b.id), ShownTime(b.started))
                + (panel.note.isEmpty() ? QString() : u' ' + panel.note)
                                      : QString());
    showComparison(compared);
}

void HistoryDialog::showComparison(bool compared)
{
    const HistoryPanel& panel = form_.Verlauf;
    // Cleared in both cases, so a new comparison replaces the old entries and a missing one leaves
    // none behind.
    VerlaufNeu1->clear();
    VerlaufWeg1->clear();
    if (compared) {
        VerlaufNeu1->addItems(panel.fresh);
        VerlaufWeg1->addItems(panel.gone);
    }
    VerlaufNeuTitel1->setText(compared
            ? QStringLiteral("Neu in Lauf %1 (%2)").arg(QString::number(panel.runB), QString::number(panel.fresh.size()))
            : QStringLiteral("Neu"));
    VerlaufWegTitel1->setText(
        compared ? QStringLiteral("Weggefallen (%1)").arg(panel.gone.size()) : QStringLiteral("Weggefallen"));
    // The export handlers are called without run ids, so the buttons work only while a comparison
    // is shown.
    VerlaufCSV1->setEnabled(compared);
    VerlaufXLSX1->setEnabled(compared);
}

} // namespace tarnel
