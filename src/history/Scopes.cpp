/*
 * Turns a project and source into the id of their row in scope, either by lookup alone or by
 * adding the row when it is missing.
 */
#include "history/Scopes.h"

namespace tarnel::history {

std::optional<qint64> FindScope(sqlite::Database& db, const QString& project, const QString& source)
{
    sqlite::Statement find(db, "SELECT id FROM scope WHERE project = ?1 AND source = ?2");
    find.bind(1, project).bind(2, source);
    if (!find.step())
        return std::nullopt;
    return find.int64(0);
}

qint64 ScopeFor(sqlite::Database& db, const QString& project, const QString& source)
{
    // Looked up first, because (project, source) is unique and a second insert would fail.
    if (const auto scope = FindScope(db, project, source))
        return *scope;
    sqlite::Statement insert(db, "INSERT INTO scope (project, source) VALUES (?1, ?2)");
    insert.bind(1, project).bind(2, source).run();
    return db.lastInsertId();
}

} // namespace tarnel::history
