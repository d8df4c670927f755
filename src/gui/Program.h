#pragma once

#include "gui/GridTextMeasurer.h"
#include "gui/QtErrorBox.h"
#include "gui/QtQuestionBox.h"
#include "gui/QtSaveDialog.h"
#include "gui/QtWorkProgress.h"
#include "picture/WheelPictureWriter.h"

#include <QTranslator>

#include <memory>

namespace tarnel {

class MainWindow;
class TForm1;

// Gives the toolkit's own texts (file dialog, standard buttons, the text boxes' context
// menus) in German from Qt's translation in `folder`. False when it is not there (Debian's
// qt6-translations-l10n missing): those texts then stay English, nothing else changes.
bool InstallToolkitTexts(QTranslator& texts, const QString& folder);

// The program on screen, from the window logic's start (FormCreate runs in here, its
// errors in parentless boxes) to the built main window, which the caller shows.
// Needs a running QApplication.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TForm1& form() { return *form_; }
    MainWindow& window() { return *window_; }

private:
    QTranslator dialogTexts_;
    QtErrorBox errorBox_;
    QtSaveDialog saveDialog_;
    QtQuestionBox questions_; // asks before replacing or deleting the user's work
    GridTextMeasurer measurer_;
    QtWorkProgress progress_;
    WheelPictureWriter pictures_; // draws the overview's PNG and SVG files
    // Declared before the window, which holds references into it.
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace tarnel
