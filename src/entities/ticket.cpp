#include "ticket.h"

#include "core/texthelpers.h"
#include "entities/jsonvalues.h"

#include <QJsonArray>
#include <QVariantMap>

namespace {
const QString kId = QStringLiteral("id");
const QString kUrl = QStringLiteral("url");
const QString kIdProject = QStringLiteral("idProject");
const QString kName = QStringLiteral("name");
const QString kIdAssignedUser = QStringLiteral("idAssignedUser");
const QString kIdCategory = QStringLiteral("idCategory");
const QString kPriorityWeight = QStringLiteral("priorityWeight");
const QString kIsBug = QStringLiteral("isBug");
const QString kStatus = QStringLiteral("status");
const QString kIsStarred = QStringLiteral("isStarred");
const QString kNumber = QStringLiteral("number");
const QString kThumbUrl = QStringLiteral("thumbUrl");
} // namespace

Ticket::Ticket(QObject *parent)
    : EntityBase(parent)
{ }

void Ticket::fromJson(const QJsonObject &object)
{
    using namespace JsonValues;
    setId(toInt(object.value(QStringLiteral("id")), -1));
    m_idProject = toInt(object.value(QStringLiteral("id_project")), -1);
    m_name = capitalizeFirst(toString(object.value(QStringLiteral("name"))));
    m_idAssignedUser = toInt(object.value(QStringLiteral("id_assigned_user")), -1);
    m_idCategory = toInt(object.value(QStringLiteral("id_category")), -1);
    m_priorityWeight = toInt(object.value(QStringLiteral("priority_weight")), 0);
    m_isBug = toBool(object.value(QStringLiteral("is_bug")));
    m_isBlockDueOn = toBool(object.value(QStringLiteral("is_block_due_on")));
    m_dtaDueOn = toString(object.value(QStringLiteral("dta_due_on")));
    m_status = toString(object.value(QStringLiteral("status")));
    m_thumbUrl = toString(object.value(QStringLiteral("thumb")).toObject().value(kUrl));
    m_isStarred = toBool(object.value(QStringLiteral("is_starred")));
    m_number = toInt(object.value(QStringLiteral("number")), 0);

    m_watchersExclude.clear();
    for (const QJsonValue &watcher : object.value(QStringLiteral("watchersExclude")).toArray()) {
        const int idUser = toInt(watcher.toObject().value(QStringLiteral("id_user")), -1);
        if (idUser != -1)
            m_watchersExclude.append(idUser);
    }
    setPixmap(m_thumbUrl, &m_thumbPixmap);
}

void Ticket::clear()
{
    setId(-1);
    m_idProject = -1;
    m_number = 0;
    m_name.clear();
    m_status.clear();
    m_idAssignedUser = -1;
    m_idCategory = -1;
    m_priorityWeight = 0;
    m_isBug = false;
    m_isStarred = false;
    m_watchersExclude.clear();
    m_thumbUrl.clear();
}

QVariant Ticket::toVariant() const
{
    QVariantMap map;
    map.insert(kId, id());
    map.insert(kIdProject, m_idProject);
    map.insert(kName, m_name);
    map.insert(kIdAssignedUser, m_idAssignedUser);
    map.insert(kIdCategory, m_idCategory);
    map.insert(kPriorityWeight, m_priorityWeight);
    map.insert(kIsBug, m_isBug);
    map.insert(kStatus, m_status);
    map.insert(kThumbUrl, m_thumbUrl);
    map.insert(kIsStarred, m_isStarred);
    map.insert(kNumber, m_number);
    return map;
}

void Ticket::fromVariant(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    clear();
    const QVariantMap map = variant.toMap();
    setId(map.value(kId).toInt());
    m_idProject = map.value(kIdProject).toInt();
    m_name = capitalizeFirst(map.value(kName).toString());
    m_idAssignedUser = map.value(kIdAssignedUser).toInt();
    m_idCategory = map.value(kIdCategory).toInt();
    m_priorityWeight = map.value(kPriorityWeight).toInt();
    m_isBug = map.value(kIsBug).toBool();
    m_status = map.value(kStatus).toString();
    m_thumbUrl = map.value(kThumbUrl).toString();
    m_isStarred = map.value(kIsStarred).toBool();
    m_number = map.value(kNumber).toInt();
}

EntityBase *newTicket(QObject *parent)
{
    return new Ticket(parent);
}
