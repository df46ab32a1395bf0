#include "mp4atomlog.h"

#include <QDebug>
#include <QFile>
#include <QSet>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

bool isContainer(const QByteArray &type)
{
    static const QSet<QByteArray> containers {"moov", "moof", "mfra", "skip", "meta", "trak",
                                              "mvex", "traf", "udta", "dinf", "ipro", "edts",
                                              "mdia", "sinf", "minf", "stbl"};
    return containers.contains(type);
}

quint64 bigEndian(const QByteArray &bytes)
{
    quint64 value = 0;
    for (const char byte : bytes)
        value = value << 8 | quint8(byte);
    return value;
}

void walkAtoms(QFile &file)
{
    const qint64 fileSize = file.size();
    qint64 pos = 0;
    while (fileSize - pos >= 8 && file.seek(pos)) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return;
        quint64 size = bigEndian(header.left(4));
        if (size == 0)
            return;
        const QByteArray type = header.mid(4);
        qint64 headerSize = 8;
        if (size == 1 && fileSize - pos >= 16) {
            // A 64-bit size follows the type.
            size = bigEndian(file.read(8));
            headerSize = 16;
        }
        qInfo().noquote()
            << QStringLiteral("MP4: found %1 atom, %2B").arg(QString::fromLatin1(type)).arg(size);
        if (isContainer(type) || size < quint64(headerSize)) {
            pos += headerSize;
            // An ISO "meta" is a full box: version and flags come before the
            // boxes inside (a QuickTime one starts with its "hdlr" at once).
            if (type == "meta" && file.seek(pos) && file.read(8).mid(4) != "hdlr")
                pos += 4;
        } else if (size <= quint64(fileSize - pos))
            pos += qint64(size);
        else
            return; // runs past the end: nothing more to walk
    }
}

void logContainerMetadata(const QString &path)
{
    AVFormatContext *context = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&context, name.constData(), nullptr, nullptr) < 0)
        return;
    const AVDictionaryEntry *entry = nullptr;
    while ((entry = av_dict_get(context->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        qInfo().noquote() << QStringLiteral("%1=%2").arg(QString::fromUtf8(entry->key),
                                                         QString::fromUtf8(entry->value));
    avformat_close_input(&context);
}

} // namespace

void logMp4Atoms(QFile &file)
{
    walkAtoms(file);
    file.close();
    logContainerMetadata(file.fileName());
}
