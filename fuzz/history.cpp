// Takes the bytes as the history file tarnel.sqlite, opens it, records a run of project
// "p" into it, reads the run back and deletes the project. A damaged, foreign or odd
// file may fail with a HistoryError, with nothing else. Besides that:
// - a file of a later version is left as it was;
// - every file set aside (tarnel.sqlite.defekt-...) is named to the user, by a notice
//   or an error, and every file the user is told was set aside is there;
// - a history begun afresh records the run;
// - a recorded run is listed with what was recorded, its suggestions read back as
//   given, and the list of runs is the earlier one plus it; a run whose recording
//   failed leaves the list as it was (both while the file stays the same);
// - a project deleted has no runs left.
// The rules on what is read back hold for a file SQLite finds sound (PRAGMA
// integrity_check) and for a history begun afresh. Damage that SQLite does not notice
// when reading may give wrong answers; only a full check would find it, which the
// program leaves out for its cost.

#include "history/History.h"

#include "FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

using tarnel::History;
using tarnel::HistoryError;
using tarnel::HistoryRun;
using tarnel::HistorySuggestion;

// Short: nothing else uses the file, so a wait only ever runs out.
constexpr int BusyTimeoutMs = 50;

const QString FileName = QStringLiteral("tarnel.sqlite");
const QString AsidePrefix = QStringLiteral("tarnel.sqlite.defekt-");

// Where the folder goes: TMPDIR when set, else /dev/shm when there is one, since SQLite
// syncs every new file and on a disk the syncs cost three times the rest of an input.
QString TemporaryBase()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (!qEnvironmentVariableIsSet("TMPDIR") && memory.isDir() && memory.isWritable())
        return memory.filePath();
    return QDir::tempPath();
}

// One folder for the whole process, emptied before every input: a new one per input
// would cost more than the input.
const QDir& Folder()
{
    static QTemporaryDir dir(TemporaryBase() + QStringLiteral("/tarnel-fuzz-history-XXXXXX"));
    if (!dir.isValid())
        FuzzFailure("the fuzz target needs a temporary folder", dir.errorString());
    static const QDir folder(dir.path());
    return folder;
}

void EmptyFolder(const QDir& folder)
{
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        if (!removed)
            FuzzFailure("the fuzz target empties its folder between inputs", entry.filePath());
    }
}

// Whether SQLite finds the bytes a sound database, checked on a copy in memory so that
// the history's file is not touched. SQLite keeps no -wal in memory, so the copy's
// header says rollback journal; that changes nothing of what the check reads.
bool SoundDatabase(QByteArray bytes)
{
    if (bytes.size() >= 20 && bytes[18] == 2 && bytes[19] == 2)
        bytes[18] = bytes[19] = 1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        FuzzFailure("the fuzz target opens a database in memory");
    }
    bool sound = false;
    if (sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), bytes.size(),
            SQLITE_DESERIALIZE_READONLY)
        == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK
            && sqlite3_step(check) == SQLITE_ROW) {
            const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            sound = answer && qstrcmp(answer, "ok") == 0 && sqlite3_step(check) == SQLITE_DONE;
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return sound;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The databases set aside, without their -wal, -shm and -journal files.
QStringList SetAside(const QDir& folder)
{
    QStringList names;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(AsidePrefix) && !name.endsWith(QStringLiteral("-wal"))
            && !name.endsWith(QStringLiteral("-shm")) && !name.endsWith(QStringLiteral("-journal")))
            names.append(name);
    }
    return names;
}

HistoryRun RecordedRun()
{
    HistoryRun run;
    run.project = QStringLiteral("p");
    run.source = QStringLiteral("google");
    run.hl = QStringLiteral("de");
    run.gl = QStringLiteral("DE");
    run.parallel = 2;
    // Between the seeds' runs of the same project and source, with milliseconds, so
    // that a later run's texts are claimed and a time cut to seconds shows.
    run.started = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0, 250), Qt::UTC);
    run.ended = QDateTime(QDate(2026, 3, 1), QTime(8, 1, 30, 500), Qt::UTC);
    run.keywords = 1;
    run.requests = 3;
    run.failedRequests = 1;
    run.cutShort = true;
    return run;
}

const std::vector<HistorySuggestion>& RecordedSuggestions()
{
    static const std::vector<HistorySuggestion> suggestions = {
        { QStringLiteral("kaffee kaufen"), QStringLiteral("kaffee"), 1, 2 },
        { QStringLiteral("kaffee bohnen"), QStringLiteral("kaffee"), 2, 1 },
    };
    return suggestions;
}

QSet<qint64> Ids(const std::vector<HistoryRun>& runs)
{
    QSet<qint64> ids;
    for (const HistoryRun& run : runs)
        ids.insert(run.id);
    return ids;
}

QString Shown(const QSet<qint64>& ids)
{
    QStringList shown;
    for (const qint64 id : ids)
        shown.append(QString::number(id));
    shown.sort();
    return shown.join(u' ');
}

// One input's calls of the history and all it told the user.
class Session {
public:
    explicit Session(const QDir& folder)
        : folder_(folder)
    { }

    // The history whose notices are collected after each call.
    void use(History& history) { history_ = &history; }

    // Runs one call; a HistoryError is an answer (false), anything else escapes.
    template <typename Work> bool call(Work&& work)
    {
        bool done = true;
        try {
            work();
        } catch (const HistoryError& error) {
            told(error);
            done = false;
        }
        if (history_)
            told(history_->takeNotice());
        return done;
    }

    void told(const HistoryError& error)
    {
        FuzzRequire(!error.message().isEmpty(), "a HistoryError tells the user something");
        told(error.message());
    }
    void told(const QString& message)
    {
        if (!message.isEmpty())
            messages_.append(message);
    }

    // How many files the history has set aside so far: when it changed, the history is
    // a new file and what was listed before no longer applies.
    qsizetype setAside() const { return SetAside(folder_).size(); }

    // Whatever the history set aside is in the folder, and named to the user.
    void checkSetAside() const
    {
        const QStringList aside = SetAside(folder_);
        const QString all = messages_.join(u" | ");
        for (const QString& name : aside)
            FuzzRequire(all.contains(name), "a file set aside is named to the user", name + u" | " + all);
        static const QRegularExpression named(QStringLiteral("tarnel\\.sqlite\\.defekt-[0-9-]*[0-9]"));
        for (auto match = named.globalMatch(all); match.hasNext();) {
            const QString name = match.next().captured();
            FuzzRequire(aside.contains(name), "a file the user is told was set aside is there", name);
        }
    }

private:
    const QDir& folder_;
    History* history_ = nullptr;
    QStringList messages_;
};

void CheckListed(const HistoryRun& listed, const HistoryRun& recorded)
{
    const QString shown = QString::number(listed.id) + u' ' + listed.source + u' '
        + listed.started.toString(Qt::ISODateWithMs) + u' ' + listed.ended.toString(Qt::ISODateWithMs);
    FuzzRequire(listed.project == recorded.project && listed.source == recorded.source && listed.hl == recorded.hl
            && listed.gl == recorded.gl && listed.mkt == recorded.mkt && listed.expansion == recorded.expansion
            && listed.parallel == recorded.parallel && listed.started == recorded.started
            && listed.ended == recorded.ended && listed.keywords == recorded.keywords
            && listed.requests == recorded.requests && listed.failedRequests == recorded.failedRequests
            && listed.cancelled == recorded.cancelled && listed.cutShort == recorded.cutShort
            && listed.found == static_cast<int>(RecordedSuggestions().size()),
        "a recorded run is listed as it was recorded", shown);
}

void CheckSuggestions(const std::vector<HistorySuggestion>& read)
{
    for (const HistorySuggestion& given : RecordedSuggestions()) {
        const bool found = std::any_of(read.cbegin(), read.cend(), [&](const HistorySuggestion& s) {
            return s.text == given.text && s.keyword == given.keyword && s.position == given.position
                && s.hits == given.hits;
        });
        FuzzRequire(found, "a recorded suggestion reads back with its keyword, position and hits", given.text);
    }
}

void Exercise(const QDir& folder, const QByteArray& bytes)
{
    const QString file = folder.filePath(FileName);
    Session session(folder);

    std::optional<tarnel::OpenedHistory> opened;
    try {
        opened.emplace(History::open(file, BusyTimeoutMs));
    } catch (const HistoryError& error) {
        session.told(error);
        if (error.kind() == HistoryError::Kind::TooNew)
            FuzzRequire(ReadFile(file) == bytes, "a file of a later version is left as it was", error.message());
        session.checkSetAside();
        return;
    }
    History& history = opened->history;
    session.use(history);
    session.told(opened->notice);
    const bool begunAfresh = session.setAside() > 0;
    // A file set aside leaves a new, sound history in its place.
    const bool inputSound = SoundDatabase(bytes);
    const auto trusted = [&] { return inputSound || session.setAside() > 0; };

    const QString project = QStringLiteral("p");
    std::vector<HistoryRun> before;
    const bool listedBefore = session.call([&] { before = history.runs(project); });
    qsizetype aside = session.setAside();

    const HistoryRun run = RecordedRun();
    qint64 id = 0;
    const bool recorded = session.call([&] { id = history.record(run, RecordedSuggestions()); });
    FuzzRequire(recorded || !begunAfresh, "a history begun afresh records the run");
    FuzzRequire(!recorded || id > 0, "a recorded run has an id", QString::number(id));
    const bool sameFileSinceBefore = listedBefore && session.setAside() == aside;
    aside = session.setAside();

    std::vector<HistoryRun> after;
    if (session.call([&] { after = history.runs(project); }) && session.setAside() == aside) {
        QSet<qint64> expected = sameFileSinceBefore ? Ids(before) : QSet<qint64>();
        if (recorded)
            expected.insert(id);
        if (sameFileSinceBefore && trusted())
            FuzzRequire(Ids(after) == expected,
                recorded ? "the runs are the earlier ones and the recorded one"
                         : "a run whose recording failed leaves the runs as they were",
                Shown(Ids(after)) + u" instead of " + Shown(expected));
        if (recorded && trusted()) {
            const auto listed
                = std::find_if(after.cbegin(), after.cend(), [&](const HistoryRun& r) { return r.id == id; });
            FuzzRequire(listed != after.cend(), "after a successful record, runs() lists the recorded run",
                QString::number(id));
            CheckListed(*listed, run);
        }
    }

    if (recorded) {
        std::vector<HistorySuggestion> read;
        if (session.call([&] { read = history.suggestions(id); }) && session.setAside() == aside && trusted())
            CheckSuggestions(read);
        session.call([&] { history.firstSeen(id); });
        if (!before.empty()) {
            session.call([&] { history.newIn(before.front().id, id); });
            session.call([&] { history.goneIn(before.front().id, id); });
        }
    }
    session.call([&] {
        history.firstSeen(project, run.source, { RecordedSuggestions()[0].text, QStringLiteral("unbekannt") });
    });

    if (session.call([&] { history.deleteProject(project); })) {
        std::vector<HistoryRun> left;
        if (session.call([&] { left = history.runs(project); }) && trusted())
            FuzzRequire(left.empty(), "a project deleted has no runs left", QString::number(left.size()));
    }

    opened.reset(); // closes the file before the folder is looked at
    session.checkSetAside();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir& folder = Folder();
    EmptyFolder(folder);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(folder.filePath(FileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            FuzzFailure("the fuzz target writes the input as the history file", file.errorString());
    }
    try {
        Exercise(folder, bytes);
    } catch (const std::exception& e) {
        FuzzFailure("only a HistoryError leaves the history", QString::fromUtf8(e.what()));
    } catch (...) {
        FuzzFailure("only a HistoryError leaves the history");
    }
    return 0;
}
