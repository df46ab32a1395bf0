#include "company.h"

#include "jsonvalues.h"

#include <QVariantMap>

namespace {
const QString kId = QStringLiteral("id");
const QString kIdUser = QStringLiteral("idUser");
const QString kUid = QStringLiteral("uid");
const QString kName = QStringLiteral("name");
const QString kTimezone = QStringLiteral("timezone");
const QString kTimezoneOffset = QStringLiteral("timezone_offset");
const QString kScreensInterval = QStringLiteral("screens_interval");
const QString kScreensQuality = QStringLiteral("screens_quality");
const QString kIsMy = QStringLiteral("is_my");
} // namespace

Company::Company(QObject *parent)
    : EntityBase(parent)
{ }

int Company::screensQualityFromJson(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (text == QLatin1String("fullhd"))
            return 1080;
        if (text == QLatin1String("sd"))
            return 480;
        return 720;
    }
    return JsonValues::toInt(value, 720);
}

void Company::fromJson(const QJsonObject &object)
{
    using namespace JsonValues;
    m_id = toInt(object.value(kId), -1);
    m_idUser = toInt(object.value(QStringLiteral("id_user")), -1);
    m_uid = toString(object.value(kUid));
    m_name = toString(object.value(kName));
    m_timezone = toString(object.value(kTimezone));
    m_timezoneOffset = toInt(object.value(kTimezoneOffset), 0);
    m_screensInterval = toInt(object.value(kScreensInterval), 0);
    m_screensQuality = screensQualityFromJson(object.value(kScreensQuality));
    m_isMy = toBool(object.value(kIsMy));
}

void Company::clear()
{
    m_id = -1;
    m_idUser = -1;
    m_uid.clear();
    m_isMy = false;
}

QVariant Company::toVariant() const
{
    QVariantMap map;
    map.insert(kId, m_id);
    map.insert(kIdUser, m_idUser);
    map.insert(kUid, m_uid);
    map.insert(kName, m_name);
    map.insert(kTimezone, m_timezone);
    map.insert(kTimezoneOffset, m_timezoneOffset);
    map.insert(kScreensInterval, m_screensInterval);
    map.insert(kScreensQuality, m_screensQuality);
    map.insert(kIsMy, m_isMy);
    return map;
}

void Company::fromVariant(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    clear();
    const QVariantMap map = variant.toMap();
    m_id = map.value(kId).toInt();
    m_idUser = map.value(kIdUser).toInt();
    m_uid = map.value(kUid).toString();
    m_name = map.value(kName).toString();
    m_timezone = map.value(kTimezone).toString();
    m_timezoneOffset = map.value(kTimezoneOffset).toInt();
    m_screensInterval = map.value(kScreensInterval).toInt();
    m_screensQuality = map.value(kScreensQuality).toInt();
    m_isMy = map.value(kIsMy).toBool();
}

EntityBase *newCompany(QObject *parent)
{
    return new Company(parent);
}
