#include "launcher.h"

#include "core/userenvironment.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QList<QRegularExpression> &bannerPatterns()
{
    static const QList<QRegularExpression> patterns {
        QRegularExpression(QStringLiteral("QtAV (.*?)\\.(.*?)\\.(.*?)\\((.*?)\\)")),
        QRegularExpression(QStringLiteral("Multimedia framework base on Qt and FFmpeg\\.")),
        QRegularExpression(
            QStringLiteral("Distributed under the terms of LGPLv\\d*?\\.\\d*? or later\\.")),
        QRegularExpression(QStringLiteral("Copyright \\(C\\) \\d{4}(?:-\\d{4})? .*<\\S+@\\S+>")),
        QRegularExpression(QStringLiteral("Donate: https?://\\S+")),
        QRegularExpression(QStringLiteral("Source: https?://\\S+")),
        QRegularExpression(QStringLiteral("Home page: https?://\\S+")),
        QRegularExpression(QStringLiteral("capi::version: \\d*\\.\\d*\\.\\d*")),
    };
    return patterns;
}

} // namespace

bool ChildOutputFilter::isBannerLine(const QString &line)
{
    for (const QRegularExpression &re : bannerPatterns()) {
        if (re.match(line).hasMatch())
            return true;
    }
    return false;
}

QString ChildOutputFilter::filter(const QString &chunk)
{
    QString text = m_partial + chunk;
    const int lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    m_partial = text.mid(lastBreak + 1);
    text.truncate(lastBreak + 1);

    QString out;
    out.reserve(text.size());
    int start = 0;
    while (start < text.size()) {
        const int end = text.indexOf(QLatin1Char('\n'), start);
        const QString line = text.mid(start, end - start + 1);
        if (!isBannerLine(line))
            out += line;
        start = end + 1;
    }
    return out;
}

QString ChildOutputFilter::flush()
{
    const QString rest = isBannerLine(m_partial) ? QString() : m_partial;
    m_partial.clear();
    return rest;
}

Launcher::Launcher(const QString &program, const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_program(program)
    , m_arguments(arguments)
{
    connect(&m_child, &QProcess::readyReadStandardOutput, this,
            [this] { relay(QProcess::StandardOutput); });
    connect(&m_child, &QProcess::readyReadStandardError, this,
            [this] { relay(QProcess::StandardError); });
    connect(&m_child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &Launcher::onFinished);
    connect(&m_child, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            qWarning().noquote() << "Tavo process could not be started:" << m_program
                                 << m_child.errorString();
            emit finished(1);
        }
    });
}

bool Launcher::isMainProcess(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a.contains(QLatin1String("main-process")))
            return true;
    }
    return false;
}

QStringList Launcher::childArguments(const QStringList &launcherArguments,
                                     const QByteArray &sessionType)
{
    QStringList args = launcherArguments.mid(1);
    args << QStringLiteral("--main-process");
    if (QString::fromLocal8Bit(sessionType).contains(QLatin1String("wayland"), Qt::CaseInsensitive))
        args << QStringLiteral("-platform") << QStringLiteral("xcb");
    return args;
}

QProcessEnvironment Launcher::childEnvironment(const QProcessEnvironment &base,
                                               const QString &appDir)
{
    QProcessEnvironment env = base;
    overrideUserVariable(env, QStringLiteral("LD_LIBRARY_PATH"), appDir + QStringLiteral("/lib"));
    overrideUserVariable(env, QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"),
                         appDir + QStringLiteral("/plugins"));
    return env;
}

void Launcher::renameLegacyMenuEntry(const QString &applicationsDir)
{
    const QDir dir(applicationsDir);
    if (dir.exists(QStringLiteral("tavo.desktop")))
        QFile::rename(dir.filePath(QStringLiteral("tavo.desktop")),
                      dir.filePath(QStringLiteral("tavo_app.desktop")));
}

void Launcher::start()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    m_child.setProgram(m_program);
    m_child.setArguments(childArguments(m_arguments, qgetenv("XDG_SESSION_TYPE")));
    m_child.setWorkingDirectory(appDir);
    m_child.setProcessEnvironment(
        childEnvironment(QProcessEnvironment::systemEnvironment(), appDir));
    m_child.start(QIODevice::ReadWrite);
}

void Launcher::relay(QProcess::ProcessChannel channel)
{
    m_child.setReadChannel(channel);
    QByteArray bytes = m_child.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const bool out = channel == QProcess::StandardOutput;
    const QByteArray text
        = (out ? m_outFilter : m_errFilter).filter(QString::fromUtf8(bytes)).toUtf8();
    FILE *stream = out ? m_out : m_err;
    fwrite(text.constData(), 1, size_t(text.size()), stream);
    fflush(stream);
}

void Launcher::onFinished(int exitCode, QProcess::ExitStatus status)
{
    relay(QProcess::StandardOutput);
    relay(QProcess::StandardError);
    for (auto [filter, stream] :
         {std::pair {&m_outFilter, m_out}, std::pair {&m_errFilter, m_err}}) {
        const QByteArray rest = filter->flush().toUtf8();
        fwrite(rest.constData(), 1, size_t(rest.size()), stream);
        fflush(stream);
    }
    if (exitCode != 0 || status != QProcess::NormalExit)
        qInfo() << "Tavo process finished" << exitCode << status;
    // A crash has no exit code of its own: report it as a failure.
    emit finished(status == QProcess::NormalExit ? exitCode : 1);
}

int runLauncher(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Launcher::renameLegacyMenuEntry(
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    Launcher launcher(QCoreApplication::applicationFilePath(), QCoreApplication::arguments());
    int code = 0;
    QObject::connect(&launcher, &Launcher::finished, &app, [&code](int exitCode) {
        code = exitCode;
        QCoreApplication::exit(exitCode);
    });
    launcher.start();
    const int loop = app.exec();
    return code != 0 ? code : loop;
}
