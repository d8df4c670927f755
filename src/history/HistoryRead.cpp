/*
 * Answers questions about recorded runs with SELECTs alone: the runs of a project, the suggestions
 * of a run, the texts two runs differ in and when a text first appeared. The queries run in
 * lambdas handed to guarded and fill a local that is returned afterwards. Lambdas that build up a
 * list or hash clear it first, so that running one again cannot double its rows. First-seen
 * answers rest on suggestion.first_run, which recording a run with an earlier start can change.
 */
#include "history/History.h"
#include "history/HistoryMessages.h"
#include "history/Scopes.h"

namespace tarnel {

using history::Operation;

namespace {

// The texts of run `have` that run `lack` does not have, in `have`'s order. Runs of
// one project and source share their texts' ids; runs of two sources compare by text.
QStringList Missing(sqlite::Database& db, qint64 have, qint64 lack)
{
    // IS, unlike =, gives 1 or 0 even when a run id is unknown and its scope NULL. If only `lack`
    // is unknown, the scopes differ, the NOT EXISTS below finds nothing to exclude and every text
    // of `have` comes back.
    sqlite::Statement scopes(
        db, "SELECT (SELECT scope FROM run WHERE id = ?1) IS (SELECT scope FROM run WHERE id = ?2)");
    scopes.bind(1, have).bind(2, lack);
    const bool sameScope = scopes.step() && scopes.int64(0) != 0;
    // Across scopes one text has two ids, say 7 and 31, so comparing ids would report it as
    // missing; the second query looks the text up in the scope of `lack` first.
    sqlite::Statement missing(db,
        sameScope ? "SELECT t.text FROM seen h JOIN suggestion t ON t.id = h.suggestion WHERE h.run = ?1 "
                    "AND NOT EXISTS (SELECT 1 FROM seen l WHERE l.run = ?2 AND l.suggestion = h.suggestion) "
                    "ORDER BY h.position, t.text"
                  : "SELECT t.text FROM seen h JOIN suggestion t ON t.id = h.suggestion WHERE h.run = ?1 "
                    "AND NOT EXISTS (SELECT 1 FROM suggestion o JOIN seen l ON l.suggestion = o.id "
                    "WHERE o.scope = (SELECT scope FROM run WHERE id = ?2) AND o.text = t.text AND l.run = ?2) "
                    "ORDER BY h.position, t.text");
    missing.bind(1, have).bind(2, lack);
    QStringList texts;
    while (missing.step())
        texts.append(missing.text(0));
    return texts;
}

} // namespace

std::vector<HistoryRun> History::runs(const QString& project)
{
    std::vector<HistoryRun> list;
    guarded(Operation::Read, [&] {
        list.clear();
        // The last column can shrink later: if a run started at 10:00 brought 5 new texts and a
        // run of its scope started at 9:00 is recorded afterwards with 2 of them, the count drops
        // to 3.
        sqlite::Statement select(db_,
            "SELECT r.id, s.source, r.hl, r.gl, r.mkt, r.expansion, r.parallel, r.started, r.ended, r.keywords, "
            "r.requests, r.failed_requests, r.cancelled, r.cut_short, r.found, "
            "(SELECT count(*) FROM suggestion t WHERE t.first_run = r.id) "
            "FROM scope s JOIN run r ON r.scope = s.id WHERE s.project = ?1 ORDER BY r.started, r.id");
        select.bind(1, project);
        while (select.step()) {
            HistoryRun run;
            run.id = select.int64(0);
            run.project = project;
            run.source = select.text(1);
            run.hl = select.text(2);
            run.gl = select.text(3);
            run.mkt = select.text(4);
            run.expansion = select.text(5);
            run.parallel = select.integer(6);
            run.started = history::TimeFromStore(select.int64(7));
            // A run without an end keeps an invalid `ended`; SQLite reads NULL as 0, which would
            // become 1 January 1970.
            if (!select.isNull(8))
                run.ended = history::TimeFromStore(select.int64(8));
            run.keywords = select.integer(9);
            run.requests = select.integer(10);
            run.failedRequests = select.integer(11);
            run.cancelled = select.int64(12) != 0;
            run.cutShort = select.int64(13) != 0;
            run.found = select.integer(14);
            run.fresh = select.integer(15);
            list.push_back(std::move(run));
        }
    });
    return list;
}

std::vector<HistorySuggestion> History::suggestions(qint64 run)
{
    std::vector<HistorySuggestion> list;
    guarded(Operation::Read, [&] {
        list.clear();
        sqlite::Statement select(db_,
            "SELECT t.text, k.text, s.position, s.hits FROM seen s JOIN suggestion t ON t.id = s.suggestion "
            "JOIN keyword k ON k.id = s.keyword WHERE s.run = ?1 ORDER BY s.position, t.text");
        select.bind(1, run);
        while (select.step())
            list.push_back(HistorySuggestion { select.text(0), select.text(1), select.integer(2), select.integer(3) });
    });
    return list;
}

// With x and y in A, y and z in B, this gives z and goneIn gives x.
QStringList History::newIn(qint64 runA, qint64 runB)
{
    QStringList texts;
    guarded(Operation::Read, [&] { texts = Missing(db_, runB, runA); });
    return texts;
}

QStringList History::goneIn(qint64 runA, qint64 runB)
{
    QStringList texts;
    guarded(Operation::Read, [&] { texts = Missing(db_, runA, runB); });
    return texts;
}

QHash<QString, FirstSeen> History::firstSeen(qint64 run)
{
    QHash<QString, FirstSeen> seen;
    guarded(Operation::Read, [&] {
        seen.clear();
        sqlite::Statement select(db_,
            "SELECT t.text, t.first_run, f.started FROM seen s JOIN suggestion t ON t.id = s.suggestion "
            "JOIN run f ON f.id = t.first_run WHERE s.run = ?1");
        select.bind(1, run);
        while (select.step()) {
            const qint64 first = select.int64(1);
            seen.insert(select.text(0), FirstSeen { history::TimeFromStore(select.int64(2)), first, first == run });
        }
    });
    return seen;
}

// The last field compares with the scope's latest run here, not with a given run. Texts the scope
// does not hold are left out, and an unknown scope gives an empty hash.
QHash<QString, FirstSeen> History::firstSeen(const QString& project, const QString& source, const QStringList& texts)
{
    QHash<QString, FirstSeen> seen;
    guarded(Operation::Read, [&] {
        seen.clear();
        // One state of the file for all the texts, and one lock for all the lookups.
        sqlite::Transaction snapshot(db_, sqlite::Transaction::Kind::Read);
        const auto scope = history::FindScope(db_, project, source);
        if (!scope)
            return;
        // Latest goes by start, since a run recorded last may have started earlier; the id only
        // breaks ties.
        sqlite::Statement latest(db_, "SELECT id FROM run WHERE scope = ?1 ORDER BY started DESC, id DESC LIMIT 1");
        latest.bind(1, *scope);
        const qint64 latestRun = latest.step() ? latest.int64(0) : 0;
        sqlite::Statement find(db_,
            "SELECT t.first_run, f.started FROM suggestion t JOIN run f ON f.id = t.first_run "
            "WHERE t.scope = ?1 AND t.text = ?2");
        find.bind(1, *scope);
        for (const QString& text : texts) {
            find.bind(2, text);
            if (find.step()) {
                const qint64 first = find.int64(0);
                seen.insert(text, FirstSeen { history::TimeFromStore(find.int64(1)), first, first == latestRun });
            }
            // SQLite refuses a new binding on a stepped statement until it is reset; the scope in
            // ?1 survives the reset.
            find.reset();
        }
    });
    return seen;
}

} // namespace tarnel
