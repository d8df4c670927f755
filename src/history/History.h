#pragma once

#include "history/FolderLock.h"
#include "history/HistoryError.h"
#include "history/Sqlite.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarnel {

namespace history {
enum class Operation;
}

// One harvest run as the history keeps it.
struct HistoryRun {
    qint64 id = 0; // given by History::record; 0 before
    QString project; // the project's name
    QString source; // the suggestion service: "google", "bing", ...
    QString hl; // the language sent with the requests; empty when none was set
    QString gl; // the country sent with the requests; empty when none was set
    QString mkt; // the market sent with the requests; empty when none was set
    QString expansion; // the name of the keyword expansion used; empty when none
    int parallel = 1; // how many requests ran at once
    QDateTime started; // when the run began (UTC; must be valid)
    QDateTime ended; // when it ended (UTC; invalid when unknown)
    int keywords = 0; // keyword lines asked for
    int requests = 0; // requests sent
    int failedRequests = 0; // of them, how many brought no answer
    bool cancelled = false; // the user stopped the run
    bool cutShort = false; // the program stopped it early (no network, ...)
    int found = 0; // filled by History::runs: the run's distinct suggestions
    int fresh = 0; // filled by History::runs: of them, how many no earlier run of the
                   // same project and source had
};

// One suggestion of a run.
struct HistorySuggestion {
    QString text; // the suggestion
    QString keyword; // the keyword line whose answer brought it first
    int position = 0; // its best place in an answer, 1 = first
    int hits = 0; // in how many answers it stood
};

// Since when the history knows a suggestion.
struct FirstSeen {
    QDateTime date; // the start (UTC) of the first run of the same project and source that had it
    qint64 run = 0; // that run
    bool fresh = false; // that run is the one asked about: the suggestion is new in it
};

struct OpenedHistory;

// The history of harvest runs in one SQLite file (tarnel.sqlite in the data folder).
// The window and tarnel-cli (say, from cron) may use the same file at once: each run
// is written in one transaction, and a writer waits up to the busy timeout for the
// other. "Earlier" and "first" mean by start time (ties: the run recorded first).
// Every failure is a HistoryError; after one the history stays usable. One thread at
// a time.
class History {
public:
    // How long a write waits for the other program's write before giving up.
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // What opening does with a damaged file.
    enum class OnDamage {
        SetAside, // a writer's: set it aside and begin a new history
        Report, // a reader's: leave it for the next writer, and fail as Damaged
    };

    // Opens the file, creating it (and its schema) when missing. A damaged file (also
    // one that is no history of this program, or whose header tells an impossible
    // version) is moved aside as "<file>.defekt-YYYYMMDD-HHMMSS" (with its -wal and -shm
    // files) and a new one begun; the notice tells the user. With OnDamage::Report it
    // stays, and open throws Damaged. Throws HistoryError when the file cannot be used
    // (TooNew, Unwritable, Busy, ...). A file that cannot be written but read opens for
    // reading; record() then reports Unwritable. Programs opening one damaged file at
    // once set it aside once: the others find the new one.
    static OpenedHistory open(
        const QString& file, int busyTimeoutMs = DefaultBusyTimeoutMs, OnDamage onDamage = OnDamage::SetAside);

    History(History&&) noexcept = default;
    History& operator=(History&&) noexcept = default;

    // Writes the run and its suggestions in one transaction and returns the run's id.
    // Damage found on the way sets the file aside and writes the run into a new history
    // (takeNotice() then tells the user).
    // A suggestion text given twice counts once: the first keyword, the best position,
    // the hits added up. Busy: the other program held the file for the whole busy
    // timeout ("Der Verlauf ist gerade belegt; dieser Lauf wurde nicht eingetragen.");
    // Unwritable: "Der Verlauf kann nicht geschrieben werden: <Grund>. Dieser Lauf
    // wurde nicht eingetragen." Nothing of the run is kept after a failure. A run
    // without a start time is the caller's mistake (std::invalid_argument).
    qint64 record(const HistoryRun& run, const std::vector<HistorySuggestion>& suggestions);

    // The project's runs of every source, oldest first (by start, then as recorded),
    // with found and fresh filled in.
    std::vector<HistoryRun> runs(const QString& project);

    // The run's suggestions, by best position, then text (code point order). Empty for
    // an unknown run.
    std::vector<HistorySuggestion> suggestions(qint64 run);

    // The suggestions of run B that run A lacks, in B's order: best position, then
    // text (code point order). Runs of different sources compare by text.
    QStringList newIn(qint64 runA, qint64 runB);
    // The suggestions of run A that run B lacks, in A's order (as newIn).
    QStringList goneIn(qint64 runA, qint64 runB);

    // For each suggestion of the run: since when the history knows it, and whether the
    // run itself brought it first. Empty for an unknown run.
    QHash<QString, FirstSeen> firstSeen(qint64 run);
    // The same for texts of a project and source without a run (a loaded list): fresh
    // means first seen in the latest run of that project and source. Texts the history
    // does not know are left out.
    QHash<QString, FirstSeen> firstSeen(const QString& project, const QString& source, const QStringList& texts);

    // Removes the project's runs of every source, and the texts and keywords that only
    // they used (all of them: texts are kept per project and source).
    void deleteProject(const QString& project);

    // Called about every 10 ms while a write waits for the other program, so that a
    // window stays alive; false gives up at once (the write fails as Busy). Applies to
    // every later call.
    void setKeepWaiting(std::function<bool()> keepWaiting);

    // The file this history keeps.
    const QString& file() const { return file_; }

    // What the user should learn of the last calls (a damaged file set aside on the
    // way), once; empty when nothing happened.
    QString takeNotice();

private:
    History(QString file, int busyTimeoutMs)
        : file_(std::move(file))
        , busyTimeoutMs_(busyTimeoutMs)
    { }
    // Opens the connection, checks the version and brings the schema up to date; a busy
    // file is tried again until the busy timeout has passed (connectOnce: one try).
    // connect holds the folder's shared lock meanwhile; connectUnlocked is for callers
    // that hold a lock of the folder already.
    void connect();
    void connectUnlocked();
    void connectOnce();
    // Moves the damaged file aside, unless another program did so meanwhile, and begins
    // a new one; returns the notice, empty when the other program set it aside.
    QString startAfresh(history::Operation operation);
    // Runs `work`, turning SQLite's failures into the user's HistoryError. Damage found
    // by a write sets the file aside and runs the write again on a new history; found
    // by a read it is reported and the file left. A file another program set aside
    // meanwhile is left for the new one, and the work done there.
    void guarded(history::Operation operation, const std::function<void()>& work);
    // The folder of the file, which the programs lock (history::FolderLock).
    QString folder() const;

    QString file_;
    int busyTimeoutMs_;
    std::function<bool()> keepWaiting_; // see setKeepWaiting; empty: SQLite's own wait
    sqlite::Database db_;
    history::FileId opened_; // the file db_ opened, to tell it from one begun in its place
    QString notice_; // see takeNotice
};

// What History::open gives: the history, and a notice for the user when the file was
// damaged and a new one begun.
struct OpenedHistory {
    History history;
    QString notice; // "Der Verlauf war beschädigt und wurde als … beiseitegelegt; …", or empty
};

} // namespace tarnel
