/*
 * Builds runs and suggestions with predictable values and reads histories back in two ways.
 * Describe asks the History object and turns its answers into lines that can be compared before
 * and after an operation. IntegrityCheck, QueryValue and RowCount open a RawFile for a single
 * query, so they see what another SQLite connection sees. A file that cannot be opened throws,
 * while a failing query comes back as "(error: ...)" text.
 */
#include "HistoryTestData.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace tarnel::test {

QDateTime Day(int day, int hour)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0), QTimeZone::utc());
}

// The run ends 95 seconds after its start: Day(1) gives 22:00:00 to 22:01:35 UTC. mkt, cancelled
// and cutShort keep their defaults, so a test that needs them sets them itself.
HistoryRun SampleRun(const QString& project, const QString& source, const QDateTime& started)
{
    HistoryRun run;
    run.project = project;
    run.source = source;
    run.hl = QStringLiteral("de");
    run.gl = QStringLiteral("at");
    run.expansion = QStringLiteral("Fragen");
    run.parallel = 4;
    run.started = started;
    run.ended = started.addSecs(95);
    run.keywords = 12;
    run.requests = 300;
    run.failedRequests = 2;
    return run;
}

std::vector<HistorySuggestion> Suggestions(const QStringList& texts)
{
    std::vector<HistorySuggestion> list;
    for (const QString& text : texts)
        list.push_back(HistorySuggestion { text, QStringLiteral("kaffee"), static_cast<int>(list.size()) + 1, 1 });
    return list;
}

// The number in the text keeps the suggestions distinct; keyword, position and hits repeat in
// cycles of 50, 10 and 3. For i = 7 the text starts with 19 characters and grows by 10 until it
// reaches 40 or more, so it ends at 49, with "kaffee 7", position 8 and 2 hits. `count` must not
// be negative, as the cast for reserve would make it huge.
std::vector<HistorySuggestion> ManySuggestions(int count, int first, int length)
{
    std::vector<HistorySuggestion> list;
    list.reserve(static_cast<size_t>(count));
    for (int i = first; i < first + count; ++i) {
        QString text = QStringLiteral("kaffee vorschlag %1 ").arg(i);
        while (text.size() < length)
            text += QStringLiteral("mit milch ");
        list.push_back(HistorySuggestion { text, QStringLiteral("kaffee %1").arg(i % 50), 1 + i % 10, 1 + i % 3 });
    }
    return list;
}

History OpenHistory(const QString& file)
{
    OpenedHistory opened = History::open(file);
    EXPECT_EQ(opened.notice, QString()) << file.toStdString();
    // The notice check does not end the test, so the history is returned either way. A member of a
    // local is not moved by itself, hence std::move.
    return std::move(opened.history);
}

QStringList Describe(History& history, const QString& project)
{
    QStringList lines;
    for (const HistoryRun& run : history.runs(project)) {
        lines.append(QStringLiteral("run %1 %2 %3 %4 %5 %6 %7 %8 %9")
                         .arg(run.id)
                         .arg(run.source, run.hl, run.gl, run.mkt, run.expansion)
                         .arg(run.parallel)
                         .arg(run.started.toString(Qt::ISODateWithMs), run.ended.toString(Qt::ISODateWithMs)));
        lines.append(QStringLiteral("  counts %1 %2 %3 %4 %5 found %6 fresh %7")
                         .arg(run.keywords)
                         .arg(run.requests)
                         .arg(run.failedRequests)
                         .arg(run.cancelled)
                         .arg(run.cutShort)
                         .arg(run.found)
                         .arg(run.fresh));
        for (const HistorySuggestion& s : history.suggestions(run.id))
            lines.append(QStringLiteral("  %1 | %2 | %3 | %4").arg(s.text, s.keyword).arg(s.position).arg(s.hits));
        const QHash<QString, FirstSeen> seen = history.firstSeen(run.id);
        QStringList first;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            first.append(QStringLiteral("  first %1 | %2 %3 %4")
                             .arg(it.key(), it->date.toString(Qt::ISODate))
                             .arg(it->run)
                             .arg(it->fresh));
        // QHash has no fixed order; without sorting, two descriptions of the same history could
        // differ.
        first.sort();
        lines += first;
    }
    return lines;
}

namespace {

// A connection of SQLite's own, closed on leaving.
class RawFile {
public:
    explicit RawFile(const QString& file)
    {
        // Without SQLITE_OPEN_CREATE a wrong path is an error here and does not leave a new empty
        // database behind.
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.toStdString());
    }
    ~RawFile() { sqlite3_close_v2(db_); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Gives the first column of the first row and ignores further rows. No row and a NULL both
    // give an empty string.
    QString value(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            return QStringLiteral("(error: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
        QString result;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else if (rc != SQLITE_DONE)
            result = QStringLiteral("(error: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
        // The column text belongs to the statement, so it has to be copied into `result` before
        // this call.
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

QString IntegrityCheck(const QString& file)
{
    return RawFile(file).value("PRAGMA integrity_check");
}

QString QueryValue(const QString& file, const char* sql)
{
    return RawFile(file).value(sql);
}

qint64 RowCount(const QString& file, const char* table)
{
    // The table names are the tests' own.
    return RawFile(file).value(("SELECT count(*) FROM " + std::string(table)).c_str()).toLongLong();
}

} // namespace tarnel::test
