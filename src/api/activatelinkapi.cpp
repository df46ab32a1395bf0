#include "activatelinkapi.h"

#include "api/apirequest.h"

#include <QHttpMultiPart>

ActivateLinkAPI::ActivateLinkAPI(QObject *parent)
    : PostMultiPartAPI(parent)
{ }

QNetworkRequest ActivateLinkAPI::request()
{
    // The hash comes from the service's reply: an encoded query item, so
    // that no character of it can change the address.
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("hash"), m_hash);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("draw-screens/activate"), query));
}

QHttpMultiPart *ActivateLinkAPI::multiPart()
{
    return new QHttpMultiPart(QHttpMultiPart::FormDataType);
}
