// What a list row pays per painted logo: a cache hit of a painter against
// drawing the same picture afresh (noCache on a key that is not stored).

#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QGuiApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

const QColor disc(0xb2, 0x22, 0x22);

void lettersLogo(benchmark::State &state, bool cached)
{
    const QSize size(33, 33);
    if (cached)
        PixmapUtils::lettersLogo("AM", Qt::white, disc, size);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PixmapUtils::lettersLogo(cached ? "AM" : "NC", Qt::white, disc, size, false, !cached));
}

void avatarPixmap(benchmark::State &state, bool cached)
{
    QPixmap source(640, 480);
    source.fill(Qt::darkCyan);
    for (auto _ : state)
        benchmark::DoNotOptimize(PixmapUtils::avatarPixmap(source, QSize(100, 100), QSize(300, 300),
                                                           3, 15, 1, Qt::white, !cached));
}

void iconFontPixmap(benchmark::State &state, bool cached)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PixmapUtils::iconFontPixmap(0xf188, 22, Qt::red, QMargins(2, 2, 3, 3), !cached));
}

} // namespace

BENCHMARK_CAPTURE(lettersLogo, draw, false);
BENCHMARK_CAPTURE(lettersLogo, cached, true);
BENCHMARK_CAPTURE(avatarPixmap, draw, false);
BENCHMARK_CAPTURE(avatarPixmap, cached, true);
BENCHMARK_CAPTURE(iconFontPixmap, draw, false);
BENCHMARK_CAPTURE(iconFontPixmap, cached, true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    buildUiMetrics(100);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
