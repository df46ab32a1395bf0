#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class User;

// The facts of the current session that requests and screens need: the
// access token (the stored one, given when the object is made), the
// signed-in user, the chosen company and its tracking settings, and what the
// service's replies say about its clock and company data. Nothing of it is
// written to disk here. One object per process, owned by the hub.
class Options : public QObject
{
    Q_OBJECT

public:
    // user: the record of the signed-in user, made by the owner; it stays
    // for the object's life (the owner makes it a child of this object).
    explicit Options(User *user, const QString &accessToken = QString(), QObject *parent = nullptr);

    // The token sent as "Bearer" credential; read and replaced through the
    // reference.
    QString &accessToken() { return m_accessToken; }
    User &currentUser() { return *m_currentUser; }
    // Hands a reply's "user" object to the record's owner, which fills the
    // signed-in user from it (userReplyReceived) before this returns.
    void takeUserReply(const QJsonObject &user) { emit userReplyReceived(user); }

    QString companyId() const { return m_companyId; }
    void setCompanyId(const QString &id) { m_companyId = id; }

    int timezoneOffset() const { return m_timezoneOffset; }
    int timezoneOffsetSeconds() const { return m_timezoneOffsetSeconds; }
    void setTimezoneOffset(int minutes);

    int serverTimeDifference() const { return m_serverTimeDifference; }
    void setServerTimeDifference(int seconds) { m_serverTimeDifference = seconds; }

    quint64 companyUpdated() const { return m_companyUpdated; }
    // Keeps the largest stamp; emits companyHasToBeUpdated when it grows.
    void setCompanyUpdated(quint64 stamp);

    int screensInterval() const { return m_screensInterval; }
    void setScreensInterval(int seconds) { m_screensInterval = seconds; }
    int screensQuality() const { return m_screensQuality; }
    void setScreensQuality(int pixels) { m_screensQuality = pixels; }

signals:
    void companyHasToBeUpdated();
    // A request read the signed-in user's "user" object.
    void userReplyReceived(const QJsonObject &user);

private:
    QString m_accessToken;
    User *m_currentUser; // a child, never null
    QString m_companyId;
    int m_timezoneOffset = 0;
    int m_timezoneOffsetSeconds = 0;
    int m_serverTimeDifference = 0;
    quint64 m_companyUpdated = 0;
    int m_screensInterval = 60;
    int m_screensQuality = 480;
};
