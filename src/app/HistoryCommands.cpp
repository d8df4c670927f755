#include "app/FolderLayout.h"
#include "app/HistoryText.h"
#include "app/Unit1.h"
#include "export/XlsxWriter.h"
#include "text/LoneSurrogates.h"

#include <algorithm>

namespace tarnel {

namespace {

// Keeps the window alive while the history waits for the other program (tarnel-cli in
// cron, say): the harvest's progress comes back, as at its last keyword, with a line
// that says why, and its "Abbrechen" gives up the wait. Nothing shows when the history
// is free.
class HistoryWait {
public:
    HistoryWait(History& history, WorkProgress& progress, int lastIndex, QString lastKeyword, int found)
        : history_(history)
        , progress_(progress)
        , lastIndex_(lastIndex)
        , lastKeyword_(std::move(lastKeyword))
        , found_(found)
    {
        history_.setKeepWaiting([this] { return keepWaiting(); });
    }
    ~HistoryWait()
    {
        history_.setKeepWaiting({});
        if (shown_)
            progress_.end();
    }
    HistoryWait(const HistoryWait&) = delete;
    HistoryWait& operator=(const HistoryWait&) = delete;

private:
    bool keepWaiting()
    {
        if (!shown_) {
            shown_ = true;
            progress_.begin(lastIndex_ + 1);
            progress_.note(QStringLiteral("Der Verlauf ist belegt; warte bis zu 5 Sekunden …"));
            if (!progress_.step(lastIndex_, lastKeyword_, found_))
                return false;
        }
        return progress_.keepAlive();
    }

    History& history_;
    WorkProgress& progress_;
    int lastIndex_; // where the harvest's progress stood at its end
    QString lastKeyword_;
    int found_;
    bool shown_ = false; // the progress was begun for the wait
};

// The facts' suggestions as the history keeps them.
std::vector<HistorySuggestion> SuggestionsOf(const HarvestFacts& facts)
{
    std::vector<HistorySuggestion> suggestions;
    suggestions.reserve(static_cast<size_t>(facts.size()));
    for (const TableRow& row : facts)
        suggestions.push_back(HistorySuggestion { row.suggestion, row.keyword, row.bestPosition, row.hits });
    return suggestions;
}

const HistoryRun* RunWithId(const std::vector<HistoryRun>& runs, qint64 id)
{
    const auto found = std::ranges::find(runs, id, &HistoryRun::id);
    return found == runs.end() ? nullptr : &*found;
}

} // namespace

History TForm1::OpenHistory(History::OnDamage onDamage)
{
    OpenedHistory opened = History::open(AppDir + layout::HistoryFile, History::DefaultBusyTimeoutMs, onDamage);
    if (!opened.notice.isEmpty())
        showError(opened.notice);
    return std::move(opened.history);
}

QString TForm1::RecordHarvest(HistoryRun run, int lastIndex, const QString& lastKeyword)
{
    try {
        History history = OpenHistory();
        qint64 id = 0;
        {
            const HistoryWait wait(history, *progress_, lastIndex, lastKeyword, static_cast<int>(harvestFacts_.size()));
            id = history.record(run, SuggestionsOf(harvestFacts_));
        }
        // Damage found while writing: the run went into a new history; the old one was set aside.
        if (const QString notice = history.takeNotice(); !notice.isEmpty())
            showError(notice);
        // The table reads the project's sources anew, with this run.
        storedSources_.reset();
        const QHash<QString, FirstSeen> seen = history.firstSeen(id);
        for (TableRow& row : harvestFacts_) {
            // The history holds a lone surrogate as U+FFFD, as every file does.
            const FirstSeen first = seen.value(ReplaceLoneSurrogates(row.suggestion));
            row.firstSeen = first.run != 0 ? first.date.toLocalTime().date() : QDate();
            row.fresh = first.fresh;
        }
        // The previous run of the same project and source: the last one listed before it.
        const std::vector<HistoryRun> runs = history.runs(run.project);
        const HistoryRun* recorded = RunWithId(runs, id);
        const HistoryRun* previous = nullptr;
        for (const HistoryRun& earlier : runs) {
            if (&earlier == recorded)
                break;
            if (earlier.source == run.source)
                previous = &earlier;
        }
        if (recorded != nullptr)
            StatusBar1.setText(RecordedRunStatus(*recorded, previous));
        return QString();
    } catch (const HistoryError& error) {
        return error.message();
    }
}

void TForm1::Verlauf1Click()
{
    Verlauf = HistoryPanel {};
    Verlauf.project = Projekte.editText();
    Verlauf.runs = OpenHistory(History::OnDamage::Report).runs(Verlauf.project);
    // What changed since the checked source's run before; with fewer than two runs of
    // it (or the question site checked), since the run before of any source.
    const std::optional<SuggestionChoice> checked = CheckedSuggestionSource();
    std::vector<qint64> ofSource;
    for (const HistoryRun& run : Verlauf.runs) {
        if (checked && run.source == ServiceId(checked->service))
            ofSource.push_back(run.id);
    }
    if (ofSource.size() < 2) {
        ofSource.clear();
        for (const HistoryRun& run : Verlauf.runs)
            ofSource.push_back(run.id);
    }
    if (ofSource.size() >= 2) {
        Verlauf.firstA = ofSource[ofSource.size() - 2];
        Verlauf.firstB = ofSource.back();
    }
}

void TForm1::CompareRuns(qint64 runA, qint64 runB)
{
    // A comparison that fails leaves none behind, so no export writes an older one.
    Verlauf.runA = Verlauf.runB = 0;
    Verlauf.fresh.clear();
    Verlauf.gone.clear();
    Verlauf.note.clear();
    for (const qint64 run : { runA, runB }) {
        if (RunWithId(Verlauf.runs, run) == nullptr)
            throw AppError(QStringLiteral("Den Lauf %1 gibt es im Verlauf des Projekts %2 nicht.")
                               .arg(QString::number(run), Verlauf.project));
    }
    History history = OpenHistory(History::OnDamage::Report);
    Verlauf.fresh = history.newIn(runA, runB);
    Verlauf.gone = history.goneIn(runA, runB);
    Verlauf.runA = runA;
    Verlauf.runB = runB;
    const HistoryRun& a = *RunWithId(Verlauf.runs, runA);
    const HistoryRun& b = *RunWithId(Verlauf.runs, runB);
    if (a.source != b.source)
        Verlauf.note = QStringLiteral("Die beiden Läufe stammen von verschiedenen Quellen (%1 und %2): "
                                      "verglichen werden nur die Texte der Vorschläge.")
                           .arg(SourceCaption(a.source), SourceCaption(b.source));
}

QList<QStringList> TForm1::ComparisonRows() const
{
    if (Verlauf.runA == 0)
        throw AppError(QStringLiteral("Bitte zuerst zwei Läufe zum Vergleich wählen."));
    QList<QStringList> rows { { QStringLiteral("Änderung"), QStringLiteral("Suchvorschlag") } };
    for (const QString& text : Verlauf.fresh)
        rows.append({ QStringLiteral("neu"), text });
    for (const QString& text : Verlauf.gone)
        rows.append({ QStringLiteral("weggefallen"), text });
    return rows;
}

void TForm1::VerlaufCSV1Click()
{
    const QList<QStringList> rows = ComparisonRows();
    const QString file = AskExportFile(SaveHistoryDialog1,
        layout::HistoryExportPrefix + Verlauf.project + QStringLiteral(".csv"), QStringLiteral("CSV-Datei (*.csv)"));
    if (!file.isEmpty())
        ExportCsvRows(file, rows);
}

void TForm1::VerlaufXLSX1Click()
{
    const QList<QStringList> rows = ComparisonRows();
    const QString file = AskExportFile(SaveHistoryDialog1,
        layout::HistoryExportPrefix + Verlauf.project + QStringLiteral(".xlsx"),
        QStringLiteral("Excel-Datei (*.xlsx)"));
    if (file.isEmpty())
        return;
    // As the table's, the count is of the rows without the header.
    ExportWorkbook(file, { XlsxSheet { QStringLiteral("Verlauf"), rows } }, rows.size() - 1);
}

} // namespace tarnel
