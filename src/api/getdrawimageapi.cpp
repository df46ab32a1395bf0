#include "getdrawimageapi.h"

#include "api/apirequest.h"

#include <QDebug>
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
    m_listRead = false;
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
    parseApart([this, body] {
        QString error;
        QList<DrawImg> entries = readEntries(body, &error);
        return ParsedStep([this, entries = std::move(entries), error] {
            m_listRead = error.isEmpty();
            if (!m_listRead)
                qWarning().noquote()
                    << className()
                    << "cannot read the list reply (" + error + "); the list stays as it was";
            m_drawImages.append(entries);
        });
    });
}

QList<DrawImg> GetDrawImageAPI::readEntries(const QByteArray &body, QString *error)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1 at byte %2").arg(result.errorString()).arg(result.offset);
        return {};
    }
    const QJsonValue list = document.object().value(QStringLiteral("draw_screens"));
    if (!list.isArray()) {
        *error = QStringLiteral("no \"draw_screens\" list");
        return {};
    }
    const QJsonArray values = list.toArray();
    QList<DrawImg> entries;
    entries.reserve(values.size());
    for (const QJsonValue &value : values) {
        const QJsonObject entry = value.toObject();
        DrawImg image;
        image.created = DrawImg::createdFromJson(entry.value(QStringLiteral("dta_create")));
        image.id = QString::number(entry.value(QStringLiteral("id")).toInt(0));
        image.url = DrawImg::urlFromJson(entry);
        entries.append(image);
    }
    return entries;
}
