#pragma once

#include "entitybase.h"

#include <QJsonObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>

// One attachment of a comment: a file, picture or voice message. The
// service's object is kept whole and every getter reads it when called; a
// missing member, or one of another JSON type, gives the getter's default.
class CommentFile : public EntityBase
{
    Q_OBJECT

public:
    explicit CommentFile(QObject *parent = nullptr);

    bool isAudio() const;
    // The recording's length as the service gives it; 0 when absent.
    int duration() const;
    QString fileName() const;
    QString baseName() const;
    QString mediumUrl() const;
    QSize mediumSize() const;
    QString fileUrl() const;
    QSize fileSize() const;
    // One level per element; an element that is not a number gives 0.
    QVector<int> audioWaveForm() const;

    QPixmap thumbnail() const { return m_thumbnail; }
    // Emits dataUpdated.
    void setThumbnail(const QPixmap &thumbnail);

public slots:
    void fromJson(const QJsonObject &object) override;
    // The thumbnail stays.
    void clear() override;
    // The service's own object; the id is not restored from it.
    QVariant toVariant() const override;
    void fromVariant(const QVariant &variant) override;

private:
    QJsonObject info(const QString &level) const;

    QJsonObject m_object;
    QPixmap m_thumbnail;
};

// The factory of a comment's attachment collection.
EntityBase *newCommentFile(QObject *parent);
