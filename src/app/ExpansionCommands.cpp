#include "app/Unit1.h"

#include "app/FolderLayout.h"
#include "expansion/KeywordExpansion.h"
#include "lists/TextBoxList.h"

namespace tarnel {

void TForm1::Button5Click()
{
    if (gutefrage.checked())
        HarvestQuestions();
    else
        ExpandKeywords(AppDir + layout::QuestionWordFile);
}

void TForm1::Button6Click()
{
    if (gutefrage.checked())
        HarvestCityQuestions();
    else
        ExpandKeywords(AppDir + layout::CityFile);
}

void TForm1::ExpandKeywords(const QString& wordFile)
{
    TextBoxList words = Lines(Memo2);
    words.Clear();
    Lines(Memo3).Clear();
    Memo3.setScrollBars(TextBoxModel::ScrollBars::Both);
    // A missing word file ends the click here: the keywords stay and nothing is fetched.
    words.LoadFromFile(wordFile);
    MultiplyKeywords(Memo1, words, Memo3);
    Button1Click();
}

} // namespace tarnel
