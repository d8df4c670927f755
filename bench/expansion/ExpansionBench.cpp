// The question-word expansion alone: n keywords times the 30 default question words,
// built, de-duplicated and in the keyword list.

#include "app/FolderLayout.h"
#include "expansion/KeywordExpansion.h"
#include "lists/TextBoxList.h"

#include <benchmark/benchmark.h>

namespace tarnel::bench {
namespace {

void BM_MultiplyKeywords(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    QString keywordText;
    // The running number makes each line a different keyword, so no two of them fall together when
    // duplicates are removed.
    for (int i = 0; i < count; ++i)
        keywordText += QStringLiteral("suchwort ") + QString::number(i) + QStringLiteral("\r\n");
    TextBoxModel words;
    words.setText(layout::DefaultQuestionWords().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const TextBoxList wordList(words);
    TextBoxModel keywords;
    TextBoxModel scratch;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts again from the plain keywords. Without this reset a round would
        // multiply the result the round before left in the box.
        keywords.setText(keywordText);
        state.ResumeTiming();
        MultiplyKeywords(keywords, wordList, scratch);
        benchmark::DoNotOptimize(keywords.lineCount());
    }
    // Counts keyword and question word pairs before duplicates are removed: with 30 words, Arg(10)
    // gives 300 items per round.
    state.SetItemsProcessed(state.iterations() * count * layout::DefaultQuestionWords().size());
}
BENCHMARK(BM_MultiplyKeywords)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarnel::bench

BENCHMARK_MAIN();
