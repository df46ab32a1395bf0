#include "getdrawimageapi.h"

#include "api/apirequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

GetDrawImageAPI::GetDrawImageAPI(QObject *parent)
    : GetAPI(parent)
{ }

void GetDrawImageAPI::setParams(int perPage, int page)
{
    m_perPage = perPage;
    m_page = page;
    m_drawImages.clear();
}

QNetworkRequest GetDrawImageAPI::request()
{
    // Its own two paging values only, not those of the verb layer.
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("per-page"), m_perPage);
    if (m_mediaType == Image)
        ApiRequest::addQueryItem(query, QStringLiteral("filters[type]"), QStringLiteral("image"));
    else if (m_mediaType == Video)
        ApiRequest::addQueryItem(query, QStringLiteral("filters[type]"), QStringLiteral("video"));
    if (m_page != 1)
        ApiRequest::addQueryItem(query, QStringLiteral("page"), m_page);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("draw-screens/index"), query));
}

void GetDrawImageAPI::parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonArray entries = document.object().value(QStringLiteral("draw_screens")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        DrawImg image;
        image.created = DrawImg::createdFromJson(entry.value(QStringLiteral("dta_create")));
        image.id = QString::number(entry.value(QStringLiteral("id")).toInt(0));
        image.url = DrawImg::urlFromJson(entry);
        m_drawImages.append(image);
    }
}
