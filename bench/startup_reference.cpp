// The reference of bench_startup and bench_idletracking: the smallest Qt
// Widgets program that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Startup reference"));
    window.resize(735, 520);
    window.show();
    return app.exec();
}
