#pragma once

#include "controls/SimpleControls.h"

#include <QKeySequence>
#include <QMainWindow>

#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QCloseEvent;
class QMenu;
class QTabWidget;

namespace tarnel {

class DeferredRefresh;
class OverviewPage;
class TablePage;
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

protected:
    // The close button asks before a changed keyword list is dropped.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildSources(QWidget& page);
    void buildResults(QWidget& page);
    void buildScratch(QWidget& page);
    void buildMenus();
    void buildStatusBar();
    QTabWidget* buildPageControl(PageControlModel& model, const char* name, std::initializer_list<const char*> pageNames,
                                 QWidget* parent);
    // A menu item (in a menu or right in the menu bar) that runs the handler when chosen;
    // `letter` is the caption's letter that picks it from the keyboard.
    QAction* addMenuAction(QWidget& menu, const CaptionedModel& model, const char* name, void (TForm1::*handler)(),
                           const QKeySequence& shortcut = {}, qsizetype letter = 0);
    // Shows "Einstellungen"; OK stores the choices through the window.
    void openSettings();
    // Takes the place that storePlace kept, where a screen still shows it.
    void restorePlace();
    void refreshControls();
    void applyBusyCursor();

    TForm1& form_;
    DeferredRefresh* controls_;
    OverviewPage* overview_ = nullptr; // the page "Übersicht", which the menus give its exports
    TablePage* table_ = nullptr; // the page "Tabelle", whose context menu gets its exports
    std::vector<std::function<void()>> refreshers_;
    bool busyCursorShown_ = false;
};

} // namespace tarnel
