#include "app/Unit1.h"

#include "app/ErrorBoxText.h"
#include "app/FolderLayout.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "suggest/SuggestionHarvest.h"


namespace tarnel {

namespace {

// One source harvest with its caption and its file in the projects folder. Returns what
// the user is told about failed requests, empty when none failed.
QString HarvestInto(TForm1& form, const SuggestionSource& source, const QString& filePrefix)
{
    TextBoxList keywords = Lines(form.Memo1);
    const bool noKeywords = keywords.Count() == 0;
    FailureTally requests;
    const SuggestionLists lists { keywords, form.Memo2, form.Memo4 };
    const qsizetype found = HarvestSuggestions(
        source, form.IdHTTP1, lists, form.workProgress(), requests, HarvestPacing::From(form.userSettings()));
    form.Form1.setCaption(form.AppTitle + u' ' + QString::number(found) + QStringLiteral(" gefunden"));

    const QString fileName = filePrefix + form.Projekte.editText() + QStringLiteral(".txt");
    const QString filePath = form.ProjectsDir() + fileName;
    const QString message = RequestFailureMessage(requests);
    // When no request came through, the empty list says nothing about the service: the
    // suggestions of an earlier harvest are worth more and stay. Without an earlier
    // file the empty one is written as after any harvest that found nothing.
    const bool nothingCame = requests.requests() > 0 && requests.failures() == requests.requests() && found == 0;
    if (nothingCame && IsExistingFile(filePath))
        return message + QStringLiteral(" Die bisherige Datei %1 wurde behalten.").arg(fileName);
    // An empty keyword list asks nothing, so an earlier harvest's file stays too.
    if (noKeywords) {
        form.StatusBar1.setText(QStringLiteral("Die Keyword-Liste ist leer."));
        if (IsExistingFile(filePath))
            return message;
    }
    try {
        Lines(form.Memo4).SaveToFile(filePath);
    } catch (const AppError& error) {
        // The box that tells of the file also tells of the failed requests.
        if (message.isEmpty())
            throw;
        throw AppError(ErrorBoxText(error.message()) + u' ' + message);
    }
    return message;
}

} // namespace

void TForm1::Button1Click()
{
    QString failures;
    if (Bing.checked())
        failures = HarvestInto(
            *this, BingSource(settings_.bingSuggestHost, userSettings_), layout::BingSuggestionPrefix);
    if (Google.checked())
        failures = HarvestInto(
            *this, GoogleSource(settings_.googleSuggestHost, userSettings_), layout::GoogleSuggestionPrefix);
    PageControl1.setActivePage(TabSheet2);
    PageControl2.setActivePage(Suchvorschläge);
    if (!failures.isEmpty())
        showError(failures);
}

} // namespace tarnel
