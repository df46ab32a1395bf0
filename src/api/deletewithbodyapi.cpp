#include "deletewithbodyapi.h"

#include <QDebug>
#include <QNetworkAccessManager>

DeleteWithBodyAPI::DeleteWithBodyAPI(QObject *parent)
    : BaseAPI(parent)
{ }

QNetworkReply *DeleteWithBodyAPI::sendNetworkRequest()
{
    QNetworkRequest req = request();
    setHeaders(req);
    qInfo().noquote() << "DeleteWithBodyAPI url:" << req.url().toDisplayString();
    return networkManager()->sendCustomRequest(req, "DELETE", body());
}
