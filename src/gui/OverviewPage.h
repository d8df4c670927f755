#pragma once

#include <QList>
#include <QObject>

class QAction;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tarnel {

class DeferredRefresh;
class PageFollower;
class TForm1;
class WheelView;

// The page "Übersicht": the wheel of the suggestion groups with its zoom buttons on the
// left, the groups with their suggestions as a tree on the right.
//
// The page follows the list: when it comes into view, and while it is in view when the
// suggestion list, the keywords or the project change or the window is activated again
// (a word file may have been edited meanwhile), the window groups the list anew, once
// when control returns to the event loop.
class OverviewPage final : public QObject {
    Q_OBJECT
public:
    OverviewPage(TForm1& form, QWidget& page);

    // The wheel's context menu: the overview's exports.
    void addContextActions(const QList<QAction*>& actions);

private:
    void buildWheel(QSplitter& splitter);
    void buildTree(QSplitter& splitter);
    void watchWordFiles();
    void showOverview();
    void showChosen(QTreeWidgetItem* item);

    TForm1& form_;
    QWidget& page_;
    WheelView* wheel_;
    QTreeWidget* tree_;
    PageFollower* regroup_; // groups the list anew while the page is in view
    DeferredRefresh* shown_;
};

} // namespace tarnel
