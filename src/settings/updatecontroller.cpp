#include "updatecontroller.h"

#include "core/globals.h"
#include "core/userenvironment.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {

QString outputOf(QProcess *process)
{
    QByteArray bytes = process->readAllStandardOutput();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// Style settings of this program that must not reach the update program.
const char *const kStyleVariables[]
    = {"QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"};

const QString kUpdateFailed = QStringLiteral("updateFailed");

} // namespace

bool UpdateController::updateFailedFor(const QVersionNumber &offered)
{
    const QVariant stored = QSettings().value(kUpdateFailed);
    if (!stored.isValid())
        return false;
    const QVersionNumber failed = QVersionNumber::fromString(stored.toString());
    if (failed.isNull())
        return stored.toBool();
    return offered.isNull() || offered <= failed;
}

void UpdateController::forgetUpdateThatRuns(const QVersionNumber &running)
{
    QSettings settings;
    const QVersionNumber failed
        = QVersionNumber::fromString(settings.value(kUpdateFailed).toString());
    if (failed.isNull() || running < failed)
        return;
    qInfo().noquote() << "the update to" << failed.toString() << "runs now";
    settings.remove(kUpdateFailed);
}

UpdateController::UpdateController(QObject *parent)
    : QObject(parent)
    , m_toolProcess(new QProcess(this))
{
    qRegisterMetaType<QVersionNumber>("QVersionNumber");
    connect(m_toolProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &UpdateController::onCheckUpdatesFinished);
    connect(m_toolProcess, &QProcess::errorOccurred, this, &UpdateController::onProcessError);
    // Connected first, so known before any other receiver starts an update.
    connect(this, &UpdateController::updateFound, this,
            [this](const QVersionNumber &version) { m_offered = version; });
}

// Programs start by absolute path only: a bare name would be looked up on
// PATH.
QString UpdateController::programPath(const QString &name) const
{
    const QString folder
        = m_toolFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_toolFolder;
    return QFileInfo(QStringLiteral("%1/%2").arg(folder, name)).absoluteFilePath();
}

void UpdateController::checkUpdate()
{
    if (m_checkRunning || m_toolProcess->state() != QProcess::NotRunning) {
        qInfo() << "update check already running, no second one started";
        return;
    }
    const QString tool = programPath(QStringLiteral("maintenancetool"));
    qInfo() << "starting " << tool;
    m_checkRunning = true;
    const quint64 check = ++m_check;
    QTimer::singleShot(m_checkTimeoutMs, this, [this, check] { onCheckTimeout(check); });
    const QFileInfo file(tool);
    if (!file.isFile() || !file.isExecutable()) {
        // Known without a child process: starting one forks this whole
        // program only to learn that there is nothing to run. The error
        // still arrives later, as every outcome does.
        QTimer::singleShot(0, this, [this, check, tool] {
            if (check != m_check || !m_checkRunning)
                return;
            const QString message
                = QStringLiteral("check maintenance version error: no program ") + tool;
            qDebug() << message;
            failCheck(message);
        });
        return;
    }
    const QString dir = file.absolutePath();
    m_toolProcess->setWorkingDirectory(dir);

    auto *query = new QProcess(this);
    m_versionQuery = query;
    query->setWorkingDirectory(dir);
    connect(query, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, query, tool] { onToolVersion(query, tool); });
    connect(query, &QProcess::errorOccurred, this, [this, query] { onToolVersionError(query); });
    query->start(tool, {QStringLiteral("--version")}, QIODevice::ReadWrite);
}

void UpdateController::onCheckTimeout(quint64 check)
{
    if (check != m_check || !m_checkRunning)
        return;
    qInfo() << "update check timed out";
    // The killed query reports the crash, which ends the check.
    if (m_versionQuery && m_versionQuery->state() != QProcess::NotRunning) {
        m_versionQuery->kill();
    } else if (m_toolProcess->state() != QProcess::NotRunning) {
        m_toolProcess->kill();
    } else {
        failCheck(tr("maintenance tool crashed"));
    }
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
    query->deleteLater();
    // After an error or a time-out of this query its check is over.
    if (query != m_versionQuery || !m_checkRunning)
        return;
    m_versionQuery = nullptr;
    const QString argument = queryArgument(outputOf(query));
    m_toolProcess->start(tool, {argument}, QIODevice::ReadWrite);
}

void UpdateController::onToolVersionError(QProcess *query)
{
    const QString message
        = QStringLiteral("check maintenance version error: ") + query->errorString();
    qDebug() << message;
    query->kill(); // an error that leaves it running ends it too
    query->deleteLater();
    if (query != m_versionQuery || !m_checkRunning)
        return;
    m_versionQuery = nullptr;
    failCheck(message);
}

void UpdateController::failCheck(const QString &message)
{
    m_checkRunning = false;
    emit checkUpdateError(message);
}

void UpdateController::onCheckUpdatesFinished(int exitCode, QProcess::ExitStatus status)
{
    qInfo() << "Check update finished" << QStringLiteral(" %1 %2").arg(exitCode).arg(int(status));
    const QString output = outputOf(m_toolProcess);
    qInfo() << output;
    // A crash has ended the check already.
    if (!m_checkRunning)
        return;
    m_checkRunning = false;
    parseCheckUpdates(output);
}

QVersionNumber UpdateController::offeredVersion(const QString &output)
{
    static const QRegularExpression re(QStringLiteral("version=\"(.+?)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("Tavo")))
            continue;
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch())
            return QVersionNumber::fromString(m.captured(1));
    }
    return QVersionNumber();
}

void UpdateController::parseCheckUpdates(const QString &output)
{
    const QVersionNumber offered = offeredVersion(output);
    if (!offered.isNull() && offered > Globals::appVersionNumber())
        emit updateFound(offered);
    else
        emit updateNotFound();
}

void UpdateController::onProcessError(QProcess::ProcessError error)
{
    qInfo() << "Check update error occured"
            << QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(error);
    if (error != QProcess::FailedToStart && error != QProcess::Crashed)
        m_toolProcess->kill(); // the check ends here, so does the query
    if (!m_checkRunning)
        return;
    if (error == QProcess::FailedToStart)
        failCheck(tr("maintenance tool failed to start"));
    else if (error == QProcess::Crashed)
        failCheck(tr("maintenance tool crashed"));
    else
        failCheck(tr("Error %1").arg(int(error)));
}

bool UpdateController::startUpdate()
{
    qInfo() << "application update started";
    const QString program = QDir::toNativeSeparators(programPath(QStringLiteral("hopvane")));
    // The user's own environment: without the bundled library and plug-in
    // folders and this program's style settings.
    QProcessEnvironment environment = userEnvironment();
    for (const char *name : kStyleVariables)
        environment.remove(QString::fromLatin1(name));
    qInfo() << "launching " << program;
    // Kept until the new version runs: an update that never comes to run (no
    // network, a full disk, a folder the user cannot write) must not be
    // started again at every start.
    QSettings().setValue(kUpdateFailed,
                         m_offered.isNull() ? QStringLiteral("true") : m_offered.toString());
    QSettings().sync();
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-v"), QStringLiteral("--silentUpdate")});
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        qInfo() << "starting hopvane failed";
        return false;
    }
    qInfo() << "update program running, pid" << pid;
    QCoreApplication::quit();
    return true;
}
