// Timings of the text lists and list files on large inputs. The data files are made by
// compare.sh beside this file, which also times the outside tools on the same files;
// TARNEL_BENCH_DATA names their folder.
#include "lists/KillDuplicates.h"
#include "lists/ListFile.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>

using namespace tarnel;

namespace {

QString dataFile(const char* name)
{
    const char* folder = std::getenv("TARNEL_BENCH_DATA");
    return folder ? QDir(QString::fromLocal8Bit(folder)).filePath(QLatin1StringView(name)) : QString();
}

bool haveData(benchmark::State& state, const QString& fileName)
{
    if (!fileName.isEmpty() && QFile::exists(fileName))
        return true;
    state.SkipWithError("TARNEL_BENCH_DATA fehlt; compare.sh legt die Daten an");
    return false;
}

// 1,000,000 lines, half of them repeats, 30 characters on average.
void KillDuplicatesTextBox(benchmark::State& state)
{
    const QString fileName = dataFile("lines-1m.txt");
    if (!haveData(state, fileName))
        return;
    const QString text = ReadListFile(fileName);
    for (auto _ : state) {
        state.PauseTiming();
        TextBoxModel box;
        TextBoxList list(box);
        list.SetText(text);
        (void)list.Count();
        state.ResumeTiming();
        list.BeginUpdate();
        KillDuplicates(list);
        list.EndUpdate();
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(KillDuplicatesTextBox)->Unit(benchmark::kMillisecond)->Iterations(1);

QStringList sampleLines(qsizetype count)
{
    std::mt19937 random(1);
    QStringList lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lines.append(
            QString(static_cast<qsizetype>(10 + random() % 41), QChar(static_cast<char16_t>(u'a' + random() % 26))));
    return lines;
}

// Built by Add, then Count, then as many random Line reads. The time per call of each
// must not grow with the size of the list; the counters give it in nanoseconds.
void TextBoxAddCountLine(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto count = static_cast<qsizetype>(state.range(0));
    const QStringList lines = sampleLines(count);
    std::mt19937 random(2);
    std::vector<qsizetype> reads(static_cast<size_t>(count));
    for (auto& index : reads)
        index = static_cast<qsizetype>(random() % static_cast<unsigned>(count));
    double addNs = 0, countNs = 0, lineNs = 0;
    for (auto _ : state) {
        TextBoxModel box;
        TextBoxList list(box);
        const auto t0 = Clock::now();
        for (const QString& line : lines)
            list.Add(line);
        const auto t1 = Clock::now();
        const qsizetype counted = list.Count();
        const auto t2 = Clock::now();
        qsizetype total = 0;
        for (const qsizetype index : reads)
            total += list.Line(index).size();
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(total);
        if (counted != count)
            state.SkipWithError("falsche Zeilenzahl");
        addNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / double(count);
        countNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        lineNs += std::chrono::duration<double, std::nano>(t3 - t2).count() / double(count);
    }
    const auto n = double(state.iterations());
    state.counters["add_ns"] = addNs / n;
    state.counters["count_ns"] = countNs / n;
    state.counters["line_ns"] = lineNs / n;
}
BENCHMARK(TextBoxAddCountLine)->Arg(250'000)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

// A 100 MB Windows-1252 list file into the keyword list.
void LoadFromFileTextBox(benchmark::State& state)
{
    const QString fileName = dataFile("list-100mb.txt");
    if (!haveData(state, fileName))
        return;
    for (auto _ : state) {
        auto box = std::make_unique<TextBoxModel>();
        Lines(*box).LoadFromFile(fileName);
        benchmark::DoNotOptimize(box->text().size());
        state.PauseTiming(); // freeing the text is not part of loading it
        box.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadFromFileTextBox)->Unit(benchmark::kMillisecond)->Iterations(1);

void LoadFromFilePlainList(benchmark::State& state)
{
    const QString fileName = dataFile("list-100mb.txt");
    if (!haveData(state, fileName))
        return;
    for (auto _ : state) {
        PlainList list;
        list.LoadFromFile(fileName);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(LoadFromFilePlainList)->Unit(benchmark::kMillisecond)->Iterations(1);

void SaveToFileTextBox(benchmark::State& state)
{
    const QString fileName = dataFile("list-100mb.txt");
    if (!haveData(state, fileName))
        return;
    TextBoxModel box;
    TextBoxList list(box);
    list.LoadFromFile(fileName);
    const QString target = dataFile("saved-by-tarnel.txt");
    for (auto _ : state)
        list.SaveToFile(target);
}
BENCHMARK(SaveToFileTextBox)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
