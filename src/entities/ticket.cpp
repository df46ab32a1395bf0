#include "ticket.h"

#include "core/texthelpers.h"
#include "entities/imagedownloader.h"
#include "jsonvalues.h"

#include <QJsonArray>
#include <QVariantMap>

namespace {

// Keys of the cached map.
const QString kId = QStringLiteral("id");
const QString kIdCompany = QStringLiteral("idCompany");
const QString kIdProject = QStringLiteral("idProject");
const QString kName = QStringLiteral("name");
const QString kTag1 = QStringLiteral("tag1");
const QString kIdUser = QStringLiteral("idUser");
const QString kAuthorName = QStringLiteral("authorName");
const QString kIdAssignedUser = QStringLiteral("idAssignedUser");
const QString kAssigneeName = QStringLiteral("assigneeName");
const QString kIdCategory = QStringLiteral("idCategory");
const QString kCategoryName = QStringLiteral("categoryName");
const QString kPriorityWeight = QStringLiteral("priorityWeight");
const QString kPriorityName = QStringLiteral("priorityName");
const QString kIsBug = QStringLiteral("isBug");
const QString kDtaCreate = QStringLiteral("dtaCreate");
const QString kDtaLastEvent = QStringLiteral("dtaLastEvent");
const QString kStatus = QStringLiteral("status");
const QString kIsOpen = QStringLiteral("isOpen");
const QString kIsRecentlyResolved = QStringLiteral("isRecentlyResolved");
const QString kDescription = QStringLiteral("description");
const QString kThumbUrl = QStringLiteral("thumbUrl");
const QString kThumbSize = QStringLiteral("thumbSize");
const QString kThumbMediumUrl = QStringLiteral("thumbMediumUrl");
const QString kThumbMediumSize = QStringLiteral("thumbMediumSize");
const QString kIsStarred = QStringLiteral("isStarred");
const QString kUnreadEvents = QStringLiteral("unreadEvents");
const QString kSpentTime = QStringLiteral("spentTime");
const QString kSpentTimeBugs = QStringLiteral("spentTimeBugs");
const QString kEstimatedTime = QStringLiteral("estimatedTime");
const QString kPercentDone = QStringLiteral("percentDone");
const QString kIsRead = QStringLiteral("isRead");
const QString kNumber = QStringLiteral("number");
const QString kDevice = QStringLiteral("device");
// Spelled as the cache has always stored it.
const QString kThumbPixmap = QStringLiteral("thumbPixamp");

// A thumbnail object of the service: {"url": ..., "sizes": {"w": .., "h": ..}}.
void readThumb(const QJsonValue &value, QString *url, QSize *size)
{
    using namespace JsonValues;
    const QJsonObject thumb = value.toObject();
    *url = toString(thumb.value(QStringLiteral("url")));
    const QJsonObject sizes = thumb.value(QStringLiteral("sizes")).toObject();
    *size = QSize(toInt(sizes.value(QStringLiteral("w")), 0),
                  toInt(sizes.value(QStringLiteral("h")), 0));
}

} // namespace

Ticket::Ticket(QObject *parent)
    : EntityBase(parent)
{ }

void Ticket::setSpentTime(int seconds)
{
    m_spentTime = seconds;
    emit dataUpdated();
}

void Ticket::setSpentTimeBugs(int seconds)
{
    m_spentTimeBugs = seconds;
    emit dataUpdated();
}

void Ticket::setUnreadEvents(int count)
{
    m_unreadEvents = count;
    emit dataUpdated();
}

void Ticket::decrementUnreadEvents()
{
    if (m_unreadEvents <= 0)
        return;
    --m_unreadEvents;
    emit dataUpdated();
}

void Ticket::fromJson(const QJsonObject &object)
{
    readNumbers(object);
    readTexts(object);
    readFlags(object);
    m_dtaCreate = JsonValues::toUtcDateTime(object.value(QStringLiteral("dta_create")));
    m_dtaLastEvent = JsonValues::toUtcDateTime(object.value(QStringLiteral("dta_last_event")));
    readThumbs(object);
    readWatchersExclude(object.value(QStringLiteral("watchersExclude")));
    // A refill in place is announced at once, also when the thumbnail comes
    // from the cache or is still on its way (its arrival is announced too).
    if (!setPixmap(m_thumbUrl, &m_thumbPixmap))
        emit dataUpdated();
}

void Ticket::readNumbers(const QJsonObject &object)
{
    using JsonValues::toInt;
    setId(toInt(object.value(QStringLiteral("id")), -1));
    m_idCompany = toInt(object.value(QStringLiteral("id_company")), -1);
    m_idProject = toInt(object.value(QStringLiteral("id_project")), -1);
    m_idUser = toInt(object.value(QStringLiteral("id_user")), -1);
    m_idAssignedUser = toInt(object.value(QStringLiteral("id_assigned_user")), -1);
    m_idCategory = toInt(object.value(QStringLiteral("id_category")), -1);
    m_priorityWeight = toInt(object.value(QStringLiteral("priority_weight")), 0);
    m_priorityName = toInt(object.value(QStringLiteral("priority_name")), 0);
    m_unreadEvents = toInt(object.value(QStringLiteral("unread_events")), 0);
    m_spentTime = toInt(object.value(QStringLiteral("spent_time")), 0);
    m_spentTimeBugs = toInt(object.value(QStringLiteral("spent_time_bugs")), 0);
    m_estimatedTime = toInt(object.value(QStringLiteral("estimated_time")), 0);
    m_percentDone = object.value(QStringLiteral("percent_done")).toDouble(0);
    m_number = toInt(object.value(QStringLiteral("number")), 0);
}

void Ticket::readTexts(const QJsonObject &object)
{
    using JsonValues::toString;
    m_name = capitalizeFirst(toString(object.value(QStringLiteral("name"))));
    m_tag1 = capitalizeFirst(toString(object.value(QStringLiteral("tag1"))));
    m_authorName = toString(object.value(QStringLiteral("author_name")));
    m_assigneeName = toString(object.value(QStringLiteral("assignee_name")));
    m_categoryName = toString(object.value(QStringLiteral("category_name")));
    m_dtaDueOn = toString(object.value(QStringLiteral("dta_due_on")));
    m_status = toString(object.value(QStringLiteral("status")));
    m_description = toString(object.value(QStringLiteral("description")));
    m_device = toString(object.value(QStringLiteral("device")));
}

void Ticket::readFlags(const QJsonObject &object)
{
    using JsonValues::toBool;
    m_isBug = toBool(object.value(QStringLiteral("is_bug")));
    m_isBlockDueOn = toBool(object.value(QStringLiteral("is_block_due_on")));
    m_isOpen = toBool(object.value(QStringLiteral("is_open")));
    m_isRecentlyResolved = toBool(object.value(QStringLiteral("is_recently_resolved")));
    m_isStarred = toBool(object.value(QStringLiteral("is_starred")));
    m_isRead = toBool(object.value(QStringLiteral("is_read")));
}

void Ticket::readThumbs(const QJsonObject &object)
{
    readThumb(object.value(QStringLiteral("thumb")), &m_thumbUrl, &m_thumbSize);
    readThumb(object.value(QStringLiteral("thumb_medium")), &m_thumbMediumUrl, &m_thumbMediumSize);
}

void Ticket::readWatchersExclude(const QJsonValue &value)
{
    m_watchersExclude.clear();
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        const int user = JsonValues::toInt(element.toObject().value(QStringLiteral("id_user")), -1);
        if (user != -1)
            m_watchersExclude.append(user);
    }
}

void Ticket::clear()
{
    setId(-1);
    m_idCompany = m_idProject = m_idUser = m_idAssignedUser = m_idCategory = -1;
    m_priorityWeight = m_priorityName = 0;
    m_spentTime = m_spentTimeBugs = m_estimatedTime = m_number = m_unreadEvents = 0;
    m_percentDone = 0;
    m_dtaCreate = m_dtaLastEvent = QDateTime();
    for (QString *text : {&m_name, &m_tag1, &m_authorName, &m_assigneeName, &m_categoryName,
                          &m_status, &m_description, &m_thumbUrl, &m_thumbMediumUrl, &m_device})
        text->clear();
    m_thumbSize = m_thumbMediumSize = QSize();
    m_isBug = m_isOpen = m_isRecentlyResolved = m_isStarred = m_isRead = false;
    m_watchersExclude.clear();
}

QVariant Ticket::toVariant() const
{
    QVariantMap map;
    map.insert(kId, id());
    map.insert(kIdCompany, m_idCompany);
    map.insert(kIdProject, m_idProject);
    map.insert(kName, m_name);
    map.insert(kTag1, m_tag1);
    map.insert(kIdUser, m_idUser);
    map.insert(kAuthorName, m_authorName);
    map.insert(kIdAssignedUser, m_idAssignedUser);
    map.insert(kAssigneeName, m_assigneeName);
    map.insert(kIdCategory, m_idCategory);
    map.insert(kCategoryName, m_categoryName);
    map.insert(kPriorityWeight, m_priorityWeight);
    map.insert(kPriorityName, m_priorityName);
    map.insert(kIsBug, m_isBug);
    map.insert(kDtaCreate, m_dtaCreate);
    map.insert(kDtaLastEvent, m_dtaLastEvent);
    map.insert(kStatus, m_status);
    map.insert(kIsOpen, m_isOpen);
    map.insert(kIsRecentlyResolved, m_isRecentlyResolved);
    map.insert(kDescription, m_description);
    map.insert(kThumbUrl, m_thumbUrl);
    map.insert(kThumbSize, m_thumbSize);
    map.insert(kThumbMediumUrl, m_thumbMediumUrl);
    map.insert(kThumbMediumSize, m_thumbMediumSize);
    map.insert(kIsStarred, m_isStarred);
    map.insert(kUnreadEvents, m_unreadEvents);
    map.insert(kSpentTime, m_spentTime);
    map.insert(kSpentTimeBugs, m_spentTimeBugs);
    map.insert(kEstimatedTime, m_estimatedTime);
    map.insert(kPercentDone, m_percentDone);
    map.insert(kIsRead, m_isRead);
    map.insert(kNumber, m_number);
    map.insert(kDevice, m_device);
    map.insert(kThumbPixmap, m_thumbPixmap);
    return map;
}

void Ticket::fromVariant(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    clear();
    const QVariantMap map = variant.toMap();
    setId(map.value(kId).toInt());
    m_idCompany = map.value(kIdCompany).toInt();
    m_idProject = map.value(kIdProject).toInt();
    m_name = capitalizeFirst(map.value(kName).toString());
    m_tag1 = capitalizeFirst(map.value(kTag1).toString());
    m_idUser = map.value(kIdUser).toInt();
    m_authorName = map.value(kAuthorName).toString();
    m_idAssignedUser = map.value(kIdAssignedUser).toInt();
    m_assigneeName = map.value(kAssigneeName).toString();
    m_idCategory = map.value(kIdCategory).toInt();
    m_categoryName = map.value(kCategoryName).toString();
    m_priorityWeight = map.value(kPriorityWeight).toInt();
    m_priorityName = map.value(kPriorityName).toInt();
    m_isBug = map.value(kIsBug).toBool();
    m_dtaCreate = map.value(kDtaCreate).toDateTime();
    m_dtaLastEvent = map.value(kDtaLastEvent).toDateTime();
    m_status = map.value(kStatus).toString();
    m_isOpen = map.value(kIsOpen).toBool();
    m_isRecentlyResolved = map.value(kIsRecentlyResolved).toBool();
    m_description = map.value(kDescription).toString();
    m_thumbUrl = map.value(kThumbUrl).toString();
    m_thumbSize = map.value(kThumbSize).toSize();
    m_thumbMediumUrl = map.value(kThumbMediumUrl).toString();
    m_thumbMediumSize = map.value(kThumbMediumSize).toSize();
    m_isStarred = map.value(kIsStarred).toBool();
    m_unreadEvents = map.value(kUnreadEvents).toInt();
    m_spentTime = map.value(kSpentTime).toInt();
    m_spentTimeBugs = map.value(kSpentTimeBugs).toInt();
    m_estimatedTime = map.value(kEstimatedTime).toInt();
    m_percentDone = map.value(kPercentDone).toDouble();
    m_isRead = map.value(kIsRead).toBool();
    m_number = map.value(kNumber).toInt();
    m_device = map.value(kDevice).toString();
    m_thumbPixmap = map.value(kThumbPixmap).value<QPixmap>();
    if (!m_thumbUrl.isEmpty() && !m_thumbPixmap.isNull())
        ImageDownloader::insertPixmap(m_thumbUrl, m_thumbPixmap);
}

EntityBase *newTicket(QObject *parent)
{
    return new Ticket(parent);
}
