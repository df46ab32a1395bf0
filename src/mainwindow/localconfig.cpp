#include "localconfig.h"

#include "api/serviceconstants.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>

namespace {

QString withoutTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

void trustCertificates(const QString &file)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file);
    if (certificates.isEmpty()) {
        qWarning().noquote() << "readLocalConfig: no certificate in" << file;
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Any CA list set here ends the loading of the system's roots on demand,
    // so they join the list explicitly: the real service stays trusted.
    QList<QSslCertificate> trusted = configuration.caCertificates();
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &certificate : system + certificates) {
        if (!trusted.contains(certificate))
            trusted << certificate;
    }
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
    qInfo().noquote() << "readLocalConfig: trusting the certificates of" << file;
}

} // namespace

void readLocalConfig()
{
    const QString path
        = QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("config.ini"));
    if (!path.isEmpty())
        readLocalConfig(path);
}

bool readLocalConfig(const QString &path)
{
    if (!QFileInfo(path).isReadable())
        return false;
    QSettings config(path, QSettings::IniFormat);
    if (config.status() != QSettings::NoError) {
        qWarning().noquote() << "readLocalConfig: cannot read" << path;
        return false;
    }
    const QString api = withoutTrailingSlash(config.value(QStringLiteral("api_url")).toString());
    if (!api.isEmpty() && Service::setApiBaseUrl(api))
        qInfo().noquote() << "readLocalConfig: using another API url: " + api;
    const QString socket
        = withoutTrailingSlash(config.value(QStringLiteral("socket_url")).toString());
    if (!socket.isEmpty() && Service::setSocketBaseUrl(socket))
        qInfo().noquote() << "readLocalConfig: using another SOCKET url: " + socket;
    const QString ca = config.value(QStringLiteral("ca_file")).toString();
    if (!ca.isEmpty()) // relative to the file's own folder
        trustCertificates(QFileInfo(path).dir().absoluteFilePath(ca));
    return true;
}
