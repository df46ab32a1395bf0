#include "core/logging.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char *argv[])
{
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
