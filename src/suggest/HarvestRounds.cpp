/*
 * Runs a harvest round by round through the harvestRound callback. The first round fills the
 * caller's suggestion list directly; each later round fills a box of its own, and its unseen lines
 * join the caller's list together at the end. lines, originKeywords, hits and origins grow in
 * step, so one index means the same suggestion in all four.
 */
#include "suggest/HarvestRounds.h"

#include "lists/TextBoxList.h"

#include <QLocale>
#include <QSet>

namespace tarnel {

namespace {

// Passes the progress on, with the round before each step's keyword.
class RoundProgress final : public WorkProgress {
public:
    // Keeps a reference to inner, which must outlive this object.
    RoundProgress(WorkProgress& inner, int round)
        : inner_(inner)
        , prefix_(QStringLiteral("Runde %1: ").arg(round))
    { }
    void begin(int total) override { inner_.begin(total); }
    bool step(int index, const QString& keyword, int found) override
    {
        return inner_.step(index, prefix_ + keyword, found);
    }
    void failed(int failures) override { inner_.failed(failures); }
    bool keepAlive() override { return inner_.keepAlive(); }
    void note(const QString& text) override { inner_.note(text); }
    void end() override { inner_.end(); }

private:
    WorkProgress& inner_;
    QString prefix_;
};

} // namespace

QString RoundQuestionText(int round, qsizetype requests)
{
    return QStringLiteral("Runde %1: %2 Anfragen – fortfahren?")
        .arg(QString::number(round), QLocale(QLocale::German).toString(requests));
}

qsizetype HarvestRounds(const SuggestionLists& lists, const RoundLimits& limits, WorkProgress& progress,
    const RoundQuestion& mayStart, const RoundHarvest& harvestRound, QStringList& originKeywords,
    FailureTally& requests, RoundReached* reached)
{
    RoundReached last;
    // Counts the requests of the round that starts now.
    const auto startRound = [&last, &requests](int round, qsizetype keywords) {
        last = { round, keywords, requests.requests() };
    };
    // Until here last.asked holds the tally's count at the start of the round: 200 then and 350
    // now gives 150 asked.
    const auto endRound = [&last, &requests] { last.asked = requests.requests() - last.asked; };

    CancelWatch watch(progress);
    std::vector<qsizetype> origins;
    std::vector<SuggestionHits> hits;
    startRound(1, lists.keywords.Count());
    const qsizetype firstFound
        = harvestRound({ lists.keywords, lists.work, lists.suggestions, &origins, &hits }, watch);
    endRound();

    TextBoxList found(lists.suggestions);
    QStringList lines;
    QSet<QString> seen; // every line of the suggestion list
    QSet<QString> asked; // every keyword of every round
    originKeywords.clear();
    for (qsizetype i = 0; i < lists.keywords.Count(); ++i)
        asked.insert(lists.keywords.Line(i));
    // The callback must have left one origin for each line it reports; a negative one gives an
    // empty keyword, so the lists stay aligned.
    for (qsizetype i = 0; i < firstFound; ++i) {
        lines.append(found.Line(i));
        seen.insert(lines.back());
        const qsizetype origin = origins[static_cast<size_t>(i)];
        originKeywords.append(origin >= 0 ? lists.keywords.Line(origin) : QString());
    }

    QStringList previous = lines; // the suggestions of the round before
    for (int round = 2; round <= limits.depth; ++round) {
        // Checked before the next keywords are chosen, so a cancelled harvest never reaches the
        // mayStart question.
        if (watch.cancelled() || !requests.unreachableHost().isEmpty())
            break;
        QStringList next;
        for (const QString& line : std::as_const(previous)) {
            // Only keywords that are taken count as asked. One cut off by maxRequests can still be
            // asked later if a further round brings it again.
            if (!asked.contains(line) && next.size() < limits.maxRequests) {
                asked.insert(line);
                next.append(line);
            }
        }
        // 200 requests start without a question, 201 call mayStart.
        if (next.isEmpty() || (next.size() > AskAboveRequests && !mayStart(round, next.size())))
            break;

        TextBoxModel keywordBox;
        TextBoxList keywords(keywordBox);
        for (const QString& keyword : std::as_const(next))
            keywords.Add(keyword);
        TextBoxModel roundBox;
        std::vector<qsizetype> roundOrigins;
        std::vector<SuggestionHits> roundHits;
        RoundProgress roundProgress(watch, round);
        startRound(round, next.size());
        const qsizetype roundFound
            = harvestRound({ keywords, lists.work, roundBox, &roundOrigins, &roundHits }, roundProgress);
        endRound();
        const TextBoxList roundLines(roundBox);
        previous.clear();
        for (qsizetype i = 0; i < roundFound; ++i) {
            const QString line = roundLines.Line(i);
            // Lines already seen go in too, since seen does not mean asked; the asked set sorts
            // them out in the next round.
            previous.append(line);
            if (seen.contains(line))
                continue;
            seen.insert(line);
            lines.append(line);
            // The round's keywords were added from next in its order, so a round origin is an
            // index into next.
            originKeywords.append(next[roundOrigins[static_cast<size_t>(i)]]);
            hits.push_back(roundHits[static_cast<size_t>(i)]);
            // These keywords are not lines of the caller's keyword list, so there is no index to
            // give.
            origins.push_back(-1);
        }
    }

    // The first firstFound lines already stand in the box; adding from there avoids doubling them.
    if (lines.size() > firstFound) {
        found.BeginUpdate();
        for (qsizetype i = firstFound; i < lines.size(); ++i)
            found.Add(lines[i]);
        found.EndUpdate();
    }
    if (lists.origins)
        *lists.origins = std::move(origins);
    if (lists.hits)
        *lists.hits = std::move(hits);
    if (reached)
        *reached = last;
    return lines.size();
}

} // namespace tarnel
