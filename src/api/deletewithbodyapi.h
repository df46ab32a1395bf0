#pragma once

#include "baseapi.h"

// DELETE requests with a body (a JSON document for every call of the program).
class DeleteWithBodyAPI : public BaseAPI
{
    Q_OBJECT

public:
    explicit DeleteWithBodyAPI(QObject *parent = nullptr);

protected:
    QNetworkReply *sendNetworkRequest() override;
    virtual QByteArray body() = 0;
};
