#include "audioconverter.h"

#include "ffmpegprogram.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

AudioConverter::AudioConverter(QObject *parent)
    : QObject(parent)
    , m_process(new QProcess(this))
{
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyRead, this,
            [this] { qDebug().noquote() << m_process->readAll(); });
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &AudioConverter::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !m_running)
            return;
        m_running = false;
        qInfo() << "AudioConverter: startConverting failed:" << m_process->program()
                << m_process->arguments();
        deliverLater(m_input);
    });
}

bool AudioConverter::startConverting(const QString &input)
{
    const QFileInfo info(input);
    const QString output
        = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".ogg"));
    m_replaceInput = false;
    return start(input, output, {"-strict", "-2", "-c:a", "opus"},
                 "AudioConverter: starting conversion");
}

bool AudioConverter::startContainerConversion(const QString &input)
{
    // ffmpeg cannot write the file it reads: the result goes beside it.
    const QFileInfo info(input);
    const QString output
        = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".converting.ogg"));
    m_replaceInput = true;
    return start(input, output, {"-c:a", "copy", "-f", "ogg"},
                 "AudioConverter: starting container format conversion");
}

bool AudioConverter::start(const QString &input, const QString &output,
                           const QStringList &codecArguments, const char *what)
{
    if (m_running) {
        qInfo() << "AudioConverter: busy, delivering" << input << "unconverted";
        deliverLater(input);
        return false;
    }
    m_input = input;
    m_output = output;
    QStringList arguments {"-protocol_whitelist", "file", "-i", ffmpegprogram::fileArgument(input)};
    arguments << codecArguments << QStringLiteral("-y") << ffmpegprogram::fileArgument(output);
    const QString program = ffmpegprogram::path(m_programFolders);
    qInfo() << what << program << arguments;
    m_running = true;
    m_process->start(program, arguments, QIODevice::ReadWrite);
    return true;
}

void AudioConverter::deliverLater(const QString &path)
{
    QTimer::singleShot(0, this, [this, path] { emit finished(path); });
}

void AudioConverter::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    m_running = false;
    qInfo() << "AudioConverter: ffmpeg exited with code" << exitCode << "exit status"
            << (status == QProcess::NormalExit ? "NormalExit" : "CrashExit");
    if (exitCode != 0 || status != QProcess::NormalExit) {
        qWarning() << "Conversion failed, returning original file" << m_input;
        if (m_output != m_input)
            QFile::remove(m_output);
        emit finished(m_input);
        return;
    }
    if (m_replaceInput) {
        QFile::remove(m_input);
        if (!QFile::rename(m_output, m_input)) {
            qWarning() << "AudioConverter: could not rename" << m_output << "to" << m_input;
            emit finished(m_output);
            return;
        }
        emit finished(m_input);
        return;
    }
    QFile::remove(m_input);
    emit finished(m_output);
}
