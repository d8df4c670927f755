// Qt's own texts in German: the text boxes' context menus and the standard buttons, as
// the program loads them at its start; English where the translation is missing.

#include "ViewTestSupport.h"
#include "gui/Program.h"

#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct ToolkitTexts {
    QString undo; // the first item of a text box's context menu
    QString cancel; // the standard button "Cancel"
};

ToolkitTexts Shown()
{
    QLineEdit box;
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return { menu->actions().value(0)->text().section(u'\t', 0, 0), buttons.button(QDialogButtonBox::Cancel)->text() };
}

TEST(ToolkitTexts, AreGermanWithQtsTranslation)
{
    QTranslator texts;
    ASSERT_TRUE(InstallToolkitTexts(texts, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        << "qt6-translations-l10n fehlt";
    const ToolkitTexts shown = Shown();
    QCoreApplication::removeTranslator(&texts);
    EXPECT_EQ(shown.undo, u"&Rückgängig"_s);
    EXPECT_EQ(shown.cancel, u"Abbrechen"_s);
}

TEST(ToolkitTexts, StayEnglishWhenTheTranslationIsMissing)
{
    const QTemporaryDir empty;
    QTranslator texts;
    EXPECT_FALSE(InstallToolkitTexts(texts, empty.path()));
    const ToolkitTexts shown = Shown();
    EXPECT_EQ(shown.undo, u"&Undo"_s);
    EXPECT_EQ(shown.cancel, u"Cancel"_s);
}

} // namespace
} // namespace tarnel::test
