// Timings of the history (tarnel.sqlite): recording a run of 10,000 suggestions, and,
// with a year of nightly runs in the file, what the window asks after a harvest.
// compare.py beside this file runs them beside the sqlite3 tool importing the same
// 10,000 rows, prints the medians and the file's size and checks the limits.
//
// The year is made once into $TARNEL_BENCH_DATA (default: a folder in the temporary
// folder) and kept: 365 nights of project "kaffee" with Google, 10,000 suggestions each,
// of which 3 to 10 % change every night (three quarters of them never seen before,
// the rest back after some time away).
//
//   bench_history [benchmark flags]
//   bench_history --write-csv=FILE   the next night's 10,000 rows, as compare.py imports them
//   bench_history --record-night-into=FILE NIGHT   open, record night NIGHT, close; prints ms
#include "history/History.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

using namespace tarnel;

namespace {

constexpr int RunSize = 10'000;
constexpr int Nights = 365;
const QString Project = QStringLiteral("kaffee");
const QString Source = QStringLiteral("google");

// The words suggestions are made of; a suggestion's number picks its keyword and three
// words, so that every number has its own text of about 35 characters.
const QStringList& Words()
{
    static const QStringList words
        = QStringLiteral("kaufen günstig test vergleich rezept selber machen entkalken reinigen bohnen mühle "
                         "preis erfahrungen bewertung angebot online laden berlin münchen köln hamburg wien "
                         "zürich mit ohne für kinder milch zucker schwarz weiß grün stark mild bio fair "
                         "italienisch türkisch französisch klein groß elektrisch manuell gebraucht neu beste "
                         "alternative gesund wirkung nebenwirkungen schwangerschaft abends morgens kalt heiß "
                         "eis sirup kapseln pads filter")
              .split(u' ');
    return words;
}

QString Keyword(int number)
{
    static const QStringList keywords = QStringLiteral(
        "kaffee kaffeemaschine espresso cappuccino latte filterkaffee kaffeebohnen vollautomat siebträger "
        "milchschaum")
                                            .split(u' ');
    return keywords[number % keywords.size()] + u' ' + Words()[(number / keywords.size()) % Words().size()];
}

HistorySuggestion Suggestion(int number)
{
    const int keyword = number % 100;
    int rest = number / 100;
    QString text = Keyword(keyword);
    for (int i = 0; i < 3; ++i) {
        text += u' ' + Words()[rest % Words().size()];
        rest /= static_cast<int>(Words().size());
    }
    if (rest)
        text += u' ' + QString::number(rest);
    const unsigned mix = static_cast<unsigned>(number) * 2654435761u;
    return HistorySuggestion { text, Keyword(keyword), 1 + static_cast<int>(mix % 10),
        1 + static_cast<int>(mix >> 28) };
}

// The suggestion numbers of night after night.
class NightMaker {
public:
    NightMaker()
    {
        for (int i = 0; i < RunSize; ++i)
            current_.push_back(next_++);
    }

    // The numbers of the next night (the first night: the first 10,000).
    const std::vector<int>& next()
    {
        if (night_++ == 0)
            return current_;
        const int changed = RunSize * (3 + night_ * 7 % 8) / 100; // 3 to 10 %
        for (int i = 0; i < changed; ++i) {
            const size_t place = random_() % current_.size();
            const int gone = current_[place];
            if (i % 4 == 3 && !away_.empty()) { // one in four comes back
                const size_t back = random_() % away_.size();
                current_[place] = away_[back];
                away_[back] = gone;
            } else {
                current_[place] = next_++;
                away_.push_back(gone);
            }
        }
        return current_;
    }

    int night() const { return night_; }

private:
    std::vector<int> current_;
    std::vector<int> away_;
    int next_ = 0;
    int night_ = 0;
    std::mt19937 random_ { 20261216 };
};

std::vector<HistorySuggestion> SuggestionsOf(const std::vector<int>& numbers)
{
    std::vector<HistorySuggestion> list;
    list.reserve(numbers.size());
    for (const int n : numbers)
        list.push_back(Suggestion(n));
    return list;
}

HistoryRun NightRun(int night)
{
    HistoryRun run;
    run.project = Project;
    run.source = Source;
    run.hl = QStringLiteral("de");
    run.parallel = 4;
    run.started = QDateTime(QDate(2026, 1, 1), QTime(2, 0), QTimeZone::utc()).addDays(night);
    run.ended = run.started.addSecs(600);
    run.keywords = 100;
    run.requests = 2600;
    return run;
}

QString DataFolder()
{
    const QByteArray set = qgetenv("TARNEL_BENCH_DATA");
    const QString folder
        = set.isEmpty() ? QDir::tempPath() + QStringLiteral("/tarnel-bench-history") : QString::fromLocal8Bit(set);
    QDir().mkpath(folder);
    return folder;
}

// The year's file, made on first use; a different generator writes another name.
QString YearFile()
{
    static const QString file = [] {
        const QString name = DataFolder() + QStringLiteral("/history-year-1.sqlite");
        if (QFileInfo::exists(name))
            return name;
        const QString making = name + QStringLiteral(".making");
        for (const char* ending : { "", "-wal", "-shm" })
            QFile::remove(making + QString::fromLatin1(ending));
        std::fprintf(stderr, "Making a year of nightly runs in %s ...\n", qPrintable(name));
        {
            History history = History::open(making).history;
            NightMaker nights;
            for (int night = 0; night < Nights; ++night)
                history.record(NightRun(night), SuggestionsOf(nights.next()));
        }
        if (!QFile::rename(making, name))
            throw std::runtime_error("cannot rename the year's file");
        return name;
    }();
    return file;
}

// The numbers of the night after the year, and of the nights after that.
NightMaker& NightsAfterTheYear()
{
    static NightMaker nights = [] {
        NightMaker made;
        while (made.night() < Nights)
            made.next();
        return made;
    }();
    return nights;
}

// A copy of the year to write into, in a folder of its own for this process.
class YearCopy {
public:
    YearCopy()
    {
        file_ = folder_.path() + QStringLiteral("/tarnel.sqlite");
        if (!QFile::copy(YearFile(), file_))
            throw std::runtime_error("cannot copy the year");
        history_ = std::make_unique<History>(History::open(file_).history);
    }
    History& history() { return *history_; }
    const QString& file() const { return file_; }

private:
    QTemporaryDir folder_;
    QString file_;
    std::unique_ptr<History> history_;
};

YearCopy& Year()
{
    static YearCopy year;
    return year;
}

// Recording a run whose suggestions are all new: the first run of a project.
void BM_RecordRunIntoNewHistory(benchmark::State& state)
{
    const std::vector<HistorySuggestion> suggestions = SuggestionsOf(NightMaker().next());
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        auto history
            = std::make_unique<History>(History::open(folder->path() + QStringLiteral("/tarnel.sqlite")).history);
        state.ResumeTiming();
        benchmark::DoNotOptimize(history->record(NightRun(0), suggestions));
        state.PauseTiming();
        history.reset();
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordRunIntoNewHistory)->Unit(benchmark::kMillisecond);

// Recording the next night into a history that holds a year of nights.
void BM_RecordNextNightIntoYear(benchmark::State& state)
{
    History& history = Year().history();
    for (auto _ : state) {
        state.PauseTiming();
        const int night = NightsAfterTheYear().night();
        const std::vector<HistorySuggestion> suggestions = SuggestionsOf(NightsAfterTheYear().next());
        state.ResumeTiming();
        benchmark::DoNotOptimize(history.record(NightRun(night), suggestions));
    }
}
BENCHMARK(BM_RecordNextNightIntoYear)->Unit(benchmark::kMillisecond);

// The newest run of the year's copy (one is recorded when there is none yet).
qint64 NewestRun()
{
    static const qint64 run = [] {
        const int night = NightsAfterTheYear().night();
        return Year().history().record(NightRun(night), SuggestionsOf(NightsAfterTheYear().next()));
    }();
    return run;
}

// The results table after a harvest: each suggestion's first-seen date and whether it is new.
void BM_FirstSeenOfNewRun(benchmark::State& state)
{
    const qint64 run = NewestRun();
    History& history = Year().history();
    int fresh = 0;
    for (auto _ : state) {
        const QHash<QString, FirstSeen> seen = history.firstSeen(run);
        fresh = static_cast<int>(std::count_if(seen.begin(), seen.end(), [](const FirstSeen& f) { return f.fresh; }));
        benchmark::DoNotOptimize(seen.size());
    }
    state.counters["fresh"] = fresh;
}
BENCHMARK(BM_FirstSeenOfNewRun)->Unit(benchmark::kMillisecond);

// The same for a loaded list of 10,000 texts, without a run.
void BM_FirstSeenOfLoadedList(benchmark::State& state)
{
    const qint64 run = NewestRun();
    History& history = Year().history();
    QStringList texts;
    for (const HistorySuggestion& s : history.suggestions(run))
        texts.append(s.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(history.firstSeen(Project, Source, texts).size());
}
BENCHMARK(BM_FirstSeenOfLoadedList)->Unit(benchmark::kMillisecond);

// The project's list of runs with found and fresh.
void BM_RunsOfTheYear(benchmark::State& state)
{
    NewestRun();
    History& history = Year().history();
    for (auto _ : state)
        benchmark::DoNotOptimize(history.runs(Project).size());
}
BENCHMARK(BM_RunsOfTheYear)->Unit(benchmark::kMillisecond);

// What is new and what is gone since the night before.
void BM_NewAndGoneSinceTheNightBefore(benchmark::State& state)
{
    const qint64 run = NewestRun();
    History& history = Year().history();
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.newIn(run - 1, run).size());
        benchmark::DoNotOptimize(history.goneIn(run - 1, run).size());
    }
}
BENCHMARK(BM_NewAndGoneSinceTheNightBefore)->Unit(benchmark::kMillisecond);

// Opening the year's file as the program does (no check of every page).
void BM_OpenTheYear(benchmark::State& state)
{
    const QString file = YearFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(History::open(file).notice.size());
}
BENCHMARK(BM_OpenTheYear)->Unit(benchmark::kMillisecond);

// What a check of every page on opening would cost: PRAGMA quick_check of the year.
void BM_QuickCheckOfTheYear(benchmark::State& state)
{
    const QString file = YearFile();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (sqlite3_step(check) != SQLITE_ROW
            || std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") != 0)
            state.SkipWithError("quick_check found damage");
        sqlite3_finalize(check);
        sqlite3_close_v2(db);
    }
    state.counters["MB"] = static_cast<double>(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_QuickCheckOfTheYear)->Unit(benchmark::kMillisecond);

// tarnel-cli's case, in a process of its own as from cron: opening the history,
// recording night `night` and closing; prints the milliseconds that took.
int RecordNightInto(const char* file, int night)
{
    NightMaker nights;
    while (nights.night() < night)
        nights.next();
    const std::vector<HistorySuggestion> suggestions = SuggestionsOf(nights.next());
    QElapsedTimer timer;
    timer.start();
    {
        History history = History::open(QString::fromLocal8Bit(file)).history;
        history.record(NightRun(night), suggestions);
    }
    std::printf("%.2f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    return 0;
}

// The next night's rows as CSV (text, keyword, position, hits) for the sqlite3 tool.
int WriteCsv(const char* path)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    for (const int n : NightsAfterTheYear().next()) {
        const HistorySuggestion s = Suggestion(n);
        std::fprintf(out, "\"%s\",\"%s\",%d,%d\n", s.text.toUtf8().constData(), s.keyword.toUtf8().constData(),
            s.position, s.hits);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-csv=", 12) == 0)
            return WriteCsv(argv[i] + 12);
        if (std::strncmp(argv[i], "--record-night-into=", 20) == 0 && i + 1 < argc)
            return RecordNightInto(argv[i] + 20, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--year-file") == 0) {
            std::printf("%s\n", qPrintable(YearFile()));
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
