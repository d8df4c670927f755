#include "app/ErrorBoxText.h"
#include "app/FolderLayout.h"
#include "app/RecordedRun.h"
#include "app/Unit1.h"
#include "lists/LineRules.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "platform/UserSettingsFile.h"
#include "suggest/HarvestRounds.h"
#include "suggest/SuggestionHarvest.h"

#include <algorithm>
#include <optional>

namespace tarnel {

namespace {

// What the box says when the user cancelled: how far the harvest came (in a deeper
// harvest, in which round), before the failures of the requests it made.
QString CancelledMessage(const RoundReached& reached, int depth, const QString& failures)
{
    const QString where = depth > 1 ? QStringLiteral(" in Runde %1").arg(reached.round) : QString();
    const QString said = QStringLiteral("Abgebrochen%1 nach %2 von %3 Keywords.")
                             .arg(where, QString::number(reached.asked), QString::number(reached.keywords));
    return failures.isEmpty() ? said : said + u' ' + failures;
}

// What a harvest tells the user when it ends: nothing, a notice (a cancel, an earlier
// file kept) or a failure (requests that failed, a run the history did not take).
struct HarvestNews {
    QString text;
    bool failure = false;

    void add(const QString& more, bool isFailure)
    {
        if (more.isEmpty())
            return;
        text = text.isEmpty() ? more : text + u' ' + more;
        failure = failure || isFailure;
    }
};

// What the harvest learnt of each line of the suggestion list, for the table: the
// keyword of its round (a suggestion of the round before, in deeper harvests).
HarvestFacts Facts(const TextBoxList& found, const QStringList& originKeywords, const std::vector<SuggestionHits>& hits,
    const QString& sourceName)
{
    HarvestFacts facts;
    facts.reserve(found.Count());
    for (qsizetype i = 0; i < found.Count(); ++i) {
        const auto at = static_cast<size_t>(i);
        const QString line = found.Line(i);
        facts.insert(
            line, TableRow { line, originKeywords[i], QString(), hits[at].answers, hits[at].bestPosition, sourceName });
    }
    return facts;
}

// What the history keeps of a harvest's settings and counts (its suggestions come from
// the kept facts).
HistoryRun RunOf(const TForm1& form, SuggestionService service, const QDateTime& started, const FailureTally& requests,
    qsizetype keywords, const CancelWatch& progress)
{
    HistoryRun run = RunOfService(service, form.userSettings());
    run.project = form.Projekte.editText();
    run.expansion = form.expansionOfHarvest();
    run.started = started;
    run.ended = form.now();
    run.keywords = static_cast<int>(keywords);
    run.requests = static_cast<int>(requests.requests());
    run.failedRequests = static_cast<int>(requests.failures());
    run.cancelled = progress.cancelled();
    run.cutShort = !requests.unreachableHost().isEmpty();
    return run;
}

// One source harvest with its caption, its service (for the history) and its file in the
// projects folder. Returns what the user is told about failed requests, a cancel or a
// history that could not be written, empty when there is nothing to tell.
HarvestNews HarvestInto(TForm1& form, const SuggestionSource& source, const QString& sourceName,
    SuggestionService service, const QString& filePrefix)
{
    // Blank lines alone are no keywords: the harvest runs as for an empty list, without
    // a request, instead of asking for nothing and keeping the empty answer.
    const bool noKeywords = HoldsNoText(form.Memo1.text());
    TextBoxModel noLines;
    const TextBoxList keywords = Lines(noKeywords ? noLines : form.Memo1);
    const QDateTime started = form.now();
    FailureTally requests;
    CancelWatch progress(form.workProgress());
    std::vector<SuggestionHits> hits;
    QStringList originKeywords;
    const SuggestionLists lists { keywords, form.Memo2, form.Memo4, nullptr, &hits };
    const UserSettings& user = form.userSettings();
    const HarvestPacing pacing = HarvestPacing::From(user);
    form.ApplyProxyChoice();
    RoundReached reached;
    const qsizetype found = HarvestRounds(
        lists, { user.depth, user.maxRequestsPerRound }, progress,
        [&form](int round, qsizetype asked) { return form.AskRound(RoundQuestionText(round, asked)); },
        [&](const SuggestionLists& round, WorkProgress& roundProgress) {
            return HarvestSuggestions(source, form.IdHTTP1, round, roundProgress, requests, pacing);
        },
        originKeywords, requests, &reached);
    form.KeepHarvestFacts(Facts(Lines(form.Memo4), originKeywords, hits, sourceName));
    form.Form1.setCaption(form.AppTitle + u' ' + QString::number(found) + QStringLiteral(" gefunden"));

    const QString fileName = filePrefix + form.Projekte.editText() + QStringLiteral(".txt");
    const QString filePath = form.ProjectsDir() + fileName;
    HarvestNews news;
    news.add(RequestFailureMessage(requests, pacing), true);
    if (requests.unreachableHost().isEmpty() && progress.cancelled())
        news.text = CancelledMessage(reached, user.depth, news.text);
    // A list without keywords asked nothing: no run to keep. Any other run is kept, a
    // failed or cancelled one too, so that the history says how it went.
    if (!noKeywords) {
        const qsizetype last = std::clamp<qsizetype>(requests.requests() - 1, 0, keywords.Count() - 1);
        const QString unrecorded
            = form.RecordHarvest(RunOf(form, service, started, requests, keywords.Count(), progress),
                static_cast<int>(last), keywords.Line(last));
        news.add(unrecorded, true);
    }
    // When no request came through, the empty list says nothing about the service: the
    // suggestions of an earlier harvest are worth more and stay, also after a cancel
    // before the first answer. Without an earlier file the empty one is written as after
    // any harvest that found nothing.
    const bool noneSucceeded = requests.failures() == requests.requests();
    const bool nothingCame = found == 0 && noneSucceeded && (requests.requests() > 0 || progress.cancelled());
    if (nothingCame && IsExistingFile(filePath)) {
        news.add(QStringLiteral("Die bisherige Datei %1 wurde behalten.").arg(fileName), false);
        return news;
    }
    // An empty keyword list asks nothing, so an earlier harvest's file stays too.
    if (noKeywords) {
        form.StatusBar1.setText(QStringLiteral("Die Keyword-Liste ist leer."));
        if (IsExistingFile(filePath))
            return news;
    }
    try {
        Lines(form.Memo4).SaveToFile(filePath);
    } catch (const AppError& error) {
        // The box that tells of the file also tells of the failed requests.
        if (news.text.isEmpty())
            throw;
        throw AppError(ErrorBoxText(error.message()) + u' ' + news.text);
    }
    return news;
}

} // namespace

std::optional<TForm1::SuggestionChoice> TForm1::CheckedSuggestionSource() const
{
    const SuggestionChoice choices[] = {
        { &Bing, SuggestionService::Bing, &layout::BingSuggestionPrefix },
        { &Google, SuggestionService::Google, &layout::GoogleSuggestionPrefix },
        { &YouTube, SuggestionService::YouTube, &layout::YouTubeSuggestionPrefix },
        { &Amazon, SuggestionService::Amazon, &layout::AmazonSuggestionPrefix },
    };
    for (const SuggestionChoice& choice : choices) {
        if (choice.button->checked())
            return choice;
    }
    return std::nullopt;
}

QString TForm1::SuggestionFilePrefix() const
{
    if (!suggestionFilePrefix_.isEmpty())
        return suggestionFilePrefix_;
    const std::optional<SuggestionChoice> checked = CheckedSuggestionSource();
    return checked ? *checked->filePrefix : layout::SuggestionWorkbookPrefix;
}

void TForm1::Button1Click()
{
    // Nothing goes out while a proxy entry of tarnel.ini is broken.
    CheckProxyUsable(userSettings_);
    HarvestNews news;
    if (const std::optional<SuggestionChoice> choice = CheckedSuggestionSource()) {
        suggestionFilePrefix_ = *choice->filePrefix;
        news = HarvestInto(*this, SourceOf(choice->service, settings_, userSettings_), choice->button->caption(),
            choice->service, *choice->filePrefix);
    }
    PageControl1.setActivePage(TabSheet2);
    PageControl2.setActivePage(Suchvorschläge);
    if (news.failure)
        showError(news.text);
    else if (!news.text.isEmpty())
        showNotice(news.text);
}

} // namespace tarnel
