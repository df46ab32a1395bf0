#pragma once

#include "api/authitems.h"
#include "entities/usersettings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariant>

class BaseAPI;

// A person of the service: the signed-in user (held by Options) or any user
// whose name, avatar and online state are shown. Filled from the service's
// JSON or from its cached form.
class User : public QObject
{
    Q_OBJECT

public:
    explicit User(QObject *parent = nullptr);

    // Reads the fields the service sends; fields it does not send keep their
    // values. Then loads the avatar.
    void fromJson(const QJsonObject &object);
    QVariant toVariant() const;
    void fromVariant(const QVariant &variant);
    // Forgets the person (company data included); settings, roles and the
    // company uid stay.
    void clear();
    // Forgets what belongs to the company; id, name, avatar and online state
    // stay.
    void resetCompanyData();

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    int idCompany() const { return m_idCompany; }
    int idIssueWorking() const { return m_idIssueWorking; }
    int timeZone() const { return m_timeZone; }
    int issueWorking() const { return m_issueWorking; }
    bool isOnline() const { return m_isOnline; }
    void setIsOnline(bool online) { m_isOnline = online; }
    bool isTimerWorking() const { return m_isTimerWorking; }
    void setIsTimerWorking(bool working) { m_isTimerWorking = working; }
    QString role() const { return m_role; }
    bool isOwner() const { return m_role == QLatin1String("owner"); }
    QString name() const { return m_name; }
    QString avatarUrl() const { return m_avatarUrl; }
    QString email() const { return m_email; }
    // An address as it names a user's settings group and cache file: blanks
    // at the ends removed, lower-cased. Every such name is made from it.
    static QString normalizedEmail(const QString &email) { return email.trimmed().toLower(); }
    QString emailSignature() const { return m_emailSignature; }
    QString settingsMd5() const { return m_settingsMd5; }
    QDateTime dtaActivity() const { return m_dtaActivity; }
    // Text in the service's date-time form, read as UTC.
    void setDtaActivity(const QString &text);
    QDateTime dtaTimerActivity() const { return m_dtaTimerActivity; }
    UserSettings userSettings() const { return m_userSettings; }
    void setUserSettings(const UserSettings &settings) { m_userSettings = settings; }
    AuthItems authItems() const { return m_authItems; }
    void setAuthItems(const AuthItems &items) { m_authItems = items; }
    QPixmap avatarPixmap() const { return m_avatar; }
    QString companyUid() const { return m_companyUid; }
    void setCompanyUid(const QString &uid) { m_companyUid = uid; }

    // The avatar clipped to a circle of size, or the initials of the name on
    // a red disc while there is no avatar.
    QPixmap avatar(const QSize &size) const;
    // avatar() with a dot: timer colour while the timer runs, online colour
    // while online, none otherwise.
    QPixmap avatarWithStatus(const QSize &size) const;

    // Loads the picture at url into *target; updated() follows when it
    // arrives later and the user has been loaded.
    void setPixmap(const QString &url, QPixmap *target);

    // Asks the service for this user again, through the single-user call; a
    // user that call does not find is asked for through the foreign-user
    // call. The answer replaces every field of the cached form, then
    // updated() follows. Failures leave the user as it is.
    void refresh();
    // Asks for this user through the foreign-user call only.
    void refreshForeign();

signals:
    void updated();

private:
    void announceWithoutAvatar();

    int m_id = -1;
    int m_idCompany = -1;
    int m_idIssueWorking = -1;
    int m_timeZone = 0;
    int m_issueWorking = 0;
    bool m_isOnline = false;
    bool m_isTimerWorking = false;
    QString m_role;
    QString m_name;
    QString m_avatarUrl;
    QString m_email;
    QString m_emailSignature;
    QString m_settingsMd5;
    QDateTime m_dtaActivity;
    QDateTime m_dtaTimerActivity;
    UserSettings m_userSettings;
    AuthItems m_authItems;
    QPixmap m_avatar;
    QString m_companyUid;
    bool m_loaded = false;
    // The single-user call and the foreign lookup (UserAPI, UserForeignAPI,
    // made through the hub's user calls): created on first use for the id
    // of that moment, then reused.
    BaseAPI *m_userRequest = nullptr;
    BaseAPI *m_foreignRequest = nullptr;
};
