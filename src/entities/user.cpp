#include "user.h"

#include "api/baseapi.h"
#include "api/enqueueapirequest.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/texthelpers.h"
#include "entities/imagedownloader.h"
#include "entities/jsonvalues.h"
#include "entities/usercalls.h"
#include "widgets/pixmaputils.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>

namespace {

const QColor kTimerColor(0x58, 0x9A, 0xE8);
const QColor kOnlineColor(0x23, 0x8E, 0x24);
const QColor kPlaceholderColor(0xB2, 0x22, 0x22);

// Cached-form keys; stored data, spelled as written ("avatarPixamp").
const QString kId = QStringLiteral("id");
const QString kIdCompany = QStringLiteral("idCompany");
const QString kIdIssueWorking = QStringLiteral("idIssueWorking");
const QString kTimeZone = QStringLiteral("timeZone");
const QString kIssueWorking = QStringLiteral("issueWorking");
const QString kIsOnline = QStringLiteral("isOnline");
const QString kIsTimerWorking = QStringLiteral("isTimerWorking");
const QString kRole = QStringLiteral("role");
const QString kName = QStringLiteral("name");
const QString kAvatarUrl = QStringLiteral("avatarUrl");
const QString kEmail = QStringLiteral("email");
const QString kEmailSignature = QStringLiteral("emailSignature");
const QString kSettingsMd5 = QStringLiteral("settingsMd5");
const QString kDtaActivity = QStringLiteral("dtaActivity");
const QString kDtaTimerActivity = QStringLiteral("dtaTimerActivity");
const QString kUserSettings = QStringLiteral("userSettings");
const QString kAuthItems = QStringLiteral("authItems");
const QString kAvatar = QStringLiteral("avatarPixamp");

QDateTime serviceDateTime(const QJsonValue &value)
{
    QDateTime dateTime = QDateTime::fromString(value.toString(), Service::DateTimeFormat);
    if (dateTime.isValid())
        dateTime.setTimeSpec(Qt::UTC);
    return dateTime;
}

// The service marks online and timer states with the number 1.
bool isOne(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == 1.0;
}

} // namespace

User::User(QObject *parent)
    : QObject(parent)
{
    clear();
}

void User::resetCompanyData()
{
    m_idCompany = -1;
    m_role.clear();
    m_dtaTimerActivity = QDateTime();
    m_isTimerWorking = false;
    m_idIssueWorking = -1;
    m_issueWorking = 0;
    m_email.clear();
    m_emailSignature.clear();
    m_settingsMd5.clear();
}

void User::clear()
{
    resetCompanyData();
    m_id = -1;
    m_name.clear();
    m_avatarUrl.clear();
    m_isOnline = false;
    m_dtaActivity = QDateTime();
    m_timeZone = 0;
    m_avatar = QPixmap();
}

void User::setDtaActivity(const QString &text)
{
    m_dtaActivity = serviceDateTime(text);
}

void User::fromJson(const QJsonObject &object)
{
    using namespace JsonValues;
    m_id = toInt(object.value(QStringLiteral("id")), -1);
    m_idCompany = toInt(object.value(QStringLiteral("id_company")), -1);
    m_idIssueWorking = toInt(object.value(QStringLiteral("id_issue_working")), -1);
    m_timeZone = toInt(object.value(QStringLiteral("timezone_offset")), 0);
    m_issueWorking = toInt(object.value(QStringLiteral("issue_working")), 0);
    m_isOnline = isOne(object.value(QStringLiteral("is_online")));
    m_isTimerWorking = isOne(object.value(QStringLiteral("is_timer_online")));
    m_role = toString(object.value(QStringLiteral("role")));
    m_name = toString(object.value(QStringLiteral("name")));
    m_avatarUrl = toString(object.value(QStringLiteral("avatar_url")));
    m_email = toString(object.value(QStringLiteral("email")));
    m_emailSignature = toString(object.value(QStringLiteral("email_signature")));
    m_settingsMd5 = toString(object.value(QStringLiteral("settings_md5")));
    m_dtaActivity = serviceDateTime(object.value(QStringLiteral("dta_activity")));
    m_dtaTimerActivity = serviceDateTime(object.value(QStringLiteral("dta_timer_activity")));
    setPixmap(m_avatarUrl, &m_avatar);
    m_loaded = true;
}

QVariant User::toVariant() const
{
    QVariantMap map;
    map.insert(kId, m_id);
    map.insert(kIdCompany, m_idCompany);
    map.insert(kIdIssueWorking, m_idIssueWorking);
    map.insert(kTimeZone, m_timeZone);
    map.insert(kIssueWorking, m_issueWorking);
    map.insert(kIsOnline, m_isOnline);
    map.insert(kIsTimerWorking, m_isTimerWorking);
    map.insert(kRole, m_role);
    map.insert(kName, m_name);
    map.insert(kAvatarUrl, m_avatarUrl);
    map.insert(kEmail, m_email);
    map.insert(kEmailSignature, m_emailSignature);
    map.insert(kSettingsMd5, m_settingsMd5);
    map.insert(kDtaActivity, m_dtaActivity);
    map.insert(kDtaTimerActivity, m_dtaTimerActivity);
    map.insert(kUserSettings, m_userSettings.toVariant());
    map.insert(kAuthItems, m_authItems.toVariantMap());
    map.insert(kAvatar, m_avatar);
    return map;
}

void User::fromVariant(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    const QVariantMap map = variant.toMap();
    m_id = map.value(kId).toInt();
    m_idCompany = map.value(kIdCompany).toInt();
    m_idIssueWorking = map.value(kIdIssueWorking).toInt();
    m_timeZone = map.value(kTimeZone).toInt();
    m_issueWorking = map.value(kIssueWorking).toInt();
    m_isOnline = map.value(kIsOnline).toBool();
    m_isTimerWorking = map.value(kIsTimerWorking).toBool();
    m_role = map.value(kRole).toString();
    m_name = withoutBidiControls(map.value(kName).toString());
    m_avatarUrl = map.value(kAvatarUrl).toString();
    m_email = map.value(kEmail).toString();
    m_emailSignature = map.value(kEmailSignature).toString();
    m_settingsMd5 = map.value(kSettingsMd5).toString();
    m_dtaActivity = map.value(kDtaActivity).toDateTime();
    m_dtaTimerActivity = map.value(kDtaTimerActivity).toDateTime();
    m_userSettings.fromVariant(map.value(kUserSettings));
    m_authItems.fromVariantMap(map.value(kAuthItems));
    m_avatar = map.value(kAvatar).value<QPixmap>();

    if (m_avatarUrl.isEmpty() || m_avatar.isNull()) {
        m_loaded = false;
        setPixmap(m_avatarUrl, &m_avatar);
        m_loaded = true;
        return;
    }
    ImageDownloader::insertPixmap(m_avatarUrl, m_avatar);
    emit updated();
    m_loaded = true;
}

void User::setPixmap(const QString &url, QPixmap *target)
{
    if (url.isEmpty()) {
        *target = QPixmap();
        if (m_loaded)
            emit updated();
        return;
    }
    QPointer<User> self(this);
    *target = Globals::instance().imageDownloader()->loadPixmap(
        url, [self, target](const QPixmap &pixmap) {
            if (!self)
                return;
            *target = pixmap;
            if (self->m_loaded)
                emit self->updated();
        });
}

QPixmap User::avatar(const QSize &size) const
{
    if (m_avatar.isNull())
        return PixmapUtils::initialsLogo(m_name, Qt::white, kPlaceholderColor, size, false, false,
                                         0, QStringLiteral("Sans Serif"));
    return PixmapUtils::roundLogo(m_avatar, size, false, false);
}

QPixmap User::avatarWithStatus(const QSize &size) const
{
    const QPixmap plain = avatar(size);
    if (m_isTimerWorking)
        return PixmapUtils::onlineLogo(plain, size, kTimerColor, false);
    if (m_isOnline)
        return PixmapUtils::onlineLogo(plain, size, kOnlineColor, false);
    return plain;
}

void User::announceWithoutAvatar()
{
    // fromVariant() signals through the avatar; without one the refreshed
    // data would arrive unannounced and nobody waiting for it would hear.
    if (m_avatarUrl.isEmpty())
        emit updated();
}

void User::refresh()
{
    if (!m_userRequest) {
        m_userRequest = Globals::userCalls().single(m_id, this);
        connect(m_userRequest, &BaseAPI::finished, this, [this] {
            fromVariant(Globals::userCalls().readUser(m_userRequest).toVariant());
            announceWithoutAvatar();
        });
        connect(m_userRequest, &BaseAPI::error, this, [this](BaseAPI *api) {
            if (api->networkError() == QNetworkReply::ContentNotFoundError)
                refreshForeign();
        });
    }
    enqueueApiRequest(m_userRequest);
}

void User::refreshForeign()
{
    if (!m_foreignRequest) {
        m_foreignRequest = Globals::userCalls().foreign(m_id, this);
        connect(m_foreignRequest, &BaseAPI::finished, this, [this] {
            fromVariant(Globals::userCalls().readUser(m_foreignRequest).toVariant());
            announceWithoutAvatar();
        });
    }
    enqueueApiRequest(m_foreignRequest);
}
