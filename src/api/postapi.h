#pragma once

#include "baseapi.h"

// POST requests with a body (a JSON document for every call of the program).
class PostAPI : public BaseAPI
{
    Q_OBJECT

public:
    explicit PostAPI(QObject *parent = nullptr);

protected:
    QNetworkReply *sendNetworkRequest() override;
    virtual QByteArray body() = 0;
};
