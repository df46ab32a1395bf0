#include "comment.h"

#include "commentfile.h"
#include "jsonvalues.h"

#include <QJsonArray>

Comment::Comment(QObject *parent)
    : EntityBase(parent)
    , m_commentFiles(newCommentFile)
{
    connect(&m_commentFiles, &EntityCollection::allUpdated, this, &EntityBase::dataUpdated);
    connect(&m_commentFiles, &EntityCollection::entityUpdated, this, &EntityBase::dataUpdated);
    connect(&m_commentFiles, &EntityCollection::appendNewDataBegin, this, &EntityBase::dataUpdated);
    connect(&m_commentFiles, &EntityCollection::appendNewDataEnd, this, &EntityBase::dataUpdated);
}

Comment::~Comment() = default;

int Comment::idIssue() const
{
    return JsonValues::toInt(m_object.value(QStringLiteral("id_issue")), -1);
}

QString Comment::text() const
{
    return JsonValues::toString(m_object.value(QStringLiteral("text")));
}

int Comment::type() const
{
    const QString type = JsonValues::toString(m_object.value(QStringLiteral("type")));
    if (type == QLatin1String("simple"))
        return Simple;
    if (type == QLatin1String("system"))
        return System;
    return OtherType;
}

int Comment::depth() const
{
    return JsonValues::toInt(m_object.value(QStringLiteral("depth")), 1);
}

QString Comment::authorName() const
{
    return JsonValues::toString(m_object.value(QStringLiteral("author_name")));
}

QString Comment::authorAvatarUrl() const
{
    return JsonValues::toString(m_object.value(QStringLiteral("author_avatar")));
}

bool Comment::isRead() const
{
    return JsonValues::toBool(m_object.value(QStringLiteral("is_read")));
}

QDateTime Comment::dtaCreate() const
{
    return JsonValues::toUtcDateTime(m_object.value(QStringLiteral("dta_create")));
}

int Comment::idUser() const
{
    return JsonValues::toInt(m_object.value(QStringLiteral("id_user")), -1);
}

bool Comment::isActive() const
{
    return JsonValues::toBool(m_object.value(QStringLiteral("is_active")));
}

bool Comment::isEdited() const
{
    return JsonValues::toBool(m_object.value(QStringLiteral("is_edited")));
}

int Comment::seenByCount() const
{
    return m_object.value(QStringLiteral("seen_by")).toArray().size();
}

void Comment::setIsRead(bool read)
{
    m_object.insert(QStringLiteral("is_read"), read);
}

bool Comment::hasSection(const QString &uid) const
{
    return m_sections.contains(uid);
}

void Comment::toggleSection(const QString &uid)
{
    const int at = m_sections.indexOf(uid);
    if (at >= 0)
        m_sections.removeAt(at);
    else
        m_sections.append(uid);
}

void Comment::fromJson(const QJsonObject &object)
{
    m_id = JsonValues::toInt(object.value(QStringLiteral("id")), -1);
    m_object = object;
    // A comment fetched again is refilled in place: its sections are those
    // of the new object, not added to the old ones.
    m_sections.clear();
    const QJsonArray sections = object.value(QStringLiteral("sections")).toArray();
    for (const QJsonValue &section : sections)
        m_sections.append(section.toVariant().toString());
    setPixmap(authorAvatarUrl(), &m_authorAvatar);
    m_commentFiles.setFromJsonArray(object.value(QStringLiteral("comment_files")).toArray());
}

void Comment::clear()
{
    m_id = -1;
    m_object = QJsonObject();
    m_commentFiles.reset();
}

QVariant Comment::toVariant() const
{
    return QVariant(m_object);
}

void Comment::fromVariant(const QVariant &variant)
{
    m_object = JsonValues::objectFromVariant(variant);
}

EntityBase *newComment(QObject *parent)
{
    return new Comment(parent);
}
