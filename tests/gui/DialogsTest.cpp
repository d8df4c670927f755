/*
 * Runs the error box and the save dialog as real modal windows and checks the text measurer
 * against a table view's font. The dialog tests hand AnswerNextModal a handler before making the
 * call that blocks; the handler copies what the dialog shows into local variables and then closes
 * it, and the checks follow once the call returns. SaveDialogModel carries the file name and the
 * encoding from one run of the dialog to the next, so tests that open it twice depend on the order
 * of the two runs.
 */
#include "ViewTestSupport.h"

#include "gui/GridTextMeasurer.h"
#include "gui/QtErrorBox.h"
#include "gui/QtSaveDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

TEST(ErrorBoxDialog, CriticalWithOneOkButtonAndThePlainMessage)
{
    QtErrorBox box;
    // The starting values differ from the expected ones, so a handler that never ran shows up as
    // failed checks.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        int buttons = 0;
        bool okIsTheButton = false;
    } seen;
    // Has to be arranged before showError, which does not return until the box is closed.
    AnswerNextModal([&seen](QWidget& modal) {
        auto* message = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(message, nullptr);
        seen = {message->windowTitle(), message->text(), message->icon(), message->textFormat(),
                static_cast<int>(message->buttons().size()), message->button(QMessageBox::Ok) != nullptr};
        message->accept();
    });
    box.showError(QStringLiteral("Tarnel"), QStringLiteral("Datei \"/tmp/<b>x</b>\" kann nicht erstellt werden."));

    EXPECT_EQ(seen.title, QStringLiteral("Tarnel"));
    EXPECT_EQ(seen.text, QStringLiteral("Datei \"/tmp/<b>x</b>\" kann nicht erstellt werden."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.format, Qt::PlainText); // a file name is never read as markup
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.okIsTheButton);
}

TEST(SaveDialog, OffersTheEncodingsAndRemembersTheLastChoice)
{
    QtSaveDialog host;
    SaveDialogModel model;
    // Has no extension on purpose: it must come back unchanged, which shows that nothing is
    // appended when the model names no file type.
    const QString chosen = QDir::tempPath() + QStringLiteral("/ohne_endung");

    struct Seen {
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        bool nonNative = false, noOverwriteQuestion = false;
        // Starts as a question mark so that the empty suffix expected below can be told from one
        // that was never read.
        QString suffix = QStringLiteral("?");
        QStringList filters, encodings, selected;
        int encoding = -1;
        bool labelled = false;
    };
    // Builds the handler for one run of the dialog. A choice is entered and accepted, and nullopt
    // cancels. The Seen object is held by reference and has to live until execute() returns, while
    // the choice is copied into the handler.
    auto answer = [](Seen& seen, std::optional<std::pair<QString, int>> choice) {
        return [&seen, choice](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("encodings"));
            ASSERT_NE(combo, nullptr);
            seen.mode = dialog->acceptMode();
            seen.nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
            seen.noOverwriteQuestion = dialog->testOption(QFileDialog::DontConfirmOverwrite);
            seen.suffix = dialog->defaultSuffix();
            seen.filters = dialog->nameFilters();
            for (int i = 0; i < combo->count(); ++i)
                seen.encodings << combo->itemText(i);
            seen.encoding = combo->currentIndex();
            seen.selected = dialog->selectedFiles();
            // The label counts only if the list is its buddy as well, since that is what ties the
            // label to the control for keyboard and accessibility use.
            for (QLabel* label : dialog->findChildren<QLabel*>())
                seen.labelled = seen.labelled || (label->text() == QStringLiteral("Codierung:") && label->buddy() == combo);
            if (!choice) {
                dialog->reject();
                return;
            }
            dialog->selectFile(choice->first);
            combo->setCurrentIndex(choice->second);
            // QFileDialog makes accept() protected while QDialog has it public. The cast gets past
            // the access check, and the virtual call still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        };
    };

    Seen first;
    AnswerNextModal(answer(first, std::pair{chosen, 4}));
    ASSERT_TRUE(host.execute(model));
    EXPECT_EQ(first.mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(first.nonNative);
    // The dialog itself must not ask about overwriting an existing file.
    EXPECT_TRUE(first.noOverwriteQuestion);
    EXPECT_EQ(first.suffix, QString());
    EXPECT_LE(first.filters.size(), 1); // the toolkit's "all files" at most
    EXPECT_EQ(first.encodings, model.encodings);
    EXPECT_EQ(first.encoding, 0);
    EXPECT_TRUE(first.labelled);
    EXPECT_EQ(model.fileName, chosen);
    EXPECT_EQ(model.encodingIndex, 4);

    // The same model goes in again, so the dialog has to open with encoding 4 and the file chosen
    // before. The handler then cancels, and both values must survive that.
    Seen second;
    AnswerNextModal(answer(second, std::nullopt));
    EXPECT_FALSE(host.execute(model));
    EXPECT_EQ(second.encoding, 4);
    EXPECT_EQ(second.selected, QStringList{chosen});
    EXPECT_EQ(model.fileName, chosen); // cancel keeps the last choice
    EXPECT_EQ(model.encodingIndex, 4);
}

TEST(SaveDialog, OpensInTheGivenFolderUntilANameWasChosen)
{
    QtSaveDialog host;
    SaveDialogModel model;
    QTemporaryDir projects;
    QTemporaryDir elsewhere;
    // The trailing slash is deliberate. The check compares absolute paths, where QDir drops it.
    model.initialFolder = projects.path() + u'/';
    QString opened;
    const auto look = [&opened](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        opened = dialog->directory().absolutePath();
        dialog->reject();
    };

    AnswerNextModal(look);
    EXPECT_FALSE(host.execute(model));
    EXPECT_EQ(opened, QDir(projects.path()).absolutePath());

    // A name chosen earlier in the run wins: the dialog opens beside it.
    model.fileName = elsewhere.path() + QStringLiteral("/liste.txt");
    // Arranged anew because a handler answers only one dialog. The file name is set by hand, as
    // the first run was cancelled and left none.
    AnswerNextModal(look);
    EXPECT_FALSE(host.execute(model));
    EXPECT_EQ(opened, QDir(elsewhere.path()).absolutePath());
}

// A file type with a fixed encoding offers its filter and no encoding list, and a
// name typed without an extension gets the filter's.
TEST(SaveDialog, OffersTheFileTypeAndNoEncodingsWhenThereAreNone)
{
    QtSaveDialog host;
    SaveDialogModel model;
    model.encodings.clear();
    // An index that belongs to no list. With no encodings to choose from, the dialog must leave it
    // alone, and 3 would show a reset to 0.
    model.encodingIndex = 3;
    model.nameFilters = QStringList{QStringLiteral("PNG-Bild (*.png)")};
    QTemporaryDir folder;
    model.fileName = folder.filePath(QStringLiteral("uebersicht_kaffee.png"));

    QStringList filters, proposed;
    // Starts as true, so the check for false passes only if the handler really looked for the
    // list.
    bool encodingList = true;
    AnswerNextModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        proposed = dialog->selectedFiles();
        encodingList = dialog->findChild<QComboBox*>(QStringLiteral("encodings")) != nullptr;
        // Typed without an extension: the filter "*.png" has to turn rad into rad.png.
        dialog->selectFile(folder.filePath(QStringLiteral("rad")));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(host.execute(model));

    EXPECT_EQ(filters, model.nameFilters);
    EXPECT_EQ(proposed, QStringList{folder.filePath(QStringLiteral("uebersicht_kaffee.png"))});
    EXPECT_FALSE(encodingList);
    EXPECT_EQ(model.fileName, folder.filePath(QStringLiteral("rad.png")));
    EXPECT_EQ(model.encodingIndex, 3);
}

TEST(GridTextMeasurer, MeasuresInTheGridsFont)
{
    QTableView grid;
    GridTextMeasurer measurer;
    // The grid is handed over once, before its font changes. Both later measurements must follow
    // the new font, so a width remembered from the old one would fail the test.
    measurer.measureIn(&grid);
    const QString text = QStringLiteral("Beschreibung / Text");
    QFont small = grid.font();
    small.setPointSize(8);
    grid.setFont(small);
    const int atEight = measurer.textWidth(text);
    QFont large = small;
    large.setPointSize(16);
    grid.setFont(large);

    EXPECT_GT(atEight, measurer.textWidth(QStringLiteral("Nr.")));
    // Twice the point size gives about twice the width. Asking for more than one and a half times
    // leaves room for rounding and hinting.
    EXPECT_GT(measurer.textWidth(text), atEight * 3 / 2);
    EXPECT_EQ(measurer.textWidth(QString()), 0);
}

} // namespace
} // namespace tarnel::test
