#include "postmultipartapi.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>

PostMultiPartAPI::PostMultiPartAPI(QObject *parent)
    : BaseAPI(parent)
{ }

QNetworkReply *PostMultiPartAPI::sendNetworkRequest()
{
    QNetworkRequest req = request();
    setHeaders(req);
    QHttpMultiPart *parts = multiPart();
    QNetworkReply *reply = networkManager()->post(req, parts);
    parts->setParent(reply);
    return reply;
}
