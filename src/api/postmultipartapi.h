#pragma once

#include "baseapi.h"

class QHttpMultiPart;

// POST requests with a multipart form body.
class PostMultiPartAPI : public BaseAPI
{
    Q_OBJECT

public:
    explicit PostMultiPartAPI(QObject *parent = nullptr);

protected:
    QNetworkReply *sendNetworkRequest() override;
    // A new parts object; it is deleted together with the reply.
    virtual QHttpMultiPart *multiPart() = 0;
};
