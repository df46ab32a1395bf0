#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

// The user's preferences as the service sends them ("user_settings").
class UserSettings
{
public:
    UserSettings() { clear(); }

    void clear();
    // Sets every field from its key; does not clear first.
    void fromJson(const QJsonObject &object);
    QVariant toVariant() const;
    // Clears, then reads the cached form (missing keys: false, empty, 0).
    void fromVariant(const QVariant &variant);

    bool isHideInactiveUsers() const { return m_isHideInactiveUsers; }
    bool isHideInactiveProjects() const { return m_isHideInactiveProjects; }
    QString submitKey() const { return m_submitKey; }
    QString emailSignature() const { return m_emailSignature; }
    QString lang() const { return m_lang; }
    QString issuesThumb() const { return m_issuesThumb; }
    bool isTasksWithEventOnTop() const { return m_isTasksWithEventOnTop; }
    bool isPreviewInNotification() const { return m_isPreviewInNotification; }
    bool isSoundOnNotification() const { return m_isSoundOnNotification; }
    bool isShowHiddenCharts() const { return m_isShowHiddenCharts; }
    int muteUntilPeriod() const { return m_muteUntilPeriod; }

private:
    bool m_isHideInactiveUsers = false;
    bool m_isHideInactiveProjects = false;
    QString m_submitKey;
    QString m_emailSignature;
    QString m_lang;
    QString m_issuesThumb;
    bool m_isTasksWithEventOnTop = false;
    bool m_isPreviewInNotification = false;
    bool m_isSoundOnNotification = false;
    bool m_isShowHiddenCharts = false;
    int m_muteUntilPeriod = 0;
};
