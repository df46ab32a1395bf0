#include "recording/recordingmarks.h"

#include "recording/libavsupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <memory>

namespace {

const char *const kMarkSuffix = ".mark";

QByteArray libavName(const QString &path)
{
    // "file:" keeps a colon in a folder name from being read as a protocol.
    return "file:" + QFile::encodeName(path);
}

struct InputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct OutputCloser
{
    void operator()(AVFormatContext *context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct DecoderCloser
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Decoder = std::unique_ptr<AVCodecContext, DecoderCloser>;

Input openInput(const QString &path)
{
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, libavName(path).constData(), nullptr, nullptr) < 0)
        return Input();
    Input input(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return Input();
    return input;
}

Decoder openDecoder(const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    Decoder decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return Decoder();
    return decoder;
}

// Whether the decoder gives a picture for the packet (null: drains it).
bool decodes(AVCodecContext *decoder, const AVPacket *packet, AVFrame *picture)
{
    if (avcodec_send_packet(decoder, packet) < 0 && packet)
        return false;
    return avcodec_receive_frame(decoder, picture) == 0;
}

// The output beside the input: every stream copied, the index first.
Output openOutput(const AVFormatContext *input, const QString &path)
{
    AVFormatContext *context = nullptr;
    // The name also serves the second pass that moves the index first.
    const QByteArray name = libavName(path);
    if (avformat_alloc_output_context2(&context, nullptr, "mp4", name.constData()) < 0 || !context)
        return Output();
    Output output(context);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream *stream = avformat_new_stream(context, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar) < 0)
            return Output();
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[i]->time_base;
    }
    av_dict_copy(&context->metadata, input->metadata, 0);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "movflags", "faststart", 0);
    const bool opened = avio_open(&context->pb, name.constData(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(context, &options) >= 0;
    av_dict_free(&options);
    return opened ? std::move(output) : Output();
}

// Copies the packets that were whole on the disk.
RecordingMarks::Finish copyPackets(AVFormatContext *input, AVFormatContext *output)
{
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return RecordingMarks::Finish::NothingPlays;
    Decoder decoder = openDecoder(input->streams[video]);
    AVFrame *picture = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    bool plays = false;
    bool written = decoder && picture && packet;
    while (written && av_read_frame(input, packet) >= 0) {
        // The last fragment may have been cut short by the end.
        if (!(packet->flags & AV_PKT_FLAG_CORRUPT)) {
            if (packet->stream_index == video && !plays)
                plays = decodes(decoder.get(), packet, picture);
            const AVStream *from = input->streams[packet->stream_index];
            av_packet_rescale_ts(packet, from->time_base,
                                 output->streams[packet->stream_index]->time_base);
            packet->pos = -1;
            written = av_interleaved_write_frame(output, packet) >= 0;
        }
        av_packet_unref(packet);
    }
    if (written && !plays)
        plays = decodes(decoder.get(), nullptr, picture);
    av_packet_free(&packet);
    av_frame_free(&picture);
    if (!plays && decoder)
        return RecordingMarks::Finish::NothingPlays;
    return written && av_write_trailer(output) >= 0 ? RecordingMarks::Finish::Done
                                                    : RecordingMarks::Finish::Failed;
}

} // namespace

RecordingMarks::RecordingMarks(const QString &folder)
    : m_folder(folder)
{ }

QString RecordingMarks::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/recordings in progress");
}

QString RecordingMarks::mark(const QString &recording) const
{
    const QString absolute = QFileInfo(recording).absoluteFilePath();
    const QByteArray name
        = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString path = m_folder + QLatin1Char('/') + QString::fromLatin1(name) + kMarkSuffix;
    QSaveFile file(path);
    if (!QDir().mkpath(m_folder) || !file.open(QIODevice::WriteOnly)
        || file.write(absolute.toUtf8()) < 0 || !file.commit()) {
        qWarning() << "RecordingMarks: cannot mark" << recording << "in" << m_folder << ":"
                   << file.errorString()
                   << "; if the program ends while it records, nothing will tidy it";
        return QString();
    }
    return path;
}

void RecordingMarks::unmark(const QString &markPath)
{
    if (!markPath.isEmpty() && !QFile::remove(markPath) && QFile::exists(markPath))
        qWarning() << "RecordingMarks: cannot remove the mark" << markPath;
}

RecordingMarks::Outcome RecordingMarks::recoverLeftovers() const
{
    Outcome outcome;
    const QStringList marks
        = QDir(m_folder).entryList({QStringLiteral("*") + kMarkSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : marks) {
        const QString markPath = m_folder + QLatin1Char('/') + name;
        QFile mark(markPath);
        const QString recording
            = mark.open(QIODevice::ReadOnly) ? QString::fromUtf8(mark.readAll()) : QString();
        mark.close();
        QFile file(recording);
        if (recording.isEmpty() || !file.exists()) {
            unmark(markPath);
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "RecordingMarks: cannot read the recording" << recording
                       << "left by a run that ended while it recorded:" << file.errorString()
                       << "; kept as it is";
            unmark(markPath);
            continue;
        }
        file.close();
        const Finish result = finish(recording);
        if (result == Finish::Done) {
            qInfo() << "RecordingMarks: finished the recording" << recording
                    << "left by a run that ended while it recorded";
            outcome.kept << recording;
        } else if (result == Finish::Failed) {
            qWarning() << "RecordingMarks: cannot finish the recording" << recording
                       << "left by a run that ended while it recorded; kept as it is";
            outcome.kept << recording;
        } else if (QFile::remove(recording)) {
            qInfo() << "RecordingMarks: removed the recording" << recording
                    << "left by a run that ended before it held anything that plays";
            outcome.removed << recording;
        } else {
            qWarning() << "RecordingMarks: cannot remove the recording" << recording
                       << "that does not play:" << file.errorString();
        }
        unmark(markPath);
    }
    return outcome;
}

RecordingMarks::Finish RecordingMarks::finish(const QString &recording)
{
    installLibavLogCallback();
    const QFileInfo info(recording);
    Input input = openInput(recording);
    if (!input)
        return Finish::NothingPlays;
    // A name the gallery does not list, taken exclusively beside the file.
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.finishing-XXXXXX"));
    if (!temporary.open()) {
        qWarning() << "RecordingMarks: cannot write beside" << recording << ":"
                   << temporary.errorString();
        return Finish::Failed;
    }
    temporary.close();
    Finish result = Finish::Failed;
    {
        Output output = openOutput(input.get(), temporary.fileName());
        if (output)
            result = copyPackets(input.get(), output.get());
    }
    if (result != Finish::Done)
        return result;
    const QDateTime modified = info.lastModified();
    QFile::setPermissions(temporary.fileName(), QFile::permissions(recording));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(recording).constData())
        != 0) {
        qWarning() << "RecordingMarks: cannot put the finished recording in place of" << recording;
        return Finish::Failed;
    }
    temporary.setAutoRemove(false);
    QFile finished(recording);
    if (finished.open(QIODevice::ReadWrite))
        finished.setFileTime(modified, QFileDevice::FileModificationTime);
    return Finish::Done;
}
