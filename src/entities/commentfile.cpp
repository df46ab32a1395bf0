#include "commentfile.h"

#include "jsonvalues.h"

#include <QJsonArray>

namespace {

QSize sizeOf(const QJsonObject &level)
{
    const QJsonObject sizes = level.value(QStringLiteral("sizes")).toObject();
    return QSize(JsonValues::toInt(sizes.value(QStringLiteral("w")), 0),
                 JsonValues::toInt(sizes.value(QStringLiteral("h")), 0));
}

} // namespace

CommentFile::CommentFile(QObject *parent)
    : EntityBase(parent)
{ }

bool CommentFile::isAudio() const
{
    return JsonValues::toBool(m_object.value(QStringLiteral("is_audio")));
}

int CommentFile::duration() const
{
    return JsonValues::toInt(m_object.value(QStringLiteral("duration")), 0);
}

QString CommentFile::fileName() const
{
    return JsonValues::toString(m_object.value(QStringLiteral("file_name")));
}

QString CommentFile::baseName() const
{
    return JsonValues::toString(m_object.value(QStringLiteral("base_name")));
}

QJsonObject CommentFile::info(const QString &level) const
{
    // A missing or non-object level reads as an empty object.
    return m_object.value(QStringLiteral("info")).toObject().value(level).toObject();
}

QString CommentFile::mediumUrl() const
{
    return JsonValues::toString(info(QStringLiteral("medium")).value(QStringLiteral("url")));
}

QSize CommentFile::mediumSize() const
{
    return sizeOf(info(QStringLiteral("medium")));
}

QString CommentFile::fileUrl() const
{
    return JsonValues::toString(info(QStringLiteral("file")).value(QStringLiteral("url")));
}

QSize CommentFile::fileSize() const
{
    return sizeOf(info(QStringLiteral("file")));
}

QVector<int> CommentFile::audioWaveForm() const
{
    const QJsonArray levels = m_object.value(QStringLiteral("audio_wave_form")).toArray();
    QVector<int> result;
    result.reserve(levels.size());
    for (const QJsonValue &level : levels)
        result.append(JsonValues::toInt(level, 0));
    return result;
}

void CommentFile::setThumbnail(const QPixmap &thumbnail)
{
    m_thumbnail = thumbnail;
    emit dataUpdated();
}

void CommentFile::fromJson(const QJsonObject &object)
{
    m_object = object;
    m_id = JsonValues::toInt(object.value(QStringLiteral("id")), -1);
}

void CommentFile::clear()
{
    m_id = -1;
    m_object = QJsonObject();
}

QVariant CommentFile::toVariant() const
{
    return QVariant(m_object);
}

void CommentFile::fromVariant(const QVariant &variant)
{
    m_object = JsonValues::objectFromVariant(variant);
}

EntityBase *newCommentFile(QObject *parent)
{
    return new CommentFile(parent);
}
