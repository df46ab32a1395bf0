#pragma once

#include "baseapi.h"

// PUT requests with a body (a JSON document for every call of the program).
class PutAPI : public BaseAPI
{
    Q_OBJECT

public:
    explicit PutAPI(QObject *parent = nullptr);

protected:
    QNetworkReply *sendNetworkRequest() override;
    virtual QByteArray body() = 0;
};
