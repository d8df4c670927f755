#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace tarnel {

class TForm1;

// "Verlauf …": the chosen project's harvest runs (as TForm1::Verlauf1Click read them),
// and for two chosen runs what the later one brought and what it lacks. Opens with the
// last two runs chosen: what changed since the run before. The comparison's exports
// are the window's own (VerlaufCSV1, VerlaufXLSX1).
class HistoryDialog final : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(TForm1& form, QWidget* parent = nullptr);

private:
    // Compares the two chosen runs, or says what to choose.
    void compare();
    void showComparison(bool compared);

    TForm1& form_;
    QTableWidget* VerlaufLaeufe1; // the runs, oldest first
    QLabel* VerlaufHinweis1; // what the lists below show, or what to choose
    QLabel* VerlaufNeuTitel1; // "Neu in Lauf 7 (27)"
    QListWidget* VerlaufNeu1; // suggestions of the later run that the earlier one lacked
    QLabel* VerlaufWegTitel1; // "Weggefallen (4)"
    QListWidget* VerlaufWeg1; // suggestions of the earlier run that the later one lacks
    QPushButton* VerlaufCSV1; // exports the comparison as CSV
    QPushButton* VerlaufXLSX1; // exports it as an Excel workbook
};

} // namespace tarnel
