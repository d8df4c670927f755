#include "gui/Program.h"

#include "app/AppDir.h"
#include "app/Unit1.h"
#include "gui/MainWindow.h"
#include "gui/ProgramIcon.h"
#include "gui/ProgramStyle.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTableView>

namespace tarnel {

bool InstallToolkitTexts(QTranslator& texts, const QString& folder)
{
    // qtbase alone: the catalogue qt_de would also read the translations of modules
    // the program does not use, at every start.
    return texts.load(QStringLiteral("qtbase_de"), folder) && QCoreApplication::installTranslator(&texts);
}

Program::Program()
{
    // The window speaks German, so the toolkit's own dialogs (file dialog, message
    // box buttons) do too, where the translation is installed.
    InstallToolkitTexts(dialogTexts_, QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    // The platform's style, with sort marks as in Explorer and the menu bar's overflow
    // icon read when first drawn.
    QApplication::setStyle(new ProgramStyle(QApplication::style()));

    // Every window of the program, the dialogs too, carries its icon.
    QApplication::setWindowIcon(ProgramIcon());

    // "Beenden" ends the run without closing the window, so it keeps the window's place.
    const auto terminate = [this] {
        if (window_)
            window_->storePlace();
        QCoreApplication::quit();
    };
    form_ = std::make_unique<TForm1>(
        Settings{}, FormHost{errorBox_, saveDialog_, questions_, measurer_, ResolveAppDir(QCoreApplication::applicationDirPath()),
                             terminate});
    window_ = std::make_unique<MainWindow>(*form_);
    errorBox_.setParentWindow(window_.get());
    saveDialog_.setParentWindow(window_.get());
    questions_.setParentWindow(window_.get());
    progress_.setWindow(window_.get());
    form_->setWorkProgress(progress_);
    form_->setPictureWriter(pictures_);
    // The result grid comes with its page, when that is first shown.
    QObject::connect(window_.get(), &MainWindow::pageBuilt, window_.get(), [this](QWidget& page) {
        if (auto* grid = page.findChild<QTableView*>(QStringLiteral("StringGrid1")))
            measurer_.measureIn(grid);
    });
}

Program::~Program()
{
    window_.reset();
    form_.reset();
    QCoreApplication::removeTranslator(&dialogTexts_);
}

} // namespace tarnel
