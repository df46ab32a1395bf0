#include "usersettings.h"

#include "api/serviceconstants.h"
#include "entities/jsonvalues.h"

#include <QVariantMap>

namespace {
// Cached-form keys; stored data, spelled as written ("isShowHiddenCharts").
const QString kHideUsers = QStringLiteral("isHideInactiveUsers");
const QString kHideProjects = QStringLiteral("isHideInactiveProjects");
const QString kSubmitKey = QStringLiteral("submitKey");
const QString kSignature = QStringLiteral("emailSignature");
const QString kLang = QStringLiteral("lang");
const QString kIssuesThumb = QStringLiteral("issuesThumb");
const QString kEventOnTop = QStringLiteral("isTasksWithEventOnTop");
const QString kPreview = QStringLiteral("isPreviewInNotification");
const QString kSound = QStringLiteral("isSoundOnNotification");
const QString kHiddenCharts = QStringLiteral("isShowHiddenCharts");
const QString kMute = QStringLiteral("muteUntilPeriod");
} // namespace

void UserSettings::clear()
{
    m_isHideInactiveUsers = false;
    m_isHideInactiveProjects = false;
    m_submitKey.clear();
    m_emailSignature.clear();
    m_lang = Service::LocaleName;
    m_issuesThumb.clear();
    m_isTasksWithEventOnTop = false;
    m_isPreviewInNotification = false;
    m_isSoundOnNotification = false;
    m_isShowHiddenCharts = false;
    m_muteUntilPeriod = 0;
}

void UserSettings::fromJson(const QJsonObject &object)
{
    using namespace JsonValues;
    m_isHideInactiveUsers = toBool(object.value(QStringLiteral("hide_inactive_users")));
    m_isHideInactiveProjects = toBool(object.value(QStringLiteral("hide_inactive_projects")));
    m_submitKey = toString(object.value(QStringLiteral("submit_key")));
    m_emailSignature = toString(object.value(QStringLiteral("email_signature")));
    m_lang = toString(object.value(QStringLiteral("lang")), Service::LocaleName);
    m_issuesThumb = toString(object.value(QStringLiteral("issues_thumb")));
    m_isTasksWithEventOnTop = toBool(object.value(QStringLiteral("tasks_with_event_on_top")));
    m_isPreviewInNotification = toBool(object.value(QStringLiteral("is_preview_in_notification")));
    m_isSoundOnNotification = toBool(object.value(QStringLiteral("is_sound_on_notification")));
    m_isShowHiddenCharts = toBool(object.value(QStringLiteral("is_show_hidden_chats")));
    m_muteUntilPeriod = toInt(object.value(QStringLiteral("mute_until_period")), 0);
}

QVariant UserSettings::toVariant() const
{
    QVariantMap map;
    map.insert(kHideUsers, m_isHideInactiveUsers);
    map.insert(kHideProjects, m_isHideInactiveProjects);
    map.insert(kSubmitKey, m_submitKey);
    map.insert(kSignature, m_emailSignature);
    map.insert(kLang, m_lang);
    map.insert(kIssuesThumb, m_issuesThumb);
    map.insert(kEventOnTop, m_isTasksWithEventOnTop);
    map.insert(kPreview, m_isPreviewInNotification);
    map.insert(kSound, m_isSoundOnNotification);
    map.insert(kHiddenCharts, m_isShowHiddenCharts);
    map.insert(kMute, m_muteUntilPeriod);
    return map;
}

void UserSettings::fromVariant(const QVariant &variant)
{
    clear();
    if (!variant.isValid())
        return;
    const QVariantMap map = variant.toMap();
    m_isHideInactiveUsers = map.value(kHideUsers).toBool();
    m_isHideInactiveProjects = map.value(kHideProjects).toBool();
    m_submitKey = map.value(kSubmitKey).toString();
    m_emailSignature = map.value(kSignature).toString();
    m_lang = map.value(kLang).toString();
    m_issuesThumb = map.value(kIssuesThumb).toString();
    m_isTasksWithEventOnTop = map.value(kEventOnTop).toBool();
    m_isPreviewInNotification = map.value(kPreview).toBool();
    m_isSoundOnNotification = map.value(kSound).toBool();
    m_isShowHiddenCharts = map.value(kHiddenCharts).toBool();
    m_muteUntilPeriod = map.value(kMute).toInt();
}
