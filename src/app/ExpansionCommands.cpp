#include "app/FolderLayout.h"
#include "app/Unit1.h"
#include "expansion/KeywordExpansion.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "platform/FileSystem.h"
#include "platform/UserSettingsFile.h"

#include <functional>

namespace tarnel {

void TForm1::Button5Click()
{
    if (gutefrage.checked())
        HarvestQuestions();
    else
        ExpandKeywords(QStringLiteral("fragen"), Button5.caption(), AppDir + layout::QuestionWordFile);
}

void TForm1::Button6Click()
{
    if (!HaveCityFile())
        return;
    if (gutefrage.checked())
        HarvestCityQuestions();
    else
        ExpandKeywords(QStringLiteral("staedte"), Button6.caption(), AppDir + layout::CityFile);
}

bool TForm1::HaveCityFile()
{
    const QString file = AppDir + layout::CityFile;
    if (IsExistingFile(file))
        return true;
    if (Ask(QStringLiteral("Keine staedte.txt gefunden. Die mitgelieferte Liste der deutschen Großstädte verwenden? "
                           "Sie wird als staedte.txt angelegt und kann bearbeitet werden."))
        != Answer::Yes)
        return false;
    PlainList(layout::ShippedCities()).SaveToFile(file);
    return true;
}

void TForm1::Alphabet1Click()
{
    ExpandKeywords(QStringLiteral("alphabet"), QStringLiteral("Alphabet"), AlphabetWords(), WordPlace::AfterKeyword);
}

void TForm1::Praepositionen1Click()
{
    ExpandKeywords(QStringLiteral("praepositionen"), Praepositionen1.caption(), AppDir + layout::PrepositionFile, WordPlace::AfterKeyword);
}

void TForm1::Vergleiche1Click()
{
    ExpandKeywords(QStringLiteral("vergleiche"), Vergleiche1.caption(), AppDir + layout::ComparisonFile, WordPlace::AfterKeyword);
}

namespace {

// The words of an expansion stand in the work list while the keywords are multiplied,
// the scratch list is emptied for the phrases; `fill` puts the words in.
void MultiplyByWords(TForm1& form, const std::function<void(TextList&)>& fill, WordPlace place)
{
    TextBoxList words = Lines(form.Memo2);
    words.Clear();
    Lines(form.Memo3).Clear();
    form.Memo3.setScrollBars(TextBoxModel::ScrollBars::Both);
    fill(words);
    MultiplyKeywords(form.Memo1, words, form.Memo3, place);
}

// Names the expansion for the history while the multiplied list is harvested.
class ExpansionOfHarvest {
public:
    ExpansionOfHarvest(QString& kept, const QString& expansion)
        : kept_(kept)
    {
        kept_ = expansion;
    }
    ~ExpansionOfHarvest() { kept_.clear(); }
    ExpansionOfHarvest(const ExpansionOfHarvest&) = delete;
    ExpansionOfHarvest& operator=(const ExpansionOfHarvest&) = delete;

private:
    QString& kept_; // the window's expansionOfHarvest()
};

} // namespace

void TForm1::ExpandKeywords(const QString& expansion, const QString& caption, const QString& wordFile, WordPlace place)
{
    // Nothing is multiplied for a harvest that may not send a request.
    CheckProxyUsable(userSettings_);
    const QString before = Memo1.text();
    // A missing word file ends the click here: the keywords stay and nothing is fetched.
    MultiplyByWords(*this, [&wordFile](TextList& words) { words.LoadFromFile(wordFile); }, place);
    KeywordsExpanded(before, caption);
    const ExpansionOfHarvest named(harvestExpansion_, expansion);
    Button1Click();
}

void TForm1::ExpandKeywords(
    const QString& expansion, const QString& caption, const QStringList& wordList, WordPlace place)
{
    CheckProxyUsable(userSettings_);
    const QString before = Memo1.text();
    MultiplyByWords(
        *this,
        [&wordList](TextList& words) {
            for (const QString& word : wordList)
                words.Add(word);
        },
        place);
    KeywordsExpanded(before, caption);
    const ExpansionOfHarvest named(harvestExpansion_, expansion);
    Button1Click();
}

void TForm1::KeywordsExpanded(const QString& before, const QString& caption)
{
    keywords_.expanded(before, Memo1.text(), caption);
}

} // namespace tarnel
