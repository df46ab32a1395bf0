#pragma once

#include "api/postapi.h"

#include <QJsonObject>
#include <QString>

// Signs in with an e-mail address and a password ("auth/login"). A reply
// stores its access token, fills the session's user and keeps the start-up
// data ("app_init") for the main window. The body holds the password, so it
// never reaches the log.
class LoginAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit LoginAPI(QObject *parent = nullptr);

    // Called by the call queue with the call's arguments.
    void setParams(const QString &email, const QString &password);
    // The start-up data of the last successful reply; empty until then.
    QJsonObject appInit() const { return m_appInit; }
    // The last reply was a JSON object holding an access token; without one
    // nothing can be asked of the service.
    bool tokenReceived() const { return m_tokenReceived; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    QString m_email;
    QString m_password;
    QJsonObject m_appInit;
    bool m_tokenReceived = false;
};
