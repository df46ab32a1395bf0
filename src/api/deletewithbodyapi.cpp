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
    qInfo().noquote() << "DeleteWithBodyAPI url:" << urlForLog(req.url());
    return networkManager()->sendCustomRequest(req, "DELETE", body());
}
