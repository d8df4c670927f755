// Timings of the page "Tabelle" on 100,000 rows: filtering and sorting as the user's
// typing and header clicks do them, and the table of four sources joined, beside a
// plain std::sort of the same texts.
// compare.py beside this file runs them and checks the limits.
#include "app/Unit1.h"
#include "controls/HeadlessUi.h"
#include "results/ResultTable.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

using namespace tarnel;

namespace {

constexpr int RowCount = 100'000;

// Suggestions of three to six words from a German vocabulary with umlauts and ß, each
// distinct, with a keyword, a group and numbers as a harvest leaves them.
const std::vector<TableRow>& SampleRows()
{
    static const std::vector<TableRow> rows = [] {
        const QStringList words
            = QStringLiteral("kaffee tee milch zucker günstig kaufen online test größe weiß schwarz grün für mit ohne "
                             "wie was wo wann warum welche rezept maschine bohnen mühle öl über unter straße fahrrad "
                             "e-bike preis vergleich erfahrungen bewertung österreich schweiz berlin münchen köln "
                             "hamburg kinder äpfel birne kuchen backen selber machen beste alternative gesund")
                  .split(u' ');
        const QStringList groups = { QStringLiteral("wie"), QStringLiteral("was"), QStringLiteral("für"),
            QStringLiteral("mit"), QStringLiteral("ohne"), QStringLiteral("vs"), QStringLiteral("Sonstige") };
        std::mt19937 random(42);
        const auto pick = [&random](const QStringList& from) {
            return from[static_cast<qsizetype>(random() % static_cast<unsigned>(from.size()))];
        };
        std::vector<TableRow> made;
        made.reserve(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            TableRow row;
            const int count = 3 + static_cast<int>(random() % 4);
            for (int w = 0; w < count; ++w)
                row.suggestion += (w ? QStringLiteral(" ") : QString()) + pick(words);
            row.suggestion += u' ' + QString::number(i); // distinct, as a harvest's list is
            row.keyword = pick(words) + u' ' + pick(words);
            row.group = pick(groups);
            row.hits = 1 + static_cast<int>(random() % 20);
            row.bestPosition = 1 + static_cast<int>(random() % 10);
            row.source = QStringLiteral("Google");
            made.push_back(std::move(row));
        }
        return made;
    }();
    return rows;
}

std::unique_ptr<ResultTable> TableWithRows()
{
    auto table = std::make_unique<ResultTable>();
    table->setRows(SampleRows());
    return table;
}

// The comparison: the suggestions' texts sorted by QString's own order (UTF-16 code units).
void BM_StdSortOfTheTexts(benchmark::State& state)
{
    std::vector<QString> texts;
    for (const TableRow& row : SampleRows())
        texts.push_back(row.suggestion);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> copy = texts;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StdSortOfTheTexts)->Unit(benchmark::kMillisecond);

// The first header click a moment after the page showed the rows: their collation
// ranks were made beside the window meanwhile.
void BM_SortBySuggestionFirstClick(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ResultTable> table = TableWithRows();
        table->waitForPreparation();
        state.ResumeTiming();
        table->sortBy(TableColumn::Suggestion, Qt::AscendingOrder);
        benchmark::DoNotOptimize(table->shownCount());
    }
}
BENCHMARK(BM_SortBySuggestionFirstClick)->Unit(benchmark::kMillisecond);

// For information: making those ranks beside the window, from the new rows until they
// are ready (what a click right after the rows came would wait for).
void BM_SuggestionRanksBesideTheWindow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<ResultTable>();
        state.ResumeTiming();
        table->setRows(SampleRows());
        table->sortBy(TableColumn::Suggestion, Qt::AscendingOrder);
        benchmark::DoNotOptimize(table->shownCount());
    }
}
BENCHMARK(BM_SuggestionRanksBesideTheWindow)->Unit(benchmark::kMillisecond);

// The next click on the same header: the other way round, with the keys already made.
void BM_SortBySuggestionAgain(benchmark::State& state)
{
    std::unique_ptr<ResultTable> table = TableWithRows();
    table->sortBy(TableColumn::Suggestion, Qt::AscendingOrder);
    bool up = false;
    for (auto _ : state) {
        table->sortBy(TableColumn::Suggestion, up ? Qt::AscendingOrder : Qt::DescendingOrder);
        up = !up;
        benchmark::DoNotOptimize(table->shownCount());
    }
}
BENCHMARK(BM_SortBySuggestionAgain)->Unit(benchmark::kMillisecond);

void BM_SortByHits(benchmark::State& state)
{
    std::unique_ptr<ResultTable> table = TableWithRows();
    bool up = false;
    for (auto _ : state) {
        table->sortBy(TableColumn::Hits, up ? Qt::AscendingOrder : Qt::DescendingOrder);
        up = !up;
        benchmark::DoNotOptimize(table->shownCount());
    }
}
BENCHMARK(BM_SortByHits)->Unit(benchmark::kMillisecond);

// One keystroke in the filter field: two words, an exclusion and a phrase.
void BM_Filter(benchmark::State& state)
{
    std::unique_ptr<ResultTable> table = TableWithRows();
    const QString filters[] = { QStringLiteral("kaffee -tee \"für kinder\" GRÖSSE"), QStringLiteral("straße mit") };
    int i = 0;
    for (auto _ : state) {
        table->setFilter(filters[i++ % 2]);
        benchmark::DoNotOptimize(table->shownCount());
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

// For information: taking new rows when the page shows them (their matching forms;
// the ranks of the suggestions start beside the window).
void BM_SetRows(benchmark::State& state)
{
    for (auto _ : state) {
        auto table = std::make_unique<ResultTable>();
        table->setRows(SampleRows());
        benchmark::DoNotOptimize(table->rowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetRows)->Unit(benchmark::kMillisecond);

// The table of every source ("Alle") of a project with four sources of 25,000
// suggestions each, overlapping as sources do (each shares a quarter of its list with
// the next): joined into one row per suggestion with its groups, taken by the table
// and sorted by the suggestion, as the page does when "Alle" is chosen and the
// header clicked.
const std::vector<SourceRows>& FourSources()
{
    static const std::vector<SourceRows> sources = [] {
        constexpr size_t PerSource = 25'000;
        constexpr size_t Step = PerSource * 3 / 4;
        std::vector<SourceRows> made;
        for (int source = 0; source < TableSourceCount; ++source) {
            SourceRows rows { source, {} };
            for (size_t i = 0; i < PerSource; ++i)
                rows.rows.push_back(SampleRows()[(static_cast<size_t>(source) * Step + i) % SampleRows().size()]);
            made.push_back(std::move(rows));
        }
        return made;
    }();
    return sources;
}

const QuestionOverview& SampleGroups()
{
    static const QuestionOverview overview = [] {
        QuestionOverview made;
        QHash<QString, qsizetype> groupAt;
        for (const TableRow& row : SampleRows()) {
            auto at = groupAt.constFind(row.group);
            if (at == groupAt.cend()) {
                at = groupAt.insert(row.group, made.groups.size());
                made.groups.append(OverviewGroup { row.group, {} });
            }
            made.groups[*at].members.append(row.suggestion);
        }
        return made;
    }();
    return overview;
}

void BM_AllSourcesTableBuiltAndSorted(benchmark::State& state)
{
    for (auto _ : state) {
        auto table = std::make_unique<ResultTable>();
        table->setRows(JoinedTableRows(FourSources(), SampleGroups()), AllSourcesColumns());
        table->sortBy(TableColumn::Suggestion, Qt::AscendingOrder);
        benchmark::DoNotOptimize(table->shownCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AllSourcesTableBuiltAndSorted)->Unit(benchmark::kMillisecond);

// For information: what the window does when the page "Tabelle" shows a project of four
// sources of 25,000 suggestions each after a start: the first time it reads the
// history's latest runs, later (an edit of the keywords) only groups, joins and takes
// the rows anew. Arg 1: the first time.
void BM_AllSourcesPageOfTheWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    {
        History history = History::open(folder.filePath(QStringLiteral("tarnel.sqlite"))).history;
        for (const SourceRows& source : FourSources()) {
            HistoryRun run;
            run.project = QStringLiteral("kunde");
            run.source = TableSourceNames()[source.source].toLower();
            run.started = QDateTime::currentDateTimeUtc();
            std::vector<HistorySuggestion> suggestions;
            for (const TableRow& row : source.rows)
                suggestions.push_back({ row.suggestion, row.keyword, row.bestPosition, row.hits });
            history.record(run, suggestions);
        }
    }
    RecordingErrorBox errors;
    ScriptedSaveDialog saveDialog;
    ScriptedQuestions questions;
    FixedWidthMeasurer measurer;
    TForm1 form(Settings {}, FormHost { errors, saveDialog, questions, measurer, folder.path() + u'/', [] {} });
    form.FormCreate();
    form.Projekte.setEditText(QStringLiteral("kunde"));
    form.Run(&TForm1::RefreshTable);
    const bool first = state.range(0) == 1;
    int edit = 0;
    for (auto _ : state) {
        if (first) {
            // Another program's run: the history is read anew.
            state.PauseTiming();
            form.Projekte.setEditText(QStringLiteral("kunde%1").arg(++edit % 2 ? QStringLiteral("x") : QString()));
            form.Run(&TForm1::RefreshTable);
            form.Projekte.setEditText(QStringLiteral("kunde"));
            state.ResumeTiming();
        } else {
            form.Memo1.setText(QString::number(++edit));
        }
        form.Run(&TForm1::RefreshTable);
        benchmark::DoNotOptimize(form.Tabelle1.table().rowCount());
    }
}
BENCHMARK(BM_AllSourcesPageOfTheWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
