#include "mediatools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>

namespace mediatools {

QString ffmpegPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString ffprobePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        qWarning() << "could not run" << program << arguments;
        process.kill();
        process.waitForFinished();
        return QByteArray();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << arguments << "failed:" << process.readAllStandardError();
        return QByteArray();
    }
    QByteArray out = process.readAllStandardOutput();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

QJsonObject probe(const QString &file)
{
    const QByteArray out
        = run(ffprobePath(), {"-v", "error", "-show_format", "-show_streams", "-of", "json", file});
    return QJsonDocument::fromJson(out).object();
}

namespace {

QList<QJsonObject> entries(const QString &file, const QString &stream, const QString &kind)
{
    const QByteArray out
        = run(ffprobePath(),
              {"-v", "error", "-select_streams", stream, "-show_" + kind, "-of", "json", file});
    QList<QJsonObject> list;
    const QJsonArray array = QJsonDocument::fromJson(out).object().value(kind).toArray();
    for (const QJsonValue &value : array)
        list << value.toObject();
    return list;
}

} // namespace

QList<QJsonObject> packets(const QString &file, const QString &stream)
{
    return entries(file, stream, QStringLiteral("packets"));
}

QList<QJsonObject> frames(const QString &file, const QString &stream)
{
    return entries(file, stream, QStringLiteral("frames"));
}

int frameCount(const QString &file, const QString &stream)
{
    const QByteArray out = run(ffprobePath(),
                               {"-v", "error", "-select_streams", stream, "-count_frames",
                                "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file});
    bool ok = false;
    const int count = out.trimmed().toInt(&ok);
    return ok ? count : -1;
}

bool makeClip(const QString &file, const QString &source, const QStringList &extra)
{
    QStringList arguments {"-v", "error", "-y", "-f", "lavfi", "-i", source};
    arguments << extra << file;
    return !run(ffmpegPath(), arguments).isNull();
}

QImage firstFrame(const QString &file, int width, int height)
{
    return videoFrames(file, width, height, 1).value(0);
}

QList<QImage> videoFrames(const QString &file, int width, int height, int maxFrames)
{
    QStringList arguments {"-v", "error", "-i", file};
    if (maxFrames > 0)
        arguments << "-frames:v" << QString::number(maxFrames);
    arguments << "-sws_flags"
              << "fast_bilinear"
              << "-f"
              << "rawvideo"
              << "-pix_fmt"
              << "bgr0"
              << "-";
    const QByteArray out = run(ffmpegPath(), arguments);
    const int frameBytes = width * height * 4;
    QList<QImage> frames;
    if (frameBytes <= 0 || out.isEmpty() || out.size() % frameBytes != 0)
        return frames;
    for (int offset = 0; offset < out.size(); offset += frameBytes) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int row = 0; row < height; ++row)
            memcpy(image.scanLine(row), out.constData() + offset + row * width * 4,
                   size_t(width) * 4);
        frames << image;
    }
    return frames;
}

bool writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QByteArray> topLevelAtoms(const QString &file)
{
    QFile in(file);
    QList<QByteArray> atoms;
    if (!in.open(QIODevice::ReadOnly))
        return atoms;
    const QByteArray data = in.readAll();
    qint64 pos = 0;
    while (pos + 8 <= data.size()) {
        quint64 size = 0;
        for (int i = 0; i < 4; ++i)
            size = size << 8 | quint8(data[int(pos) + i]);
        atoms << data.mid(int(pos) + 4, 4);
        if (size == 1 && pos + 16 <= data.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | quint8(data[int(pos) + i]);
        }
        if (size < 8)
            break;
        pos += qint64(size);
    }
    return atoms;
}

} // namespace mediatools
