#include "postapi.h"

#include <QDebug>
#include <QNetworkAccessManager>

PostAPI::PostAPI(QObject *parent)
    : BaseAPI(parent)
{ }

QNetworkReply *PostAPI::sendNetworkRequest()
{
    QNetworkRequest req = request();
    setHeaders(req);
    const QByteArray data = body();
    qInfo().noquote() << className() << urlForLog(req.url());
    if (mayLogBody(data))
        qInfo().noquote() << className() << "data: " + bodyText(data);
    return networkManager()->post(req, data);
}
