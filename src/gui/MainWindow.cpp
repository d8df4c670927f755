#include "gui/MainWindow.h"

#include "app/Unit1.h"
#include "gui/ComboBoxView.h"
#include "gui/DeferredRefresh.h"
#include "gui/HistoryDialog.h"
#include "gui/LazyPage.h"
#include "gui/Named.h"
#include "gui/OverviewPage.h"
#include "gui/ProgramIcon.h"
#include "gui/SettingsDialog.h"
#include "gui/StringGridView.h"
#include "gui/TablePage.h"
#include "gui/TextBoxView.h"
#include "gui/WindowFont.h"
#include "platform/WindowPlaceFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tarnel {

namespace {

// A control of "Quellen" keeps this place and size whatever the window's size.
void place(QWidget& widget, int left, int top, int width, int height)
{
    widget.setGeometry(left, top, width, height);
}

// Makes child fill parent and follow its size.
void fill(QWidget& parent, QWidget& child)
{
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&child);
}

// A caption as a menu or push button shows it: the letter at `letter` (the first unless
// another menu of the bar or button of the page has it) is the one that Alt (or, in an
// open menu, the letter alone) picks it by; an ampersand of its own shows as one.
QString withMnemonic(const QString& caption, qsizetype letter = 0)
{
    const auto escaped = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
    return escaped(caption.first(letter)) + u'&' + escaped(caption.sliced(letter));
}

} // namespace

MainWindow::MainWindow(TForm1& form, QWidget* parent)
    : QMainWindow(parent), form_(form), controls_(new DeferredRefresh([this] { refreshControls(); }, this))
{
    setObjectName(QStringLiteral("Form1"));
    setFont(WindowFont());

    QTabWidget* pages = buildPageControl(form_.PageControl1, "PageControl1", {"TabSheet1", "TabSheet2", "TabSheet3"}, this);
    setCentralWidget(pages);
    buildSources(*pages->widget(0));
    buildOnFirstShow(*pages->widget(1), [this](QWidget& page) { buildResults(page); });
    buildOnFirstShow(*pages->widget(2), [this](QWidget& page) { buildScratch(page); });
    buildMenus();
    buildStatusBar();
    setWindowIcon(ProgramIcon());

    controls_->watch(form_.Form1);
    refreshers_.push_back([this] { setWindowTitle(form_.Form1.caption()); });
    connect(&form_.ScreenCursor, &ControlModel::changed, this, &MainWindow::applyBusyCursor);
    applyBusyCursor();
    controls_->refreshNow();

    // The status bar adds to the client area; the pages keep their size.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // Smaller, the window would cut off the controls of "Quellen", which keep their places.
    setMinimumSize(size());
    restorePlace();
}

MainWindow::~MainWindow()
{
    if (busyCursorShown_)
        QApplication::restoreOverrideCursor();
}

void MainWindow::buildOnFirstShow(QWidget& page, std::function<void(QWidget&)> build)
{
    auto* lazy = new LazyPage(page, [this, build = std::move(build)](QWidget& shown) {
        const size_t known = refreshers_.size();
        build(shown);
        // The new widgets show their models now; a refresh under way may run them again.
        for (size_t i = known; i < refreshers_.size(); ++i)
            refreshers_[i]();
    });
    connect(lazy, &LazyPage::built, this, &MainWindow::pageBuilt);
}

void MainWindow::buildAllPages()
{
    // A page built here may hold pages of its own that are built later.
    for (bool builtOne = true; builtOne;) {
        builtOne = false;
        for (LazyPage* lazy : findChildren<LazyPage*>()) {
            if (!lazy->isBuilt()) {
                lazy->buildNow();
                builtOne = true;
            }
        }
    }
}

QTabWidget* MainWindow::buildPageControl(PageControlModel& model, const char* name,
                                         std::initializer_list<const char*> pageNames, QWidget* parent)
{
    Q_ASSERT(pageNames.size() == model.pages().size());
    auto* tabs = named(new QTabWidget(parent), name);
    auto pageName = pageNames.begin();
    for (TabSheetModel* page : model.pages()) {
        tabs->addTab(named(new QWidget(tabs), *pageName++), page->caption());
        controls_->watch(*page);
    }
    controls_->watch(model);
    refreshers_.push_back([tabs, &model] {
        const std::vector<TabSheetModel*>& sheets = model.pages();
        for (int i = 0; i < static_cast<int>(sheets.size()); ++i) {
            tabs->setTabText(i, sheets[static_cast<size_t>(i)]->caption());
            tabs->setTabVisible(i, sheets[static_cast<size_t>(i)]->tabVisible());
            if (sheets[static_cast<size_t>(i)] == model.activePage() && tabs->currentIndex() != i)
                tabs->setCurrentIndex(i);
        }
    });
    connect(tabs, &QTabWidget::currentChanged, this, [&model](int index) {
        if (index >= 0 && index < static_cast<int>(model.pages().size()))
            model.setActivePage(*model.pages()[static_cast<size_t>(index)]);
    });
    return tabs;
}

void MainWindow::buildSources(QWidget& page)
{
    TForm1& f = form_;
    // `letter` is the caption's letter that Alt presses the button with: none that the
    // menu bar's menus have (P, E, W, N, H) and none twice on the page.
    auto button = [&](ButtonModel& model, const char* name, void (TForm1::*handler)(), qsizetype letter,
                      const QString& tip) {
        auto* widget = named(new QPushButton(&page), name);
        widget->setToolTip(tip);
        controls_->watch(model);
        refreshers_.push_back([widget, &model, letter, tip] {
            widget->setText(withMnemonic(model.caption(), letter));
            widget->setEnabled(model.enabled());
            // A disabled button says why instead of what it would do.
            widget->setToolTip(model.hint().isEmpty() ? tip : model.hint());
        });
        connect(widget, &QPushButton::clicked, this, [this, handler] { form_.Run(handler); });
        return widget;
    };
    auto radio = [&](RadioButtonModel& model, const char* name) {
        auto* widget = named(new QRadioButton(&page), name);
        controls_->watch(model);
        refreshers_.push_back([widget, &model] {
            widget->setText(model.caption());
            widget->setEnabled(model.enabled());
            // An exclusive button cannot be unchecked directly, only by checking
            // another one; the model decides which one that is.
            if (model.checked() != widget->isChecked()) {
                widget->setAutoExclusive(model.checked());
                widget->setChecked(model.checked());
                widget->setAutoExclusive(true);
            }
        });
        connect(widget, &QRadioButton::clicked, this, [this, &model] { form_.Check(model); });
        return widget;
    };
    auto memo = [&](TextBoxModel& model, const char* name) {
        auto* widget = named(new QPlainTextEdit(&page), name);
        new TextBoxView(model, *widget);
        return widget;
    };

    // Made in the order of the tab chain, so the frame lies behind the source buttons.
    auto* projekte = named(new QComboBox(&page), "Projekte");
    new ComboBoxView(f.Projekte, *projekte);
    QWidget* memo1 = memo(f.Memo1, "Memo1");
    QWidget* memo2 = memo(f.Memo2, "Memo2");
    QWidget* button1 = button(f.Button1, "Button1", &TForm1::Button1Click, 0,
                              QStringLiteral("Holt zu jedem Keyword der Liste die Suchvorschläge der gewählten "
                                             "Quelle und speichert sie zum Projekt."));
    QWidget* button2 = button(f.Button2, "Button2", &TForm1::Button2Click, 0,
                              QStringLiteral("Speichert die Keywords unter dem Projektnamen oben links."));
    QWidget* button3 = button(f.Button3, "Button3", &TForm1::Button3Click, 0,
                              QStringLiteral("Lädt die gespeicherten Keywords des Projekts in die Liste."));
    QWidget* button4 = button(f.Button4, "Button4", &TForm1::Button4Click, 3,
                              QStringLiteral("Leert die Keyword-Liste und die Arbeitsliste; "
                                             "Strg+Z in einer Liste holt ihren Inhalt zurück."));
    QWidget* button5 = button(f.Button5, "Button5", &TForm1::Button5Click, 0,
                              QStringLiteral("Verbindet jedes Keyword mit den Fragewörtern aus fragen.txt und holt "
                                             "die Vorschläge (Google), oder sammelt die neuen Fragen zu den "
                                             "Keywords (%1). Mit Bing nicht verfügbar.")
                                  .arg(f.settings().questionSiteLabel));
    auto* frame = named(new QGroupBox(&page), "RadioGroup1");
    // The title sits in the frame's top line, as the frame's place was drawn for, so it
    // keeps clear of the first source button; the toolkit's own style puts it above a
    // frame line that would run right along that button's top.
    frame->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }"));
    controls_->watch(f.RadioGroup1);
    refreshers_.push_back([frame, &f] { frame->setTitle(f.RadioGroup1.caption()); });
    QWidget* google = radio(f.Google, "Google");
    QWidget* bing = radio(f.Bing, "Bing");
    QWidget* button6 = button(f.Button6, "Button6", &TForm1::Button6Click, 1,
                              QStringLiteral("Verbindet jedes Keyword mit den Städten aus staedte.txt und holt die "
                                             "Vorschläge, oder sammelt die neuen Fragen zu den Städten (%1).")
                                  .arg(f.settings().questionSiteLabel));
    QWidget* gutefrage = radio(f.gutefrage, "gutefrage");
    QWidget* youtube = radio(f.YouTube, "YouTube");
    QWidget* amazon = radio(f.Amazon, "Amazon");

    // The later sources come last, so the tab chain of the others stays as it was; the
    // arrow keys move between all source buttons by their places, as in every group.
    QWidget* const chain[] = {projekte, memo1,   memo2,  button1, button2, button3,  button4,
                              button5,  frame,   google, bing,    button6, gutefrage, youtube, amazon};
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    struct Place {
        int left, top, width, height;
    };
    static constexpr Place places[] = {
        {11, 16, 185, 21},   // Projekte
        {11, 80, 185, 177},  // Memo1
        {216, 16, 409, 333}, // Memo2
        {216, 355, 75, 25},  // Button1
        {121, 355, 75, 25},  // Button2
        {121, 43, 75, 25},   // Button3
        {40, 43, 75, 25},    // Button4
        {297, 355, 75, 25},  // Button5
        {11, 263, 185, 87},  // RadioGroup1
        {25, 280, 113, 17},  // Google
        {25, 298, 113, 17},  // Bing
        {384, 355, 75, 25},  // Button6
        {25, 316, 136, 17},  // gutefrage
        // The frame's free fourth row, below gutefrage and above the frame's bottom line,
        // side by side: nothing of the page moves and nothing is covered.
        {25, 333, 80, 16},   // YouTube
        {110, 333, 80, 16},  // Amazon
    };
    static_assert(std::size(places) == std::size(chain));
    for (size_t i = 0; i < std::size(chain); ++i)
        place(*chain[i], places[i].left, places[i].top, places[i].width, places[i].height);
}

void MainWindow::buildResults(QWidget& page)
{
    QTabWidget* results = buildPageControl(
        form_.PageControl2, "PageControl2", { "Suchvorschläge", "TabSheet4", "Übersicht", "Tabelle" }, &page);
    fill(page, *results);
    buildOnFirstShow(*results->widget(0), [this](QWidget& shown) { buildSuggestions(shown); });
    buildOnFirstShow(*results->widget(1), [this](QWidget& shown) {
        auto* grid = named(new QTableView(&shown), "StringGrid1");
        new StringGridView(form_.StringGrid1, *grid);
        fill(shown, *grid);
    });
    buildOnFirstShow(*results->widget(2), [this](QWidget& shown) {
        auto* overview = new OverviewPage(form_, shown);
        overview->addContextActions(overviewExports_);
    });
    buildOnFirstShow(*results->widget(3), [this](QWidget& shown) {
        auto* table = new TablePage(form_, shown);
        // The table's exports are in its context menu, after copying ("Als &CSV …", "Als CSV &für
        // Excel …", "Als &Excel …").
        addMenuAction(table->view(), form_.TabelleCSV1, "TabelleCSV1", &TForm1::TabelleCSV1Click, {}, 4);
        addMenuAction(
            table->view(), form_.TabelleCSVExcel1, "TabelleCSVExcel1", &TForm1::TabelleCSVExcel1Click, {}, 8);
        addMenuAction(table->view(), form_.TabelleXLSX1, "TabelleXLSX1", &TForm1::TabelleXLSX1Click, {}, 4);
    });
}

void MainWindow::buildSuggestions(QWidget& page)
{
    auto* memo4 = named(new QPlainTextEdit(&page), "Memo4");
    new TextBoxView(form_.Memo4, *memo4);
    fill(page, *memo4);
    // "Übertrag" takes the place of the editor's standard menu, with the two of its items
    // that a list to pass on needs.
    auto* transfer = named(new QAction(memo4), "bertrag1");
    controls_->watch(form_.bertrag1);
    refreshers_.push_back([transfer, this] {
        transfer->setText(form_.bertrag1.caption());
        transfer->setEnabled(form_.bertrag1.enabled());
    });
    connect(transfer, &QAction::triggered, this, [this] { form_.Run(&TForm1::bertrag1Click); });
    memo4->addAction(transfer);
    auto* separator = new QAction(memo4);
    separator->setSeparator(true);
    memo4->addAction(separator);
    // Copies the selected suggestions; only with a selection.
    auto* copy = named(new QAction(QStringLiteral("Kopieren"), memo4), "Kopieren1");
    // Selects the whole suggestion list.
    auto* selectAll = named(new QAction(QStringLiteral("Alles auswählen"), memo4), "AllesAuswaehlen1");
    // The keys are the editor's own; the menu only names them.
    copy->setShortcut(QKeySequence::Copy);
    selectAll->setShortcut(QKeySequence::SelectAll);
    for (QAction* action : { copy, selectAll }) {
        action->setShortcutContext(Qt::WidgetShortcut);
        memo4->addAction(action);
    }
    copy->setEnabled(false);
    connect(memo4, &QPlainTextEdit::copyAvailable, copy, &QAction::setEnabled);
    connect(copy, &QAction::triggered, memo4, &QPlainTextEdit::copy);
    connect(selectAll, &QAction::triggered, memo4, &QPlainTextEdit::selectAll);
    memo4->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MainWindow::buildScratch(QWidget& page)
{
    auto* memo3 = named(new QPlainTextEdit(&page), "Memo3");
    new TextBoxView(form_.Memo3, *memo3);
    fill(page, *memo3);
}

QAction* MainWindow::addMenuAction(QWidget& menu, const CaptionedModel& model, const char* name,
                                   void (TForm1::*handler)(), const QKeySequence& shortcut, qsizetype letter)
{
    QAction* action = named(menu.addAction(withMnemonic(model.caption(), letter)), name);
    action->setShortcut(shortcut);
    controls_->watch(model);
    refreshers_.push_back([action, &model, letter] {
        action->setText(withMnemonic(model.caption(), letter));
        action->setEnabled(model.enabled());
        action->setToolTip(model.hint()); // empty: the caption, as Qt's default
    });
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { form_.Run(handler); });
    return action;
}

void MainWindow::openSettings()
{
    SettingsDialog dialog(form_.userSettings(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const UserSettings chosen = dialog.values();
    form_.Run([this, &chosen] { form_.StoreUserSettings(chosen); });
}

void MainWindow::openHistory()
{
    bool read = false;
    form_.Run([this, &read] {
        form_.Verlauf1Click();
        read = true;
    });
    if (!read)
        return; // the error box said why
    HistoryDialog dialog(form_, this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    form_.Run([this, &mayClose] { mayClose = form_.CloseQuery(); });
    if (mayClose) {
        storePlace();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::storePlace()
{
    // Nothing to tell on the way out: a place that could not be kept is the default one
    // at the next start.
    WriteWindowPlace(form_.UserSettingsFile(), WindowPlace { normalGeometry(), isMaximized() });
}

void MainWindow::restorePlace()
{
    const std::optional<WindowPlace> place = ReadWindowPlace(form_.UserSettingsFile());
    if (!place)
        return;
    // The window comes back whole on the screen that holds the middle of its top edge,
    // else on the primary one (its screen is gone, or the file was edited): a size or
    // place that does not fit is clamped to the screen's area for windows. A maximised
    // window opens maximised all the same.
    const QPoint topMiddle(place->normal.center().x(), place->normal.top());
    const QScreen* screen = QGuiApplication::screenAt(topMiddle);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame as the window system tells it once the window exists; one that learns it
    // only on showing (X11) tells nothing yet, and the style's title bar height stands in.
    create();
    QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    // Never smaller than the window may be, lest it grow past the edge again.
    const QRect wanted(place->normal.topLeft(), place->normal.size().expandedTo(minimumSize()));
    setGeometry(ClampToScreen(wanted, screen->availableGeometry(), frame));
    if (place->maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::buildMenus()
{
    auto submenu = [this](QWidget* parent, const CaptionedModel& model, const char* name, qsizetype letter = 0) {
        auto* menu = named(new QMenu(parent), name);
        controls_->watch(model);
        refreshers_.push_back([menu, &model, letter] {
            menu->setTitle(withMnemonic(model.caption(), letter));
            menu->setEnabled(model.enabled());
        });
        return menu;
    };
    QMenu* program = submenu(menuBar(), form_.Programm1, "Programm1");
    menuBar()->addMenu(program);
    addMenuAction(*program, form_.ProjektLoeschen1, "ProjektLoeschen1", &TForm1::ProjektLoeschen1Click);
    program->addSeparator();
    addMenuAction(*program, form_.Beenden1, "Beenden1", &TForm1::Beenden1Click, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* results = submenu(menuBar(), form_.Ergebnisse1, "Ergebnisse1");
    menuBar()->addMenu(results);
    addMenuAction(*results, form_.Speichernunter1, "Speichernunter1", &TForm1::Speichernunter1Click,
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    addMenuAction(*results, form_.XLSX1, "XLSX1", &TForm1::XLSX1Click);
    QMenu* exports = submenu(results, form_.Export1, "Export1");
    results->addMenu(exports);
    addMenuAction(*exports, form_.CSV1, "CSV1", &TForm1::CSV1Click);
    addMenuAction(*exports, form_.XLS1, "XLS1", &TForm1::XLS1Click);
    addMenuAction(*exports, form_.GridXLSX1, "GridXLSX1", &TForm1::GridXLSX1Click);
    QMenu* overview = submenu(results, form_.bersicht1, "bersicht1");
    results->addMenu(overview);
    addMenuAction(*overview, form_.OverviewPNG1, "OverviewPNG1", &TForm1::OverviewPNG1Click);
    addMenuAction(*overview, form_.OverviewSVG1, "OverviewSVG1", &TForm1::OverviewSVG1Click);
    addMenuAction(*overview, form_.OverviewCSV1, "OverviewCSV1", &TForm1::OverviewCSV1Click);
    addMenuAction(*overview, form_.OverviewXLSX1, "OverviewXLSX1", &TForm1::OverviewXLSX1Click);
    // The wheel offers the same exports on a right click.
    overviewExports_ = overview->actions();
    QAction* history = addMenuAction(*results, form_.Verlauf1, "Verlauf1", nullptr);
    connect(history, &QAction::triggered, this, &MainWindow::openHistory);

    // "Ergebnisse" has Alt+E: "Erweitern" takes Alt+W, "Einstellungen" Alt+N.
    QMenu* expand = submenu(menuBar(), form_.Erweitern1, "Erweitern1", 2);
    expand->setToolTipsVisible(true); // says why the items are disabled
    menuBar()->addMenu(expand);
    addMenuAction(*expand, form_.Alphabet1, "Alphabet1", &TForm1::Alphabet1Click);
    addMenuAction(*expand, form_.Praepositionen1, "Praepositionen1", &TForm1::Praepositionen1Click);
    addMenuAction(*expand, form_.Vergleiche1, "Vergleiche1", &TForm1::Vergleiche1Click);

    // Chosen right in the menu bar, it opens its dialog.
    QAction* settings = addMenuAction(*menuBar(), form_.Einstellungen1, "Einstellungen1", nullptr, {}, 2);
    connect(settings, &QAction::triggered, this, &MainWindow::openSettings);

    QMenu* help = submenu(menuBar(), form_.Hilfe1, "Hilfe1");
    menuBar()->addMenu(help);
    QAction* about = addMenuAction(*help, form_.berTarnel1, "berTarnel1", &TForm1::berTarnel1Click);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox box(QMessageBox::NoIcon, form_.berTarnel1.caption(), form_.AboutText, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("AboutBox"));
        box.setIconPixmap(windowIcon().pixmap(64, 64));
        box.exec();
    });

    // F10 opens the first menu, as in the desktops' own programs.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.constFirst());
    });
}

void MainWindow::buildStatusBar()
{
    // A label rather than the bar's own message, which a menu's hints would wipe.
    auto* text = named(new QLabel(statusBar()), "StatusBar1");
    // A long path is cut off at the window's edge instead of widening the window; the
    // tooltip shows it whole.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(text, 1);
    controls_->watch(form_.StatusBar1);
    refreshers_.push_back([text, this] {
        text->setText(form_.StatusBar1.text());
        text->setToolTip(form_.StatusBar1.text());
    });
}

void MainWindow::refreshControls()
{
    // By index: a page shown by a refresher adds refreshers of its own.
    for (size_t i = 0; i < refreshers_.size(); ++i)
        refreshers_[i]();
}

void MainWindow::applyBusyCursor()
{
    // Not deferred: the busy cursor must show while a handler still runs.
    const bool busy = form_.ScreenCursor.busy();
    if (busy == busyCursorShown_)
        return;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    busyCursorShown_ = busy;
}

} // namespace tarnel
