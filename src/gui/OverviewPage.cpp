#include "gui/OverviewPage.h"

#include "app/FolderLayout.h"
#include "app/Unit1.h"
#include "gui/ChoiceBoxView.h"
#include "gui/DeferredRefresh.h"
#include "gui/Named.h"
#include "gui/PageFollower.h"
#include "gui/WheelView.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarnel {

namespace {

// What a tree item stands for: its group's index and the suggestion's (-1 for the
// group itself); a group's item also keeps its word.
constexpr int GroupRole = Qt::UserRole;
constexpr int MemberRole = Qt::UserRole + 1;
constexpr int WordRole = Qt::UserRole + 2;
// The tree's width at the window's starting size, a quarter of it; the wheel gets the rest.
constexpr int TreeWidth = 170;

QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

OverviewPage::OverviewPage(TForm1& form, QWidget& page)
    : QObject(&page)
    , form_(form)
    , page_(page)
    , regroup_(new PageFollower(page, [this] { form_.Run(&TForm1::RefreshOverview); }))
    , shown_(new DeferredRefresh([this] { showOverview(); }, this))
{
    auto* splitter = named(new QSplitter(Qt::Horizontal, &page), "OverviewSplitter1");
    auto* pageLayout = new QVBoxLayout(&page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(splitter);
    buildWheel(*splitter);
    buildTree(*splitter);
    // The wheel takes most of the room, and most of what the window gains.
    splitter->setSizes({ 3 * TreeWidth, TreeWidth });
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    for (const ControlModel* model :
        std::initializer_list<const ControlModel*> { &form_.Memo4, &form_.Memo1, &form_.Projekte, &form_.UebersichtQuelle1 })
        regroup_->follow(*model);
    watchWordFiles();

    shown_->watch(form_.Overview1);
    shown_->refreshNow();
}

void OverviewPage::buildWheel(QSplitter& splitter)
{
    auto* left = new QWidget(&splitter);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    auto* area = named(new QScrollArea(left), "OverviewScroll1");
    column->addWidget(area, 1);
    // The wheel, zoomed with Ctrl and the mouse wheel or the buttons, dragged with the mouse.
    wheel_ = named(new WheelView(*area), "Overview1");

    auto button = [&](const QString& caption, const char* name, const QString& tip) {
        auto* widget = named(new QToolButton(left), name);
        widget->setText(caption);
        widget->setToolTip(tip);
        buttons->addWidget(widget);
        return widget;
    };
    // Shows the wheel smaller by a step.
    QToolButton* smaller = button(QStringLiteral("−"), "Verkleinern1", QStringLiteral("Verkleinern (Strg+-)"));
    // Shows the wheel larger by a step.
    QToolButton* larger = button(QStringLiteral("+"), "Vergroessern1", QStringLiteral("Vergrößern (Strg++)"));
    // Shows the whole wheel in the room the page has.
    QToolButton* fitting
        = button(QStringLiteral("Einpassen"), "Einpassen1", QStringLiteral("Das ganze Rad zeigen (Strg+0)"));
    buttons->addStretch(1);
    // "Quelle:": the suggestions of every source of the project ("Alle") or of one.
    auto* sourceLabel = new QLabel(QStringLiteral("&Quelle:"), left);
    buttons->addWidget(sourceLabel);
    auto* source = named(new QComboBox(left), "UebersichtQuelle1");
    sourceLabel->setBuddy(source);
    new ChoiceBoxView(form_.UebersichtQuelle1, *source);
    buttons->addWidget(source);
    connect(smaller, &QToolButton::clicked, wheel_, [this] { wheel_->zoomBy(1 / WheelView::ZoomStep); });
    connect(larger, &QToolButton::clicked, wheel_, [this] { wheel_->zoomBy(WheelView::ZoomStep); });
    connect(fitting, &QToolButton::clicked, wheel_, &WheelView::fit);

    // The same from the keyboard while the page is in view.
    auto key = [this](QToolButton* target, const QList<QKeySequence>& keys) {
        auto* action = new QAction(&page_);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, target, &QToolButton::click);
        page_.addAction(action);
    };
    // Ctrl+= too, where "+" takes Shift.
    key(smaller, { QKeySequence(Qt::CTRL | Qt::Key_Minus) });
    key(larger, { QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) });
    key(fitting, { QKeySequence(Qt::CTRL | Qt::Key_0) });
}

void OverviewPage::buildTree(QSplitter& splitter)
{
    // The groups with their suggestions; choosing one shows it on the wheel.
    tree_ = named(new QTreeWidget(&splitter), "OverviewTree1");
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setUniformRowHeights(true);
    // A long suggestion is scrolled to rather than cut short.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(tree_, &QTreeWidget::itemClicked, this, &OverviewPage::showChosen);
    connect(tree_, &QTreeWidget::itemActivated, this, &OverviewPage::showChosen);
}

void OverviewPage::watchWordFiles()
{
    // The word files may be edited while the page is in view; an editor may replace a
    // file rather than write it, so the folder is watched as well.
    auto* watcher = new QFileSystemWatcher(this);
    const QStringList files { form_.AppDir + layout::QuestionWordFile, form_.AppDir + layout::PrepositionFile,
        form_.AppDir + layout::ComparisonFile };
    auto watchFiles = [watcher, files] {
        for (const QString& file : files)
            if (!watcher->files().contains(file) && QFileInfo::exists(file))
                watcher->addPath(file);
    };
    if (QFileInfo(form_.AppDir).isDir())
        watcher->addPath(form_.AppDir);
    watchFiles();
    const auto changed = [this, watchFiles] {
        watchFiles();
        regroup_->schedule();
    };
    connect(watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, changed);
}

void OverviewPage::addContextActions(const QList<QAction*>& actions)
{
    wheel_->addActions(actions);
    wheel_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void OverviewPage::showOverview()
{
    const QuestionOverview& overview = form_.Overview1.overview();
    wheel_->setOverview(overview);

    // A group the user opened stays open.
    QSet<QString> open;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (tree_->topLevelItem(i)->isExpanded())
            open.insert(tree_->topLevelItem(i)->data(0, WordRole).toString());
    tree_->clear();
    const QList<WheelGroup>& drawn = wheel_->wheel().groups;
    QList<QTreeWidgetItem*> items;
    for (qsizetype g = 0; g < overview.groups.size(); ++g) {
        const OverviewGroup& group = overview.groups[g];
        auto* item = new QTreeWidgetItem(QStringList { WheelLabel(group) });
        item->setData(0, GroupRole, static_cast<int>(g));
        item->setData(0, MemberRole, -1);
        item->setData(0, WordRole, group.word);
        item->setIcon(0, swatch(drawn[g].colour));
        for (qsizetype m = 0; m < group.members.size(); ++m) {
            auto* member = new QTreeWidgetItem(item, QStringList { group.members[m] });
            member->setData(0, GroupRole, static_cast<int>(g));
            member->setData(0, MemberRole, static_cast<int>(m));
        }
        items.append(item);
    }
    tree_->addTopLevelItems(items);
    for (QTreeWidgetItem* item : items)
        item->setExpanded(open.contains(item->data(0, WordRole).toString()));
}

void OverviewPage::showChosen(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    const QList<WheelGroup>& groups = wheel_->wheel().groups;
    const int g = item->data(0, GroupRole).toInt();
    const int m = item->data(0, MemberRole).toInt();
    if (g < 0 || g >= groups.size())
        return;
    const WheelText& text = m < 0 ? groups[g].label : groups[g].members.value(m, groups[g].label);
    wheel_->showPlace(text.bounds.center());
}

} // namespace tarnel
