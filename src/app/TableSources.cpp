#include "app/FolderLayout.h"
#include "app/Unit1.h"
#include "lists/LineRules.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"

#include <QFileInfo>

namespace tarnel {

namespace {

// "Alle": every source of the project joined; the choice's first item.
const QString AllSources = QStringLiteral("Alle");

// The prefix of each source's suggestion file, in the sources' fixed order.
const QString* const SourceFilePrefixes[TableSourceCount] = { &layout::GoogleSuggestionPrefix,
    &layout::BingSuggestionPrefix, &layout::YouTubeSuggestionPrefix, &layout::AmazonSuggestionPrefix };

// A file's state as far as a change of it matters: missing, or its size and time.
QString FileState(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("-|");
    return QString::number(info.size()) + u':' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|';
}

// The suggestions of the source's latest run that found something, with what the
// history knows of them; none when the history holds no such run.
std::vector<TableRow> RowsOfLatestRun(History& history, const std::vector<HistoryRun>& runs, int source)
{
    const QString& caption = TableSourceNames()[source];
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // A run that found nothing (no network, cancelled at once) left the file of the
        // run before, and so do the rows.
        if (TableSourceIndex(run->source) != source || run->found == 0)
            continue;
        const QHash<QString, FirstSeen> seen = history.firstSeen(run->id);
        std::vector<TableRow> rows;
        for (const HistorySuggestion& suggestion : history.suggestions(run->id)) {
            TableRow row { suggestion.text, suggestion.keyword, QString(), suggestion.hits, suggestion.position,
                caption };
            const FirstSeen first = seen.value(suggestion.text);
            row.firstSeen = first.run != 0 ? first.date.toLocalTime().date() : QDate();
            row.fresh = first.fresh;
            rows.push_back(std::move(row));
        }
        return rows;
    }
    return {};
}

// The lines of a suggestion file, with nothing known of them but their source; none
// when the file is missing or cannot be read (the table is no place for that error:
// the harvest that wrote the file, or the next one, tells of it).
std::vector<TableRow> RowsOfFile(const QString& file, int source)
{
    std::vector<TableRow> rows;
    if (!QFileInfo(file).isFile())
        return rows;
    PlainList lines;
    try {
        lines.LoadFromFile(file);
    } catch (const AppError&) {
        return rows;
    }
    for (qsizetype i = 0; i < lines.Count(); ++i) {
        if (!IsBlankLine(lines.Line(i)))
            rows.push_back(TableRow { lines.Line(i), QString(), QString(), 0, 0, TableSourceNames()[source] });
    }
    return rows;
}

// The suggestions of the rows, in order.
QStringList TextsOf(const std::vector<TableRow>& rows)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(rows.size()));
    for (const TableRow& row : rows)
        texts.append(row.suggestion);
    return texts;
}

} // namespace

const TForm1::StoredSources& TForm1::ReadStoredSources()
{
    const QString project = Projekte.editText();
    const QString historyFile = AppDir + layout::HistoryFile;
    QString key = project + u'\n' + FileState(historyFile) + FileState(historyFile + QStringLiteral("-wal"));
    for (const QString* prefix : SourceFilePrefixes)
        key += FileState(ProjectsDir() + *prefix + project + QStringLiteral(".txt"));
    if (storedSources_ && storedSources_->key == key)
        return *storedSources_;

    StoredSources stored { key, {} };
    std::array<bool, TableSourceCount> recorded {};
    // Only read: a missing history is not created, a damaged one is left for the next
    // harvest to set aside (and tell of); the files stand in meanwhile.
    if (QFileInfo(historyFile).isFile()) {
        try {
            History history
                = History::open(historyFile, History::DefaultBusyTimeoutMs, History::OnDamage::Report).history;
            const std::vector<HistoryRun> runs = history.runs(project);
            for (int source = 0; source < TableSourceCount; ++source) {
                stored.rows[static_cast<size_t>(source)] = RowsOfLatestRun(history, runs, source);
                recorded[static_cast<size_t>(source)] = !stored.rows[static_cast<size_t>(source)].empty();
            }
        } catch (const HistoryError&) {
            recorded = {};
            stored.rows = {};
        }
    }
    for (int source = 0; source < TableSourceCount; ++source) {
        if (!recorded[static_cast<size_t>(source)])
            stored.rows[static_cast<size_t>(source)]
                = RowsOfFile(ProjectsDir() + *SourceFilePrefixes[source] + project + QStringLiteral(".txt"), source);
    }
    storedSources_ = std::move(stored);
    return *storedSources_;
}

std::vector<SourceRows> TForm1::ProjectSources()
{
    // The list's source: the last harvest's of this run, else the checked one.
    std::optional<int> listSource;
    const QString prefix = SuggestionFilePrefix();
    for (int source = 0; source < TableSourceCount; ++source) {
        if (*SourceFilePrefixes[source] == prefix)
            listSource = source;
    }
    const bool listHoldsText = !HoldsNoText(Memo4.text());
    const StoredSources& stored = ReadStoredSources();
    std::vector<SourceRows> sources;
    for (int source = 0; source < TableSourceCount; ++source) {
        SourceRows rows { source, {} };
        const std::vector<TableRow>& known = stored.rows[static_cast<size_t>(source)];
        if (source == listSource && listHoldsText) {
            // What the harvest learnt wins; a line it did not bring (typed, pasted, after
            // a start) takes what the source's latest run knows of it.
            HarvestFacts facts;
            facts.reserve(static_cast<qsizetype>(known.size()) + harvestFacts_.size());
            for (const TableRow& row : known)
                facts.insert(row.suggestion, row);
            for (auto fact = harvestFacts_.cbegin(); fact != harvestFacts_.cend(); ++fact)
                facts.insert(fact.key(), fact.value());
            rows.rows = TableRows(LinesOf(Lines(Memo4)), facts, QuestionOverview {});
        } else {
            rows.rows = known;
        }
        if (rows.rows.empty())
            continue;
        for (TableRow& row : rows.rows)
            row.sources = 1U << source;
        sources.push_back(std::move(rows));
    }
    return sources;
}

std::pair<std::vector<TableRow>, TableColumns> TForm1::ChosenRows(ComboBoxModel& choice)
{
    std::vector<SourceRows> sources = ProjectSources();
    const std::optional<int> chosen = TableSourceIndex(choice.editText());
    QStringList offered { AllSources };
    for (int source = 0; source < TableSourceCount; ++source) {
        const bool withData = std::ranges::find(sources, source, &SourceRows::source) != sources.end();
        // A source chosen before stays offered while it has no rows, so the box can show it.
        if (withData || source == chosen)
            offered.append(TableSourceNames()[source]);
    }
    if (choice.items() != offered)
        choice.setItems(offered);
    if (!chosen)
        choice.setEditText(AllSources);

    if (chosen) {
        const auto found = std::ranges::find(sources, *chosen, &SourceRows::source);
        return { found != sources.end() ? std::move(found->rows) : std::vector<TableRow> {}, OneSourceColumns() };
    }
    if (sources.size() >= 2) {
        unsigned withData = 0;
        for (const SourceRows& source : sources)
            withData |= 1U << source.source;
        return { JoinedTableRows(sources, QuestionOverview {}), AllSourcesColumns(withData) };
    }
    if (sources.size() == 1)
        return { std::move(sources.front().rows), OneSourceColumns() };
    // A list of no source (typed while the question site is checked): shown as it is.
    return { TableRows(LinesOf(Lines(Memo4)), harvestFacts_, QuestionOverview {}), OneSourceColumns() };
}

void TForm1::RefreshTable()
{
    auto [rows, columns] = ChosenRows(TabelleQuelle1);
    SetGroups(rows, GroupedOverview(TextsOf(rows)));
    Tabelle1.setRows(std::move(rows), std::move(columns));
}

void TForm1::RefreshOverview()
{
    Overview1.setOverview(GroupedOverview(TextsOf(ChosenRows(UebersichtQuelle1).first)));
}

} // namespace tarnel
