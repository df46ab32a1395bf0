#include "updatecontroller.h"

#include "core/globals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {

constexpr int kCheckTimeoutMs = 10000;

QString outputOf(QProcess *process)
{
    QByteArray bytes = process->readAllStandardOutput();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace

UpdateController::UpdateController(QObject *parent)
    : QObject(parent)
    , m_toolProcess(new QProcess(this))
{
    qRegisterMetaType<QVersionNumber>("QVersionNumber");
    connect(m_toolProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &UpdateController::onCheckUpdatesFinished);
    connect(m_toolProcess, &QProcess::errorOccurred, this, &UpdateController::onProcessError);
}

QString UpdateController::toolFolder() const
{
    return m_toolFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_toolFolder;
}

void UpdateController::checkUpdate()
{
    const QString tool
        = QFileInfo(QStringLiteral("%1/%2").arg(toolFolder(), QStringLiteral("maintenancetool")))
              .absoluteFilePath();
    qInfo() << "starting " << tool;
    m_checkRunning = true;
    QTimer::singleShot(kCheckTimeoutMs, this, [this] {
        if (!m_checkRunning)
            return;
        m_toolProcess->kill();
        m_checkRunning = false;
    });
    const QString dir = QFileInfo(tool).absolutePath();
    m_toolProcess->setWorkingDirectory(dir);

    auto *query = new QProcess;
    query->setWorkingDirectory(dir);
    connect(query, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, query, tool] { onToolVersion(query, tool); });
    connect(query, &QProcess::errorOccurred, this, [this, query] { onToolVersionError(query); });
    query->start(tool, {QStringLiteral("--version")}, QIODevice::ReadWrite);
}

QString UpdateController::queryArgument(const QString &versionOutput)
{
    static const QRegularExpression re(QStringLiteral(".*ersion: (.*),.*"),
                                       QRegularExpression::DotMatchesEverythingOption);
    QString version = versionOutput;
    version.replace(re, QStringLiteral("\\1"));
    qDebug() << "maintenance version: " << version;
    return version.compare(QLatin1String("4.6.1"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("ch")
        : QStringLiteral("--checkupdates");
}

void UpdateController::onToolVersion(QProcess *query, const QString &tool)
{
    const QString argument = queryArgument(outputOf(query));
    m_toolProcess->start(tool, {argument}, QIODevice::ReadWrite);
    query->deleteLater();
}

void UpdateController::onToolVersionError(QProcess *query)
{
    const QString message
        = QStringLiteral("check maintenance version error: ") + query->errorString();
    qDebug() << message;
    m_checkRunning = false;
    if (query->error() == QProcess::FailedToStart)
        query->deleteLater(); // a process that never ran reports no end
    emit checkUpdateError(message);
}

void UpdateController::onCheckUpdatesFinished(int exitCode, QProcess::ExitStatus status)
{
    m_checkRunning = false;
    qInfo() << "Check update finished" << QStringLiteral(" %1 %2").arg(exitCode).arg(int(status));
    const QString output = outputOf(m_toolProcess);
    qInfo() << output;
    parseCheckUpdates(output);
}

void UpdateController::parseCheckUpdates(const QString &output)
{
    if (output.isEmpty()) {
        emit updateNotFound();
        return;
    }
    static const QRegularExpression re(QStringLiteral("version=\"(.+?)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("Tavo")))
            continue;
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        const QVersionNumber offered = QVersionNumber::fromString(m.captured(1));
        if (offered > Globals::appVersionNumber())
            emit updateFound(offered);
        else
            emit updateNotFound();
        return;
    }
    emit updateNotFound();
}

void UpdateController::onProcessError(QProcess::ProcessError error)
{
    m_checkRunning = false;
    qInfo() << "Check update error occured"
            << QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(error);
    QString message;
    if (error == QProcess::FailedToStart)
        message = tr("maintenance tool failed to start");
    else if (error == QProcess::Crashed)
        message = tr("maintenance tool crashed");
    else
        message = tr("Error %1").arg(int(error));
    emit checkUpdateError(message);
}

bool UpdateController::startUpdate()
{
    qInfo() << "application update started";
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString program = QDir::toNativeSeparators(
        QFileInfo(appDir + QStringLiteral("/hopvane")).absoluteFilePath());
    for (const char *name :
         {"QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        qunsetenv(name);
    qInfo() << "launching " << program;
    QSettings().remove(QStringLiteral("updateFailed"));
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-v"), QStringLiteral("--silentUpdate")});
    process.setWorkingDirectory(appDir);
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    if (!process.startDetached()) {
        qInfo() << "starting hopvane failed";
        return false;
    }
    QCoreApplication::quit();
    return true;
}
