#include "putapi.h"

#include <QDebug>
#include <QNetworkAccessManager>

PutAPI::PutAPI(QObject *parent)
    : BaseAPI(parent)
{ }

QNetworkReply *PutAPI::sendNetworkRequest()
{
    QNetworkRequest req = request();
    setHeaders(req);
    const QByteArray data = body();
    const QString url = urlForLog(req.url());
    if (mayLogBody(data))
        qInfo().noquote() << "PutAPI url:" << url << ", data: " + bodyText(data);
    else
        qInfo().noquote() << "PutAPI url:" << url;
    return networkManager()->put(req, data);
}
