// Speed of the overview's wheel: laying out and painting 2,000 suggestions in about
// twelve groups, as the page "Übersicht" shows them and as the picture files draw them.
//
//   bench_overview [benchmark options]          Google Benchmark
//   bench_overview --write-svg FILE [N]         writes the wheel of N suggestions (2,000)
//                                               as SVG, for the outside renderer
//   bench_overview --write-png FILE [N]         writes the wheel of N suggestions (2,000)
//                                               as the PNG file "Übersicht" saves
//   bench_overview --paint-once FILE W H [N] [all]
//                                               groups, lays out and paints the wheel
//                                               fitted into W x H and saves it as PNG,
//                                               for the comparison script to time as a
//                                               process; "all" draws every text as text

#include "picture/WheelLayout.h"
#include "picture/WheelPainter.h"
#include "picture/WheelPictureWriter.h"
#include "support/SuggestionPhrases.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tarnel {
namespace {

// The wheel's room on the page of a window at its starting size.
const QSize Window(680, 438);

const QuestionOverview& overviewOf(int count)
{
    static QHash<int, QuestionOverview> made;
    if (!made.contains(count))
        made.insert(count, test::SuggestionPhrasesOverview(count));
    return made[count];
}

// The whole wheel fitted into the image, as "Einpassen" shows it.
QTransform fitted(const WheelLayout& layout, const QSize& size)
{
    const QRectF& bounds = layout.bounds;
    const qreal zoom = std::min(size.width() / bounds.width(), size.height() / bounds.height());
    return QTransform::fromTranslate(-bounds.center().x(), -bounds.center().y()) * QTransform::fromScale(zoom, zoom)
        * QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0);
}

// At zoom 1, the middle of the fullest group on the left half in the middle of the image:
// the most text a window at zoom 1 can show.
QTransform atZoomOne(const WheelLayout& layout, const QSize& size)
{
    const WheelGroup* fullest = &layout.groups.first();
    for (const WheelGroup& group : layout.groups) {
        const qreal middle = group.startAngle + group.spanAngle / 2;
        if (std::cos(middle) < 0 && group.members.size() > fullest->members.size())
            fullest = &group;
    }
    const QPointF point = fullest->members[fullest->members.size() / 2].bounds.center();
    return QTransform::fromTranslate(size.width() / 2.0 - point.x(), size.height() / 2.0 - point.y());
}

// Paints as the window does: white, then what meets the visible rectangle.
void paint(QImage& image, const WheelLayout& layout, const QTransform& transform, WheelDetail detail)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(transform);
    PaintWheel(painter, layout, transform.inverted().mapRect(QRectF(image.rect())), detail);
}

void BM_LayOut(benchmark::State& state)
{
    const QuestionOverview& overview = overviewOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutWheel(overview).bounds);
    state.counters["groups"] = static_cast<double>(overview.groups.size());
}
BENCHMARK(BM_LayOut)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

template <WheelDetail Detail> void BM_PaintFitted(benchmark::State& state)
{
    const WheelLayout layout = LayOutWheel(overviewOf(static_cast<int>(state.range(0))));
    QImage image(Window, QImage::Format_ARGB32_Premultiplied);
    const QTransform transform = fitted(layout, Window);
    for (auto _ : state)
        paint(image, layout, transform, Detail);
    state.counters["zoom"] = transform.m11();
}
BENCHMARK(BM_PaintFitted<WheelDetail::BySize>)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Every one of the 2,000 texts drawn as text, however small.
BENCHMARK(BM_PaintFitted<WheelDetail::AllText>)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintZoomOne(benchmark::State& state)
{
    const WheelLayout layout = LayOutWheel(overviewOf(static_cast<int>(state.range(0))));
    QImage image(Window, QImage::Format_ARGB32_Premultiplied);
    const QTransform transform = atZoomOne(layout, Window);
    for (auto _ : state)
        paint(image, layout, transform, WheelDetail::BySize);
}
BENCHMARK(BM_PaintZoomOne)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the page does when the list changed: a new layout, then the first paint.
void BM_LayOutAndPaintFitted(benchmark::State& state)
{
    const QuestionOverview& overview = overviewOf(static_cast<int>(state.range(0)));
    QImage image(Window, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const WheelLayout layout = LayOutWheel(overview);
        paint(image, layout, fitted(layout, Window), WheelDetail::BySize);
    }
}
BENCHMARK(BM_LayOutAndPaintFitted)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteSvg(benchmark::State& state)
{
    const QuestionOverview& overview = overviewOf(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rad.svg"));
    for (auto _ : state)
        WheelPictureWriter().WriteSvg(overview, file);
}
BENCHMARK(BM_WriteSvg)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WritePng(benchmark::State& state)
{
    const QuestionOverview& overview = overviewOf(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rad.png"));
    for (auto _ : state)
        WheelPictureWriter().WritePng(overview, file);
}
BENCHMARK(BM_WritePng)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int paintOnce(const char* file, int width, int height, int count, bool allText)
{
    const WheelLayout layout = LayOutWheel(test::SuggestionPhrasesOverview(count));
    const QSize size(width, height);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    paint(image, layout, fitted(layout, size), allText ? WheelDetail::AllText : WheelDetail::BySize);
    return image.save(QString::fromLocal8Bit(file), "PNG") ? 0 : 1;
}

} // namespace
} // namespace tarnel

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--write-svg") == 0) {
        const int count = argc >= 4 ? std::atoi(argv[3]) : 2000;
        tarnel::WheelPictureWriter().WriteSvg(
            tarnel::test::SuggestionPhrasesOverview(count), QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--write-png") == 0) {
        const int count = argc >= 4 ? std::atoi(argv[3]) : 2000;
        tarnel::WheelPictureWriter().WritePng(
            tarnel::test::SuggestionPhrasesOverview(count), QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "--paint-once") == 0) {
        const int count = argc >= 6 ? std::atoi(argv[5]) : 2000;
        const bool allText = argc >= 7 && std::strcmp(argv[6], "all") == 0;
        return tarnel::paintOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), count, allText);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
