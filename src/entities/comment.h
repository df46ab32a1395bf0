#pragma once

#include "entitybase.h"
#include "entitycollection.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

// One comment of a task. The service's object is kept whole and every getter
// reads it when called; a missing member, or one of another JSON type, gives
// the getter's default. Beside it live what is not a plain JSON value: the
// author's picture, the attachments as entities and the uids of the starred
// sections. Changes of the attachments (a thumbnail set, a reload) are
// announced as the comment's own dataUpdated.
class Comment : public EntityBase
{
    Q_OBJECT

public:
    enum Type { OtherType = 0, Simple = 1, System = 2 };

    explicit Comment(QObject *parent = nullptr);
    ~Comment() override;

    int idIssue() const;
    // The comment's HTML.
    QString text() const;
    // Simple for "simple", System for "system", OtherType for anything else.
    int type() const;
    int depth() const;
    QString authorName() const;
    QString authorAvatarUrl() const;
    bool isRead() const;
    // Invalid when "dta_create" is not of the service's date-time form.
    QDateTime dtaCreate() const;
    int idUser() const;
    // False for a deleted comment.
    bool isActive() const;
    bool isEdited() const;
    int seenByCount() const;

    // Writes "is_read" into the object; emits nothing.
    void setIsRead(bool read);

    // Case-sensitive.
    bool hasSection(const QString &uid) const;
    // Removes the uid when it is there, else appends it; emits nothing.
    void toggleSection(const QString &uid);

    QPixmap authorAvatar() const { return m_authorAvatar; }
    // Emits nothing.
    void setAuthorAvatar(const QPixmap &avatar) { m_authorAvatar = avatar; }

    EntityCollection *commentFiles() { return &m_commentFiles; }

public slots:
    // Takes the object, its sections and attachments (all replacing what
    // the comment held) and loads the author's picture.
    void fromJson(const QJsonObject &object) override;
    // Id and object; the attachments are reset. Sections and picture stay.
    void clear() override;
    // The service's own object. Restoring takes the object only: id,
    // sections, picture and attachments are not rebuilt from it.
    QVariant toVariant() const override;
    void fromVariant(const QVariant &variant) override;

private:
    QJsonObject m_object;
    QPixmap m_authorAvatar;
    EntityCollection m_commentFiles;
    QStringList m_sections;
};

// The factory of comment collections.
EntityBase *newComment(QObject *parent);
