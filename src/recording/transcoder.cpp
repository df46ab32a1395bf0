#include "transcoder.h"

#include "ffmpegprogram.h"

#include "core/globals.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

namespace {

// The path with the base name (up to the first dot) followed by `suffix`;
// the folder part stays as it was written.
QString withBaseSuffix(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString base = info.baseName();
    return path.left(path.size() - name.size()) + base + suffix + name.mid(base.size());
}

} // namespace

bool Transcoder::mayWriteOver(const QString &path) const
{
    if (m_dialogs.overwrite)
        return m_dialogs.overwrite(path);
    qInfo() << "Transcoder:: nobody to ask whether to write over" << path;
    return false;
}

void Transcoder::reportFailure(const QString &title, const QString &text) const
{
    if (m_dialogs.failure)
        m_dialogs.failure(title, text);
}

QString Transcoder::timeText(qint64 ms)
{
    return QTime(0, 0).addMSecs(int(ms % 86400000)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString Transcoder::freeTrimPath(const QString &source)
{
    QString path = withBaseSuffix(source, QStringLiteral("_trim"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = withBaseSuffix(source, QStringLiteral("_trim%1").arg(n));
    return path;
}

QStringList Transcoder::arguments(const QString &input, const QString &output, qint64 start,
                                  qint64 end)
{
    // Only files: an input that is a playlist reaches nothing else, and a
    // name beginning with "-" is no option.
    return {QStringLiteral("-y"),
            QStringLiteral("-protocol_whitelist"),
            QStringLiteral("file"),
            QStringLiteral("-i"),
            ffmpegprogram::fileArgument(input),
            QStringLiteral("-ss"),
            timeText(start),
            QStringLiteral("-to"),
            timeText(end),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("ultrafast"),
            QStringLiteral("-vf"),
            QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2"),
            QStringLiteral("-map"),
            QStringLiteral("0:v:0?"),
            QStringLiteral("-c:a"),
            QStringLiteral("copy"),
            QStringLiteral("-map"),
            QStringLiteral("0:a?"),
            QStringLiteral("-sn"),
            QStringLiteral("-map_chapters"),
            QStringLiteral("0"),
            QStringLiteral("-map_metadata"),
            QStringLiteral("0"),
            QStringLiteral("-f"),
            QStringLiteral("mp4"),
            QStringLiteral("-threads"),
            QStringLiteral("0"),
            QStringLiteral("-avoid_negative_ts"),
            QStringLiteral("make_zero"),
            QStringLiteral("-hide_banner"),
            ffmpegprogram::fileArgument(output)};
}

int Transcoder::progressPercent(const QString &text, qint64 step)
{
    static const QRegularExpression report(QStringLiteral("time=(\\d\\d:\\d\\d:\\d\\d.\\d\\d)"));
    if (step <= 0)
        return 0;
    const QRegularExpressionMatch match = report.match(text);
    if (!match.hasMatch())
        return 0;
    const QTime time = QTime::fromString(match.captured(1), Qt::TextDate);
    if (!time.isValid())
        return 0;
    return int(qBound<qint64>(0, time.msecsSinceStartOfDay() / step, 99));
}

Transcoder::Transcoder(const QString &source, const QString &destination, qint64 start, qint64 end,
                       const QPoint &centre, QObject *parent, Dialogs dialogs,
                       const QStringList &programFolders)
    : QObject(parent)
    , m_source(source)
    , m_input(source)
    , m_output(destination.endsWith(QLatin1String(".mp4")) ? destination
                                                           : destination + QStringLiteral(".mp4"))
    , m_centre(centre)
    , m_dialogs(std::move(dialogs))
{
    if (m_output != destination && m_output != source && QFileInfo::exists(m_output)
        && !mayWriteOver(m_output)) {
        qInfo() << "Transcoder:: not writing over" << m_output;
        m_done = true;
        deleteLater();
        return;
    }
    if (source == destination) {
        const QString trim = freeTrimPath(source);
        if (QFile::rename(source, trim)) {
            m_input = trim;
            m_removal = trim;
        } else {
            // The trimmed copy goes beside the untouched source, under a
            // name that nothing has.
            qDebug() << "Transcoder:: Error rename files" << source;
            m_output = trim;
        }
    }

    auto *process = new QProcess(this);
    m_process = process;
    const QStringList args = arguments(m_input, m_output, start, end);
    qDebug() << "" << args;
    m_program = ffmpegprogram::path(programFolders);
    m_step = (end - start) / 100;
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &Transcoder::onFinished, Qt::QueuedConnection);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            QTimer::singleShot(0, this, &Transcoder::onFailedToStart);
    });
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this] { onProgress(QProcess::StandardOutput); });
    connect(process, &QProcess::readyReadStandardError, this,
            [this] { onProgress(QProcess::StandardError); });
    process->start(m_program, args, QIODevice::ReadWrite);
}

Transcoder::~Transcoder()
{
    if (m_succeeded && !m_removal.isEmpty() && !QFile::remove(m_removal))
        qDebug() << "Transcoder:: file no removed" << m_removal;
}

void Transcoder::onProgress(QProcess::ProcessChannel channel)
{
    if (!m_process)
        return;
    m_process->setReadChannel(channel);
    const QByteArray bytes = m_process->readAll();
    const int zero = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    const int percent = progressPercent(text, m_step);
    if (percent == 0)
        return;
    qDebug() << "Transcoder::ffmpeg " << percent << text;
    emit progressChanged(percent);
}

void Transcoder::onFailedToStart()
{
    if (m_done)
        return;
    m_done = true;
    qWarning() << "Transcoder:: could not start" << m_program;
    undo();
    reportFailure(QStringLiteral("FFMPEG not found!"),
                  QStringLiteral("No FFmpeg in %1!").arg(m_program));
    deleteLater();
}

void Transcoder::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_done)
        return;
    m_done = true;
    if (status == QProcess::CrashExit)
        qDebug() << "Transcoder::ffmpeg::CrashExit code: " << exitCode;
    m_succeeded = status == QProcess::NormalExit && exitCode == 0;
    if (m_succeeded) {
        emit Globals::instance().screenGalleryUpdate(false);
    } else {
        qWarning() << "Transcoder:: ffmpeg failed on" << m_input << "exit code" << exitCode;
        undo();
        reportFailure(tr("Video not saved"),
                      tr("The trimmed video could not be written to %1.")
                          .arg(QDir::toNativeSeparators(m_output)));
    }
    if (m_process) {
        emit progressChanged(100);
        m_process->deleteLater();
    }
    deleteLater();
}

void Transcoder::undo()
{
    if (m_output != m_input && QFileInfo::exists(m_output) && !QFile::remove(m_output))
        qWarning() << "Transcoder:: could not remove" << m_output;
    if (!m_removal.isEmpty()) {
        if (!QFile::rename(m_removal, m_source))
            qWarning() << "Transcoder:: could not rename" << m_removal << "back to" << m_source;
        m_removal.clear();
    }
}
