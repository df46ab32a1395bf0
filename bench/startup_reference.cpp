// The reference of bench_startup and bench_idletracking: the smallest Qt
// Widgets program that shows one window. With --clock the window shows a
// label with the time of day, set once a second, as a running timer's clock.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Startup reference"));
    window.resize(735, 520);
    QTimer tick;
    if (app.arguments().contains(QStringLiteral("--clock"))) {
        auto *layout = new QVBoxLayout(&window);
        auto *clock = new QLabel(&window);
        layout->addWidget(clock, 0, Qt::AlignCenter);
        const auto show = [clock] {
            clock->setText(QTime::currentTime().toString(QStringLiteral("H:mm:ss")));
        };
        show();
        QObject::connect(&tick, &QTimer::timeout, clock, show);
        tick.start(1000);
    }
    window.show();
    return app.exec();
}
