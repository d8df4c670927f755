#include "history/History.h"
#include "history/HistoryMessages.h"
#include "history/Scopes.h"

#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

namespace tarnel {

using history::Operation;

namespace {

// One row of the table seen, its texts given as their ids.
struct SeenRow {
    qint64 suggestion = 0;
    qint64 keyword = 0;
    int position = 0;
    int hits = 0;
};

// A suggestion of the run, its text once and in UTF-8, as SQLite keeps and compares it.
struct RunRow {
    QByteArray text;
    const HistorySuggestion* first = nullptr; // the first with this text: its keyword counts
    SeenRow seen;
};

// The suggestions with each text once (the first keyword, the best position, the hits
// added up), in the order of the texts' bytes. That is the order of the index on
// (scope, text): looked up in it, neighbours share the index's pages, which a year of
// runs makes far larger than SQLite's page cache.
std::vector<RunRow> DistinctRows(const std::vector<HistorySuggestion>& suggestions)
{
    std::vector<RunRow> rows;
    rows.reserve(suggestions.size());
    // By the text as kept: one with a lone surrogate and one with U+FFFD in its place are
    // one suggestion, not two rows the table "seen" could not take.
    QHash<QByteArray, size_t> place;
    place.reserve(static_cast<qsizetype>(suggestions.size()));
    for (const HistorySuggestion& s : suggestions) {
        QByteArray text = sqlite::StoredUtf8(s.text);
        const auto known = place.constFind(text);
        if (known == place.cend()) {
            place.insert(text, rows.size());
            rows.push_back(RunRow { std::move(text), &s, SeenRow { 0, 0, s.position, s.hits } });
        } else {
            SeenRow& seen = rows[*known].seen;
            seen.position = std::min(seen.position, s.position);
            seen.hits += s.hits;
        }
    }
    std::sort(rows.begin(), rows.end(), [](const RunRow& a, const RunRow& b) { return a.text < b.text; });
    return rows;
}

// Gives each text of the scope its id in `table` (suggestion or keyword), adding those
// the scope has not had; a new suggestion gets `run` as its first run.
class Interner {
public:
    Interner(sqlite::Database& db, const char* find, const char* insert, qint64 scope, qint64 run)
        : db_(db)
        , find_(db, find)
        , insert_(db, insert)
    {
        find_.bind(1, scope);
        insert_.bind(1, scope);
        if (run)
            insert_.bind(3, run);
    }

    qint64 id(const QByteArray& utf8)
    {
        find_.bindUtf8(2, utf8);
        const bool known = find_.step();
        const qint64 found = known ? find_.int64(0) : 0;
        find_.reset();
        if (known)
            return found;
        insert_.bindUtf8(2, utf8).run();
        insert_.reset();
        return db_.lastInsertId();
    }

private:
    sqlite::Database& db_;
    sqlite::Statement find_;
    sqlite::Statement insert_;
};

qint64 InsertRun(sqlite::Database& db, qint64 scope, const HistoryRun& run, int found)
{
    sqlite::Statement insert(db,
        "INSERT INTO run (scope, hl, gl, mkt, expansion, parallel, started, ended, keywords, requests, "
        "failed_requests, cancelled, cut_short, found) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
        "?13, ?14)");
    insert.bind(1, scope).bind(2, run.hl).bind(3, run.gl).bind(4, run.mkt).bind(5, run.expansion);
    insert.bind(6, run.parallel).bind(7, history::StoredTime(run.started));
    if (run.ended.isValid())
        insert.bind(8, history::StoredTime(run.ended));
    else
        insert.bindNull(8);
    insert.bind(9, run.keywords).bind(10, run.requests).bind(11, run.failedRequests);
    insert.bind(12, run.cancelled).bind(13, run.cutShort).bind(14, found);
    insert.run();
    return db.lastInsertId();
}

// A run recorded after runs of its scope that started later (two programs harvesting
// side by side) is the first run of the texts those later runs brought first.
void ClaimEarlierFirstSeen(sqlite::Database& db, qint64 scope, qint64 run, qint64 started)
{
    sqlite::Statement later(db, "SELECT EXISTS (SELECT 1 FROM run WHERE scope = ?1 AND started > ?2)");
    later.bind(1, scope).bind(2, started);
    if (!later.step() || later.int64(0) == 0)
        return;
    sqlite::Statement claim(db,
        "UPDATE suggestion SET first_run = ?1 WHERE id IN (SELECT suggestion FROM seen WHERE run = ?1) "
        "AND first_run IN (SELECT id FROM run WHERE scope = ?2 AND started > ?3)");
    claim.bind(1, run).bind(2, scope).bind(3, started).run();
}

} // namespace

qint64 History::record(const HistoryRun& run, const std::vector<HistorySuggestion>& suggestions)
{
    if (!run.started.isValid())
        throw std::invalid_argument("History::record: the run has no start time");
    std::vector<RunRow> rows = DistinctRows(suggestions);

    qint64 id = 0;
    guarded(Operation::Record, [&] {
        if (db_.readOnly())
            throw sqlite::Failure(SQLITE_READONLY, 0, "attempt to write a readonly database");
        sqlite::Transaction transaction(db_);
        const qint64 scope = history::ScopeFor(db_, run.project, run.source);
        id = InsertRun(db_, scope, run, static_cast<int>(rows.size()));

        Interner texts(db_, "SELECT id FROM suggestion WHERE scope = ?1 AND text = ?2",
            "INSERT INTO suggestion (scope, text, first_run) VALUES (?1, ?2, ?3)", scope, id);
        Interner keywords(db_, "SELECT id FROM keyword WHERE scope = ?1 AND text = ?2",
            "INSERT INTO keyword (scope, text) VALUES (?1, ?2)", scope, 0);
        QHash<QString, qint64> keywordIds; // a run has far fewer keywords than suggestions
        std::vector<SeenRow> seen;
        seen.reserve(rows.size());
        for (RunRow& row : rows) {
            row.seen.suggestion = texts.id(row.text);
            const QString& keyword = row.first->keyword;
            auto known = keywordIds.constFind(keyword);
            if (known == keywordIds.cend())
                known = keywordIds.insert(keyword, keywords.id(sqlite::StoredUtf8(keyword)));
            row.seen.keyword = *known;
            seen.push_back(row.seen);
        }

        // In key order the rows are appended to the table's last pages, which then
        // stay full; in the list's order they would split pages all over the run.
        std::sort(
            seen.begin(), seen.end(), [](const SeenRow& a, const SeenRow& b) { return a.suggestion < b.suggestion; });
        sqlite::Statement insert(
            db_, "INSERT INTO seen (run, suggestion, keyword, position, hits) VALUES (?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, id);
        for (const SeenRow& row : seen) {
            insert.bind(2, row.suggestion).bind(3, row.keyword).bind(4, row.position).bind(5, row.hits).run();
            insert.reset();
        }
        ClaimEarlierFirstSeen(db_, scope, id, history::StoredTime(run.started));
        transaction.commit();
    });
    return id;
}

void History::deleteProject(const QString& project)
{
    guarded(Operation::Delete, [&] {
        sqlite::Transaction transaction(db_);
        std::vector<qint64> scopes;
        {
            sqlite::Statement find(db_, "SELECT id FROM scope WHERE project = ?1");
            find.bind(1, project);
            while (find.step())
                scopes.push_back(find.int64(0));
        }
        // Texts and keywords are kept per project and source, so all of the scope's
        // go with its runs.
        for (const char* sql : { "DELETE FROM seen WHERE run IN (SELECT id FROM run WHERE scope = ?1)",
                 "DELETE FROM suggestion WHERE scope = ?1", "DELETE FROM keyword WHERE scope = ?1",
                 "DELETE FROM run WHERE scope = ?1", "DELETE FROM scope WHERE id = ?1" }) {
            sqlite::Statement remove(db_, sql);
            for (const qint64 scope : scopes) {
                remove.bind(1, scope).run();
                remove.reset();
            }
        }
        transaction.commit();
    });
}

} // namespace tarnel
