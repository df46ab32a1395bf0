#pragma once

#include "api/postapi.h"

#include <QString>

// Asks the service to mail a password reset to an address
// ("forgot-password"). The reply is not read.
class ForgotPasswordAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit ForgotPasswordAPI(QObject *parent = nullptr);

    // Called by the call queue with the call's argument.
    void setParams(const QString &email) { m_email = email; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &) override { }

private:
    QString m_email;
};
