#include "core/launcher.h"
#include "core/logging.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!Launcher::isMainProcess(arguments))
        return runLauncher(argc, argv);

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVO_VERSION));
    setupLogging();
    qInfo() << "tavo" << QCoreApplication::applicationVersion() << "started";
    const int rc = app.exec();
    qInstallMessageHandler(nullptr);
    return rc;
}
