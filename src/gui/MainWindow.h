#pragma once

#include "controls/SimpleControls.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>

#include <deque>
#include <functional>
#include <initializer_list>

class QAction;
class QCloseEvent;
class QMenu;
class QTabWidget;

namespace tarnel {

class DeferredRefresh;
class TForm1;

// The main window on screen: every control of TForm1 as a widget bound to its model.
// The models are the truth; the widgets show them and hand the user's edits and
// clicks back to them, and every click runs its handler through TForm1::Run.
// Widgets carry their control's name as object name.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // The client area at start; the menu bar comes on top of it.
    static constexpr int ClientWidth = 680;
    static constexpr int ClientHeight = 438;

    // Opens at the size, place and maximised state of the last run (see storePlace), or
    // at the default size where the window system puts it; never smaller than that size.
    explicit MainWindow(TForm1& form, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Keeps the window's size, place and maximised state in the settings file for the
    // next start. The close button does it; the host does it for "Beenden".
    void storePlace();

    // The pages other than "Quellen" are built when they are first shown; this builds
    // all that are not yet, for a host that looks their widgets up by name.
    void buildAllPages();

Q_SIGNALS:
    // A page's widgets were just built (see buildOnFirstShow).
    void pageBuilt(QWidget& page);

protected:
    // The close button asks before a changed keyword list is dropped.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildSources(QWidget& page);
    void buildResults(QWidget& page);
    // "Suchvorschläge": the suggestion list with its context menu.
    void buildSuggestions(QWidget& page);
    void buildScratch(QWidget& page);
    void buildMenus();
    void buildStatusBar();
    QTabWidget* buildPageControl(PageControlModel& model, const char* name, std::initializer_list<const char*> pageNames,
                                 QWidget* parent);
    // Builds the page's widgets with `build` when the page is first shown (or by
    // buildAllPages) and shows their models' state at once: the start builds only what
    // the user sees first.
    void buildOnFirstShow(QWidget& page, std::function<void(QWidget&)> build);
    // A menu item (in a menu or right in the menu bar) that runs the handler when chosen;
    // `letter` is the caption's letter that picks it from the keyboard.
    QAction* addMenuAction(QWidget& menu, const CaptionedModel& model, const char* name, void (TForm1::*handler)(),
                           const QKeySequence& shortcut = {}, qsizetype letter = 0);
    // Shows "Einstellungen"; OK stores the choices through the window.
    void openSettings();
    // "Verlauf …": reads the project's runs, then shows them in their dialog.
    void openHistory();
    // Takes the place that storePlace kept, clamped so that the window lies whole on a screen.
    void restorePlace();
    void refreshControls();
    void applyBusyCursor();

    TForm1& form_;
    DeferredRefresh* controls_;
    QList<QAction*> overviewExports_; // the overview's exports, which its wheel offers on a right click
    // Each shows a control's model in its widget. A deque, as a page built in the middle
    // of a refresh adds its own.
    std::deque<std::function<void()>> refreshers_;
    bool busyCursorShown_ = false;
};

} // namespace tarnel
