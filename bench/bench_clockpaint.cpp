// What a new time costs to paint: the task bar's clock (ClockLabel, which
// draws a time from the glyphs laid out for its pattern) side by side with a
// plain QLabel in the same font, colours and size, both rendered into an
// image as the clock's own window gets it.
//
//   bench_clockpaint [paints per round]
//
// Seven paired rounds (the order of the two alternates); printed per paint,
// min / median / max in microseconds, and the ratio of each round.

#include "benchspread.h"
#include "widgets/clocklabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>

#include <cstdio>
#include <tuple>
#include <vector>

namespace {

QString timeText(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Microseconds per new time painted.
double paintTimes(QLabel &label, QImage &image, int paints, int from)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < paints; ++i) {
        label.setText(timeText(from + i));
        label.render(&image);
    }
    return clock.nsecsElapsed() / 1e3 / paints;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int paints = argc > 1 ? qMax(100, std::atoi(argv[1])) : 3000;
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/OpenSans-Regular.ttf"))
        < 0) {
        std::fprintf(stderr, "bench_clockpaint: the program's font is missing\n");
        return 1;
    }
    ClockLabel clock;
    QLabel plain;
    for (QLabel *label : {static_cast<QLabel *>(&clock), &plain}) {
        label->setStyleSheet(QStringLiteral(
            "font-family: 'Open Sans'; font-size: 15px; color: #a0d0fd; background: #1660a1;"));
        label->setAutoFillBackground(true);
        label->setText(timeText(0));
        label->ensurePolished();
        label->resize(label->sizeHint());
    }
    QImage image(clock.size(), QImage::Format_RGB32);
    std::vector<double> clockUs, plainUs, ratios;
    // A warm-up round of each first (font caches, the glyphs' layout).
    paintTimes(clock, image, paints, 0);
    paintTimes(plain, image, paints, 0);
    for (int round = 0; round < 7; ++round) {
        const int from = (round + 1) * paints;
        double c, p;
        if (round % 2) {
            c = paintTimes(clock, image, paints, from);
            p = paintTimes(plain, image, paints, from);
        } else {
            p = paintTimes(plain, image, paints, from);
            c = paintTimes(clock, image, paints, from);
        }
        clockUs.push_back(c);
        plainUs.push_back(p);
        ratios.push_back(c / p);
    }
    std::printf("%d new times per round, 7 paired rounds:   min    median   max\n", paints);
    for (const auto &[name, values, unit] : {std::tuple {"clock label", clockUs, "us per paint"},
                                             std::tuple {"plain label", plainUs, "us per paint"},
                                             std::tuple {"clock / plain", ratios, "x"}}) {
        const Spread s = spreadOf(values);
        std::printf("  %-14s %27.3f %8.3f %8.3f  %s\n", name, s.min, s.median, s.max, unit);
    }
    return 0;
}
