#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace tarnel {

// Sizes a table's columns as a spreadsheet user expects: each column as wide as its
// header (with the sort mark) and its texts, and one column, named by its header text,
// takes the width left over, so that a wider window widens that column and no other.
//
// The texts are measured in a sample of at most SampleRows rows spread over the table,
// and in each column only its longest texts: fitting stays quick on a hundred thousand
// rows, where the header's ResizeToContents would measure every cell at every change.
class ColumnFitter final : public QObject {
    Q_OBJECT
public:
    static constexpr int SampleRows = 1000;
    // The spare column is never narrower than this many average characters; the others
    // never wider, so that one long cell cannot push the spare column out of view.
    static constexpr int SpareMinimumChars = 24;
    static constexpr int OtherMaximumChars = 40;

    ColumnFitter(QTableView& view, QString spareHeader);

    // Fits every column to the texts shown now, then gives the spare width away. The
    // fitter does this itself when the columns change; the owner calls it for new rows.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The spare column's section; -1 when no header has its text.
    int spareSection() const;
    // What the column's longest texts of the sample need, cell margins and grid line included.
    int contentWidth(int section) const;
    // Sets the spare column to the viewport's width less the others'.
    void spread();
    // Fits anew when the header texts differ from the last fit's.
    void fitWhenColumnsChanged();

    QTableView& view_;
    QWidget* viewport_; // the view's, whose width the columns share
    const QString spareHeader_;
    QStringList fittedHeaders_;
    bool resizing_ = false; // set while the fitter itself resizes sections
};

} // namespace tarnel
