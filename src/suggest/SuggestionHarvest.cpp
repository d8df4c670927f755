#include "suggest/SuggestionHarvest.h"

#include "lists/KillDuplicates.h"
#include "lists/TextBoxList.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace tarnel {

namespace {

// A kept line holds no tag and is not empty; the filter knows no answer format.
bool IsSuggestionLine(const QString& line)
{
    return !line.isEmpty() && !line.contains(u'<');
}

// Where a gathered line stood: the keyword line whose answer held it, and its place
// among that answer's suggestions (from 1).
struct AnswerPlace {
    qsizetype keyword;
    int position;
};

// The suggestion list while it is gathered, and which keyword brought each of its
// lines when the caller asked for that.
struct FoundLines {
    TextBoxList list;
    std::vector<qsizetype>* origins; // one per line of list; null when not asked for
    std::vector<SuggestionHits>* hits; // one per final line; null when not asked for
    std::vector<AnswerPlace> places = {}; // one per line of list when hits are asked for

    // The lines added since the last call came from the keyword line `keyword`.
    void cameFrom(qsizetype keyword)
    {
        if (origins)
            origins->resize(static_cast<size_t>(list.Count()), keyword);
    }
};

// Cuts one keyword's answer into lines and appends its suggestion lines.
void TakeAnswer(const SuggestionSource& source, const QString& answer, TextBoxModel& workBox, FoundLines& found,
    qsizetype keyword)
{
    // Lines added before a failure stay, and so does their keyword.
    try {
        TextBoxList work(workBox);
        work.SetText(answer);
        if (source.read) {
            // A JSON answer is read whole; the work list shows its suggestions a line each.
            const std::optional<QStringList> read = source.read(workBox.text());
            if (!read)
                throw FetchError(QStringLiteral("Unerwartete Antwort von %1.").arg(source.host.host),
                    FetchFailure { FetchFailure::Kind::UnexpectedAnswer, source.host.host, 0 });
            workBox.setText(read->join(QStringLiteral("\r\n")));
        } else {
            const QString text = source.mend ? source.mend(workBox.text()) : workBox.text();
            workBox.setText(ApplyChain(text, source.chain));
        }
        const qsizetype lines = work.Count();
        int position = 0;
        for (qsizetype j = 0; j < lines; ++j) {
            const QString line = work.Line(j);
            // What a JSON answer calls a suggestion is one, also with a "<" in it.
            if (source.read ? line.isEmpty() : !IsSuggestionLine(line))
                continue;
            found.list.Add(line);
            if (found.hits)
                found.places.push_back({ keyword, ++position });
        }
    } catch (...) {
        found.cameFrom(keyword);
        throw;
    }
    found.cameFrom(keyword);
}

// Fetches the answer for one keyword and appends its suggestion lines.
void HarvestKeyword(const SuggestionSource& source, TextFetcher& fetcher, const QString& keyword, qsizetype index,
    TextBoxModel& workBox, FoundLines& found)
{
    TakeAnswer(source, fetcher.Get(source.host, RequestTarget(source, keyword)), workBox, found, index);
}

// Empties both result lists before a harvest.
void ClearResults(const SuggestionLists& lists)
{
    TextBoxList(lists.suggestions).Clear();
    lists.suggestions.setScrollBars(TextBoxModel::ScrollBars::Both);
    TextBoxList(lists.work).Clear();
    lists.work.setScrollBars(TextBoxModel::ScrollBars::Both);
    if (lists.origins)
        lists.origins->clear();
    if (lists.hits)
        lists.hits->clear();
}

// Turns the collected lines into the final list; returns its number of lines.
qsizetype FinishResults(const SuggestionSource& source, const SuggestionLists& lists, FoundLines& found)
{
    // The escapes change no line break, so every line keeps its keyword.
    if (!source.escapes.empty())
        lists.suggestions.setText(ApplyChain(lists.suggestions.text(), source.escapes));
    // What the final list says of each distinct line. Duplicate removal keeps the first
    // of equal lines, so a kept line's keyword is the one of its first occurrence. Each
    // answer's lines follow each other, so an answer that holds a line twice counts
    // once, with its first place.
    struct Facts {
        qsizetype origin = -1;
        SuggestionHits hits;
        qsizetype lastKeyword = -1;
    };
    QHash<QString, Facts> facts;
    if (found.origins || found.hits) {
        found.cameFrom(-1);
        for (qsizetype i = 0; i < found.list.Count(); ++i) {
            const QString text = found.list.Line(i);
            auto line = facts.find(text);
            if (line == facts.end()) {
                line = facts.insert(text, {});
                if (found.origins)
                    line->origin = (*found.origins)[static_cast<size_t>(i)];
            }
            if (!found.hits)
                continue;
            const AnswerPlace& place = found.places[static_cast<size_t>(i)];
            if (line->lastKeyword == place.keyword)
                continue;
            line->lastKeyword = place.keyword;
            ++line->hits.answers;
            if (line->hits.bestPosition == 0 || place.position < line->hits.bestPosition)
                line->hits.bestPosition = place.position;
        }
    }
    found.list.BeginUpdate();
    KillDuplicates(found.list);
    found.list.EndUpdate();
    const qsizetype count = found.list.Count();
    if (found.origins)
        found.origins->resize(static_cast<size_t>(count));
    if (found.hits)
        found.hits->resize(static_cast<size_t>(count));
    for (qsizetype i = 0; (found.origins || found.hits) && i < count; ++i) {
        const Facts line = facts.value(found.list.Line(i));
        if (found.origins)
            (*found.origins)[static_cast<size_t>(i)] = line.origin;
        if (found.hits)
            (*found.hits)[static_cast<size_t>(i)] = line.hits;
    }
    return count;
}

// Counts a failed request of the harvest; the running exception is the failure. A
// request the user cancelled is not counted.
void CountFailure(const SuggestionSource& source, WorkProgress& progress, FailureTally& requests)
{
    try {
        throw;
    } catch (const FetchError& error) {
        if (error.failure().kind == FetchFailure::Kind::Cancelled)
            return;
        requests.failed(error.failure());
        progress.failed(requests.failures());
    } catch (const std::exception&) {
        // Not the network's fault (libcurl missing, no memory): said about the host.
        requests.failed({ FetchFailure::Kind::Other, source.host.host, 0 });
        progress.failed(requests.failures());
    }
}

// The longest wait between two looks at the answers and at a cancel.
constexpr int WaitStepMs = 50;

bool IsThrottled(int status)
{
    return status == 429 || status == 503;
}

// The first requests all found no way to the host: the rest would fail the same way.
bool IsUnreachable(const FailureTally& requests)
{
    return !requests.unreachableHost().isEmpty();
}

} // namespace

qsizetype HarvestSuggestions(const SuggestionSource& source, TextFetcher& fetcher, const SuggestionLists& lists,
    WorkProgress& progress, FailureTally& requests)
{
    ClearResults(lists);
    FoundLines found { TextBoxList(lists.suggestions), lists.origins, lists.hits };

    const qsizetype keywords = lists.keywords.Count();
    const WorkProgressRun run(progress, static_cast<int>(keywords));
    for (qsizetype i = 0; i < keywords; ++i) {
        const QString keyword = lists.keywords.Line(i);
        // A cancel ends the keyword list here; what was found so far is kept and saved.
        if (!progress.step(static_cast<int>(i), keyword, static_cast<int>(found.list.Count())))
            break;
        // One keyword's failure must not cost the others their suggestions; the
        // failures are counted and told once the harvest is done.
        try {
            HarvestKeyword(source, fetcher, keyword, i, lists.work, found);
            requests.succeeded();
        } catch (const std::exception&) {
            CountFailure(source, progress, requests);
        }
        if (IsUnreachable(requests))
            break;
    }
    return FinishResults(source, lists, found);
}

qsizetype HarvestSuggestions(const SuggestionSource& source, ConcurrentFetcher& fetcher, const SuggestionLists& lists,
    WorkProgress& progress, FailureTally& requests, const HarvestPacing& pacing, PacingClock& clock)
{
    ClearResults(lists);
    FoundLines found { TextBoxList(lists.suggestions), lists.origins, lists.hits };

    const qsizetype keywords = lists.keywords.Count();
    const WorkProgressRun run(progress, static_cast<int>(keywords));
    // A client that cannot be set up fails every request, as in the one-at-a-time harvest.
    std::exception_ptr setUpFailure;
    try {
        fetcher.BeginConcurrent(pacing.connections);
    } catch (const std::exception&) {
        setUpFailure = std::current_exception();
    }
    // No request outlives the harvest, on every way out.
    struct AbortRunning {
        ConcurrentFetcher& fetcher;
        ~AbortRunning() { fetcher.AbortAll(); }
    } abortRunning { fetcher };

    // Keywords waiting for their (next) request, in keyword order.
    std::deque<qsizetype> waiting;
    for (qsizetype i = 0; i < keywords; ++i)
        waiting.push_back(i);
    // A request on its way: its keyword, when it started, and how long after the start
    // before it (-1 for the first), which tells the pace the rate it was sent at.
    struct RunningRequest {
        qsizetype keyword;
        qint64 startedAt;
        qint64 gapMs;
    };
    std::map<int, RunningRequest> running; // by ticket
    std::map<qsizetype, ConcurrentFetcher::Answer> arrived; // answers not yet taken
    std::vector<int> throttles(static_cast<size_t>(keywords), 0); // throttled answers of each keyword
    std::vector<qint64> firstThrottled(static_cast<size_t>(keywords), -1); // when each was first refused
    ThrottlePace pace; // one pace for every connection: they share the service's limit
    qsizetype stepped = 0; // keywords whose progress step was taken
    qsizetype taken = 0; // keywords whose answer was taken, all before this one
    std::optional<qint64> lastStart;
    bool noteShown = false;
    qint64 lastKeepAlive = clock.nowMs();
    // A refused step ends the keyword list there; the keywords already asked for still
    // get their answers, so that a cancel keeps what the one-at-a-time harvest keeps.
    bool listEnded = false;
    // A cancel while waiting ends every running request at once; what had arrived is kept.
    bool cancelled = false;

    const auto take = [&](qsizetype index, const ConcurrentFetcher::Answer& answer) {
        try {
            if (answer.error)
                std::rethrow_exception(answer.error);
            TakeAnswer(source, answer.text, lists.work, found, index);
            requests.succeeded();
        } catch (const std::exception&) {
            CountFailure(source, progress, requests);
        }
    };
    // Stops at a network that reaches nothing, as the one-at-a-time harvest does.
    const auto takeInOrder = [&] {
        for (auto next = arrived.find(taken); next != arrived.end() && !IsUnreachable(requests);
             next = arrived.find(taken)) {
            take(taken, next->second);
            arrived.erase(next);
            ++taken;
        }
    };
    // Files an ended request: a throttled answer sends its keyword back to wait (unless
    // the list has ended), every other answer waits to be taken in keyword order.
    const auto file = [&](ConcurrentFetcher::Answer& answer) {
        const auto ticket = running.find(answer.ticket);
        if (ticket == running.end())
            return;
        const RunningRequest request = ticket->second;
        const qsizetype index = request.keyword;
        running.erase(ticket);
        if (pacing.waitWhenThrottled && answer.error && IsThrottled(answer.status)) {
            // Also the refusal of a keyword given up slows the others down.
            const qint64 now = clock.nowMs();
            int& pauses = throttles[static_cast<size_t>(index)];
            ++pauses;
            const int seconds
                = RetryAfterSeconds(answer.retryAfter, clock.nowUtc()).value_or(ThrottleWaitSeconds(pauses));
            pace.throttled(now, request.startedAt, request.gapMs, qint64(seconds) * 1000);
            qint64& first = firstThrottled[static_cast<size_t>(index)];
            if (first < 0)
                first = now;
            if (!listEnded && now - first < qint64(ThrottleGiveUpSeconds) * 1000) {
                waiting.insert(std::lower_bound(waiting.begin(), waiting.end(), index), index);
                return;
            }
        } else if (pacing.waitWhenThrottled && !answer.error) {
            pace.answered(clock.nowMs(), request.startedAt, request.gapMs);
        }
        arrived[index] = std::move(answer);
    };

    while (taken < keywords) {
        // Answers first: a network that reaches nothing starts no further keyword.
        takeInOrder();
        if (IsUnreachable(requests))
            break;
        qint64 now = clock.nowMs();
        // Start what the connections, the pause and a throttling allow.
        while (!listEnded && !waiting.empty() && std::ssize(running) < pacing.connections
            && now >= pace.nextStart(lastStart) && (!lastStart || now >= *lastStart + pacing.pauseMs)) {
            const qsizetype index = waiting.front();
            const QString keyword = lists.keywords.Line(index);
            if (index >= stepped) {
                // A cancel ends the keyword list here, as in the one-at-a-time harvest;
                // a keyword that waits out a throttling is not asked again.
                if (!progress.step(static_cast<int>(index), keyword, static_cast<int>(found.list.Count()))) {
                    listEnded = true;
                    waiting.clear();
                    break;
                }
                stepped = index + 1;
            }
            waiting.pop_front();
            const qint64 gapMs = lastStart ? now - *lastStart : -1;
            lastStart = now;
            try {
                if (setUpFailure)
                    std::rethrow_exception(setUpFailure);
                running.emplace(
                    fetcher.Start(source.host, RequestTarget(source, keyword)), RunningRequest { index, now, gapMs });
            } catch (const std::exception&) {
                arrived[index].error = std::current_exception();
            }
            if (pacing.pauseMs > 0 || pace.rate() > 0)
                break;
        }
        takeInOrder();
        if (taken >= keywords || (listEnded && running.empty()) || IsUnreachable(requests))
            break;

        // Wait for answers, the end of the pause, or the end of a throttling.
        int waitMs = WaitStepMs;
        if (!waiting.empty() && std::ssize(running) < pacing.connections) {
            qint64 startAt = pace.nextStart(lastStart);
            if (lastStart)
                startAt = std::max(startAt, *lastStart + pacing.pauseMs);
            waitMs = static_cast<int>(std::clamp<qint64>(startAt - now, 0, WaitStepMs));
        }
        if (now < pace.holdUntil() && !listEnded) {
            const qint64 seconds = (pace.holdUntil() - now + 999) / 1000;
            progress.note(QStringLiteral("Gedrosselt: nächster Versuch in %1 s").arg(seconds));
            noteShown = true;
        } else if (noteShown) {
            progress.note(QString());
            noteShown = false;
        }
        if (!running.empty()) {
            for (ConcurrentFetcher::Answer& answer : fetcher.Collect(waitMs))
                file(answer);
        } else if (waitMs > 0) {
            clock.sleepMs(waitMs);
        }
        // Answers that come fast do not each pay for a turn of the window's event loop.
        // Once the list has ended, the cancel that ended it is already known.
        if (const qint64 after = clock.nowMs(); after - lastKeepAlive >= WaitStepMs) {
            lastKeepAlive = after;
            if (!progress.keepAlive() && !listEnded) {
                cancelled = true;
                break;
            }
        }
    }

    if (cancelled) {
        // Answers that have fully arrived are kept; the rest ends unanswered.
        for (ConcurrentFetcher::Answer& answer : fetcher.Collect(0))
            file(answer);
        fetcher.AbortAll();
    }
    // After a cancel, answers are kept in keyword order also beyond a keyword that got
    // none (still running, or waiting out a throttling).
    if (cancelled || listEnded)
        for (const auto& [index, answer] : arrived)
            take(index, answer);
    if (noteShown)
        progress.note(QString());
    return FinishResults(source, lists, found);
}

qsizetype HarvestSuggestions(const SuggestionSource& source, HttpClient& client, const SuggestionLists& lists,
    WorkProgress& progress, FailureTally& requests, const HarvestPacing& pacing)
{
    SteadyPacingClock clock;
    const qsizetype found = pacing.isSequential()
        ? HarvestSuggestions(source, static_cast<TextFetcher&>(client), lists, progress, requests)
        : HarvestSuggestions(source, client, lists, progress, requests, pacing, clock);
    for (const QString& proxy : client.proxiesLeftOut())
        requests.leftOut(proxy);
    return found;
}

QString RequestFailureMessage(const FailureTally& requests, const HarvestPacing& pacing)
{
    static const FailureWording requestWording { QStringLiteral("Die Anfrage ist fehlgeschlagen"),
        QStringLiteral("1 von %1 Anfragen ist fehlgeschlagen"),
        QStringLiteral("%1 von %2 Anfragen sind fehlgeschlagen") };
    QString message = TallyMessage(requests, requestWording);
    // A service that limits the rate is asked too fast: the setting that slows down is
    // named right after the count, before any proxy sentence.
    if (!pacing.waitWhenThrottled && requests.unreachableHost().isEmpty()
        && requests.mostFrequentReason() == QStringLiteral("HTTP 429")) {
        const QString count = FailureSummary(
            requests.failures(), requests.requests(), requests.mostFrequentReason(), requestWording);
        message.insert(count.size(), QStringLiteral(" Tipp: „Bei Drosselung warten“ in den Einstellungen."));
    }
    return message;
}

} // namespace tarnel
