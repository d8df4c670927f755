#include "app/Unit1.h"

#include "app/FolderLayout.h"
#include "lists/TextBoxList.h"
#include "suggest/SuggestionHarvest.h"

namespace tarnel {

namespace {

// One source harvest with its caption and its file in the projects folder.
void HarvestInto(TForm1& form, const SuggestionSource& source, const QString& filePrefix)
{
    TextBoxList keywords = Lines(form.Memo1);
    const qsizetype found
        = HarvestSuggestions(source, form.IdHTTP1, { keywords, form.Memo2, form.Memo4 }, form.workProgress());
    form.Form1.setCaption(form.AppTitle + u' ' + QString::number(found) + QStringLiteral(" gefunden"));
    Lines(form.Memo4).SaveToFile(form.ProjectsDir() + filePrefix + form.Projekte.editText() + QStringLiteral(".txt"));
}

} // namespace

void TForm1::Button1Click()
{
    if (Bing.checked())
        HarvestInto(*this, BingSource(settings_.bingSuggestHost), layout::BingSuggestionPrefix);
    if (Google.checked())
        HarvestInto(*this, GoogleSource(settings_.googleSuggestHost), layout::GoogleSuggestionPrefix);
    PageControl1.setActivePage(TabSheet2);
    PageControl2.setActivePage(Suchvorschläge);
}

} // namespace tarnel
