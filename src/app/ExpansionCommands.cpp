#include "app/Unit1.h"

#include "app/FolderLayout.h"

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

void TForm1::ExpandKeywords(const QString&) {}

} // namespace tarnel
