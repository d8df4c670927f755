#include "suggest/SuggestionHarvest.h"

#include "lists/KillDuplicates.h"
#include "lists/TextBoxList.h"

#include <exception>

namespace tarnel {

namespace {

// A kept line holds no tag and is not empty; the filter knows no answer format.
bool IsSuggestionLine(const QString& line)
{
    return !line.isEmpty() && !line.contains(u'<');
}

// Fetches the answer for one keyword and appends its suggestion lines.
void HarvestKeyword(const SuggestionSource& source, TextFetcher& fetcher, const QString& keyword,
                    TextBoxModel& workBox, TextBoxList& found)
{
    const QString answer = fetcher.Get(source.host, RequestTarget(source, keyword));
    TextBoxList work(workBox);
    work.SetText(answer);
    const QString text = source.mend ? source.mend(workBox.text()) : workBox.text();
    workBox.setText(ApplyChain(text, source.chain));
    const qsizetype lines = work.Count();
    for (qsizetype j = 0; j < lines; ++j) {
        const QString line = work.Line(j);
        if (IsSuggestionLine(line))
            found.Add(line);
    }
}

} // namespace

qsizetype HarvestSuggestions(const SuggestionSource& source, TextFetcher& fetcher, const SuggestionLists& lists,
    WorkProgress& progress, FailureTally& requests)
{
    TextBoxList found(lists.suggestions);
    found.Clear();
    lists.suggestions.setScrollBars(TextBoxModel::ScrollBars::Both);
    TextBoxList(lists.work).Clear();
    lists.work.setScrollBars(TextBoxModel::ScrollBars::Both);

    const qsizetype keywords = lists.keywords.Count();
    const WorkProgressRun run(progress, static_cast<int>(keywords));
    for (qsizetype i = 0; i < keywords; ++i) {
        const QString keyword = lists.keywords.Line(i);
        // A cancel ends the keyword list here; what was found so far is kept and saved.
        if (!progress.step(static_cast<int>(i), keyword, static_cast<int>(found.Count())))
            break;
        // One keyword's failure must not cost the others their suggestions; the
        // failures are counted and told once the harvest is done.
        try {
            HarvestKeyword(source, fetcher, keyword, lists.work, found);
            requests.succeeded();
        } catch (const FetchError& error) {
            if (error.failure().kind == FetchFailure::Kind::Cancelled)
                continue;
            requests.failed(error.failure());
            progress.failed(requests.failures());
        } catch (const std::exception&) {
            // Not the network's fault (libcurl missing, no memory): said about the host.
            requests.failed({ FetchFailure::Kind::Other, source.host.host, 0 });
            progress.failed(requests.failures());
        }
    }

    if (!source.escapes.empty())
        lists.suggestions.setText(ApplyChain(lists.suggestions.text(), source.escapes));
    found.BeginUpdate();
    KillDuplicates(found);
    found.EndUpdate();
    return found.Count();
}

QString RequestFailureMessage(const FailureTally& requests)
{
    static const FailureWording requestWording {QStringLiteral("Die Anfrage ist fehlgeschlagen"),
        QStringLiteral("1 von %1 Anfragen ist fehlgeschlagen"),
        QStringLiteral("%1 von %2 Anfragen sind fehlgeschlagen")};
    return FailureSummary(requests.failures(), requests.requests(), requests.mostFrequentReason(), requestWording);
}

} // namespace tarnel
