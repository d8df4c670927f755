// Speed of the feed refresh's reading step and of the column widening.
//
//   bench_feeds [benchmark options]      Google Benchmark; the feed file is named by
//                                        TARNEL_BENCH_FEED (default: a generated one)
//   bench_feeds --read-once FILE         reads FILE once as a refresh does, for the
//                                        comparison script to time as a process

#include "feeds/QuestionHarvest.h"
#include "feeds/rssreader.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#if __has_include(<QApplication>)
#include "gui/GridTextMeasurer.h"
#include "gui/WindowFont.h"

#include <QApplication>
#include <QTableWidget>
// Set only where Qt Widgets is installed. It switches on both the column benchmark and the
// QApplication that main makes for it, so the reading benchmark also builds without Widgets.
#define TARNEL_BENCH_WITH_FONT 1
#endif

namespace tarnel {
namespace {

using namespace Qt::StringLiterals;

// A feed window with its own grid, work list and cursor, reset as a harvest does.
struct Reader {
    Reader()
    {
        // Four columns and the header row alone; questions are counted as the rows beyond that
        // one.
        grid.setColCount(4);
        grid.setRowCount(1);
    }
    Settings settings;
    QString appDir = QDir::tempPath() + u'/';
    StringGridModel grid;
    TextBoxModel workList;
    CursorModel cursor;
    // Members are initialised in the order they are declared, so this one has to stay below the
    // grid, work list, cursor, folder and settings it is given.
    Trss_reader reader{{grid, workList, cursor, appDir}, settings};
};

// The number in title, link and text makes each item different. The description is HTML inside
// CDATA, so its tags and the &amp; reach the reader as written, not resolved by the XML parser.
QByteArray generatedFeed(int items)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n  <channel>\n"
                      "    <title>Neue Fragen</title>\n";
    for (int i = 0; i < items; ++i) {
        const QByteArray n = QByteArray::number(i);
        feed += "    <item>\n      <title>Wie lange braucht ein Hund f\xC3\xBCr das Training Nr. " + n
            + "?</title>\n      <link>https://www.example.invalid/frage/wie-lange-braucht-ein-hund-" + n
            + "</link>\n      <description><![CDATA[<p>Ich habe seit drei Monaten einen Welpen &amp; "
              "frage mich, wie viele Wochen das Training dauert. Nummer "
            + n + "</p>]]></description>\n      <pubDate>Mon, 01 Jan 2024 10:00:00 +0100</pubDate>\n    </item>\n";
    }
    return feed + "  </channel>\n</rss>\n";
}

QString feedFile()
{
    // Static, so that the folder and the feed in it last until the process ends and are not
    // removed after the first call.
    static QTemporaryDir dir;
    static const QString file = [] {
        if (const char* given = std::getenv("TARNEL_BENCH_FEED"))
            return QString::fromLocal8Bit(given);
        const QString path = dir.filePath(u"feed.xml"_s);
        QFile out(path);
        // Leaving the lambda closes the file, so all bytes are written out before a caller gets
        // the path.
        if (!out.open(QIODevice::WriteOnly) || out.write(generatedFeed(20'000)) < 0)
            std::abort();
        return path;
    }();
    return file;
}

void BM_ReadFeedFile(benchmark::State& state)
{
    // Fetched before the loop, so making the 20,000 items is not timed.
    const QString file = feedFile();
    for (auto _ : state) {
        state.PauseTiming();
        // A new reader for each round, so every round fills a grid that holds only its header.
        // Building it and freeing it below both happen while the clock is paused.
        auto reader = std::make_unique<Reader>();
        state.ResumeTiming();
        reader->reader.ReadFeedFile(file);
        benchmark::DoNotOptimize(reader->grid.rowCount());
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadFeedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TARNEL_BENCH_WITH_FONT
// The window's measure: the font the result grid draws its cells in.
void BM_GridColWidth(benchmark::State& state)
{
    QTableWidget table;
    table.setFont(GridFont());
    GridTextMeasurer measurer;
    measurer.measureIn(&table);
    StringGridModel grid;
    grid.setColCount(4);
    const auto rows = static_cast<int>(state.range(0));
    grid.setRowCount(rows);
    // Here row 0 gets a question as well, so all rows carry text of much the same length to
    // measure.
    for (int r = 0; r < rows; ++r) {
        grid.setCell(0, r, QString::number(r));
        grid.setCell(1, r, u"Wie lange braucht ein Hund für das Training Nr. %1?"_s.arg(r));
        grid.setCell(2, r, u"<p>Ich habe seit drei Monaten einen Welpen und frage mich, wie viele Wochen "
                           "das Training dauert. Nummer %1</p>"_s.arg(r));
        grid.setCell(3, r, u"https://www.example.invalid/frage/wie-lange-braucht-ein-hund-%1"_s.arg(r));
    }
    for (auto _ : state)
        WidenGridColumns(grid, 40, measurer);
    // The width reached is shown beside the time, so a change in what is measured can be told from
    // a change in speed.
    state.counters["col1"] = grid.colWidth(1);
}
BENCHMARK(BM_GridColWidth)->Arg(100'000)->Arg(65'536)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
} // namespace tarnel

int main(int argc, char** argv)
{
    // Handled before QApplication is made, so the process timed from outside does not pay for
    // starting the GUI.
    if (argc == 3 && std::strcmp(argv[1], "--read-once") == 0) {
        tarnel::Reader reader;
        reader.reader.ReadFeedFile(QString::fromLocal8Bit(argv[2]));
        std::printf("%d\n", reader.grid.rowCount() - 1);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-feed") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        // && binds tighter than ?:, so the exit code is 0 only when the file opened and bytes were
        // written.
        return out.open(QIODevice::WriteOnly) && out.write(tarnel::generatedFeed(20'000)) > 0 ? 0 : 1;
    }
#ifdef TARNEL_BENCH_WITH_FONT
    // Must come before QApplication, which picks its platform plugin when it is constructed. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
