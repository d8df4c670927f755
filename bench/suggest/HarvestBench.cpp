// The suggestion harvest against a loopback keep-alive server, and the harvest's own
// work without a network. Besides the benchmarks, the program has two modes for
// compare.py, which times a harvest against curl on the same server:
//   bench_suggest serve               serves until standard input closes; prints the port
//   bench_suggest harvest PORT COUNT  harvests COUNT keywords from 127.0.0.1:PORT
// and one that measures parallel requests against a server with a 50 ms round trip:
//   bench_suggest paced [COUNT [REPETITIONS]]   1 and 4 connections, medians and ratios

#include "KeepAliveServer.h"

#include "app/Unit1.h"
#include "controls/HeadlessUi.h"
#include "lists/TextBoxList.h"
#include "suggest/SuggestionHarvest.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

namespace tarnel::bench {

namespace {

QString Keywords(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("kw ") + QString::number(i) + QStringLiteral("\r\n");
    return text;
}

// The main window on a temporary folder, Google on the given loopback port.
class HarvestWindow {
public:
    explicit HarvestWindow(int port, int connections = 1)
    {
        Settings settings;
        settings.googleSuggestHost = HostAddress{QStringLiteral("127.0.0.1"), port};
        form_ = std::make_unique<TForm1>(
            settings, FormHost{errors_, saveDialog_, questions_, measurer_, folder_.path() + u'/', [] {}});
        UserSettings chosen = form_->userSettings();
        chosen.parallelRequests = connections;
        form_->StoreUserSettings(chosen);
    }

    // Runs "Vorschläge" on the keywords; false when an error box came up.
    bool harvest(const QString& keywords)
    {
        form_->Memo1.setText(keywords);
        form_->Run(&TForm1::Button1Click);
        return errors_.takeShown().empty();
    }

    TForm1& form() { return *form_; }

private:
    QTemporaryDir folder_;
    RecordingErrorBox errors_;
    ScriptedSaveDialog saveDialog_;
    ScriptedQuestions questions_;
    FixedWidthMeasurer measurer_;
    std::unique_ptr<TForm1> form_;
};

void BM_HarvestLoopback(benchmark::State& state)
{
    KeepAliveServer server;
    HarvestWindow window(server.port());
    const QString keywords = Keywords(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!window.harvest(keywords))
            state.SkipWithError("the harvest showed an error");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HarvestLoopback)->Arg(1000)->Unit(benchmark::kMillisecond);

// Answers at once with the server's answer body, without a network.
class InstantFetcher final : public TextFetcher {
public:
    QString Get(const HostAddress&, const QString& requestTarget) override
    {
        const QByteArray answer = KeepAliveServer::Answer(QByteArray("GET ") + requestTarget.toLatin1() + " HTTP/1.1");
        return QString::fromUtf8(answer.mid(answer.indexOf("\r\n\r\n") + 4));
    }
};

void BM_HarvestWithoutNetwork(benchmark::State& state)
{
    InstantFetcher fetcher;
    TextBoxModel keywordBox;
    TextBoxModel work;
    TextBoxModel suggestions;
    keywordBox.setText(Keywords(static_cast<int>(state.range(0))));
    TextBoxList keywords(keywordBox);
    const SuggestionSource source = GoogleSource({});
    for (auto _ : state)
        benchmark::DoNotOptimize(HarvestSuggestions(source, fetcher, {keywords, work, suggestions}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HarvestWithoutNetwork)->Arg(10000)->Unit(benchmark::kMillisecond);

int Serve()
{
    KeepAliveServer server;
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    for (int c; (c = std::getchar()) != EOF;) {
    }
    return 0;
}

int HarvestOnce(int port, int count)
{
    HarvestWindow window(port);
    const QString keywords = Keywords(count);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = window.harvest(keywords);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const qsizetype found = Lines(window.form().Memo4).Count();
    std::printf("%.6f %lld\n", seconds.count(), static_cast<long long>(found));
    return ok && found == 10LL * count ? 0 : 1;
}

// The physical limit of a harvest is keywords x round trip / connections; prints the
// median of each and its ratio to that limit.
int Paced(int count, int repetitions)
{
    constexpr int RoundTripMs = 50;
    KeepAliveServer server(RoundTripMs);
    const QString keywords = Keywords(count);
    int result = 0;
    for (const int connections : {1, 4}) {
        HarvestWindow window(server.port(), connections);
        std::vector<double> seconds;
        for (int r = 0; r < repetitions; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const bool ok = window.harvest(keywords);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!ok || Lines(window.form().Memo4).Count() != 10LL * count)
                result = 1;
        }
        std::sort(seconds.begin(), seconds.end());
        const double median = seconds[seconds.size() / 2];
        const double limit = count * (RoundTripMs / 1000.0) / connections;
        std::printf("%d keywords, %d connection(s): median %.3f s of %d runs, limit %.3f s, ratio %.3f\n", count,
                    connections, median, repetitions, limit, median / limit);
        std::fflush(stdout);
    }
    return result;
}

} // namespace

} // namespace tarnel::bench

int main(int argc, char** argv)
{
    using namespace std::string_view_literals;
    if (argc == 2 && argv[1] == "serve"sv)
        return tarnel::bench::Serve();
    if (argc == 4 && argv[1] == "harvest"sv)
        return tarnel::bench::HarvestOnce(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 2 && argc <= 4 && argv[1] == "paced"sv)
        return tarnel::bench::Paced(argc > 2 ? std::atoi(argv[2]) : 1000, argc > 3 ? std::atoi(argv[3]) : 3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
