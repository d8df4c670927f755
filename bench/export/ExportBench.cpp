// CSV and HTML export of a 100,000-row result grid through the menu handlers, as the
// user runs them. compare_python_csv.py runs this beside Python's csv module.

#include "app/Unit1.h"
#include "controls/HeadlessUi.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tarnel {
namespace {

// The header takes row 0, so 99,999 rows hold questions.
constexpr int GridRows = 100000;

// The rows compare_python_csv.py builds as well: a header and harvested questions.
void FillQuestionGrid(StringGridModel& grid)
{
    grid.setColCount(4);
    grid.setRowCount(GridRows);
    grid.setCell(0, 0, QStringLiteral("Nr."));
    grid.setCell(1, 0, QStringLiteral("Titel"));
    grid.setCell(2, 0, QStringLiteral("Beschreibung / Text"));
    grid.setCell(3, 0, QStringLiteral("Link"));
    for (int i = 1; i < GridRows; ++i) {
        const QString n = QString::number(i);
        grid.setCell(0, i, n);
        grid.setCell(1, i, QStringLiteral("Wie funktioniert Frage ") + n + u'?');
        // The comma, quotes, umlauts, ampersand and angle brackets stand in every data row, so
        // both exports meet characters that CSV or HTML treats specially.
        grid.setCell(2, i, QStringLiteral("Ich habe eine Frage zu Thema ") + n +
                               QStringLiteral(", und zwar: \"wie\" geht das mit Grüßen & <Tags>?"));
        grid.setCell(3, i, QStringLiteral("https://www.gutefrage.net/frage/frage-nummer-") + n);
    }
}

// The form is built from the members above it. Being declared last, it is also destroyed first,
// while they still exist.
struct ExportWindow {
    QTemporaryDir folder;
    RecordingErrorBox errors;
    ScriptedSaveDialog saveDialog;
    ScriptedQuestions questions;
    FixedWidthMeasurer measurer;
    std::unique_ptr<TForm1> form;

    ExportWindow()
    {
        form = std::make_unique<TForm1>(
            Settings{}, FormHost{errors, saveDialog, questions, measurer, folder.path() + u'/', {}});
        FillQuestionGrid(form->StringGrid1);
        form->Projekte.setEditText(QStringLiteral("bench"));
    }
};

ExportWindow& Window()
{
    // Built on the first call and then shared by both benchmarks, so the grid is filled once.
    // RunExport calls this before its loop, which keeps the filling out of the timing.
    static ExportWindow window;
    return window;
}

void RunExport(benchmark::State& state, TForm1::Handler handler)
{
    ExportWindow& window = Window();
    for (auto _ : state)
        window.form->Run(handler);
    // Looked at after the loop, so the check costs no measured time. The first recorded message
    // becomes the reason given for the failed benchmark.
    if (!window.errors.shown().empty())
        state.SkipWithError(window.errors.shown().front().text.toStdString().c_str());
}

void BM_CsvExport(benchmark::State& state)
{
    RunExport(state, &TForm1::CSV1Click);
}

void BM_HtmlExport(benchmark::State& state)
{
    RunExport(state, &TForm1::XLS1Click);
}

// Wall-clock time also counts waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HtmlExport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tarnel

BENCHMARK_MAIN();
