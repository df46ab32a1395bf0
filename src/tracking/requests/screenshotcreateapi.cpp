#include "screenshotcreateapi.h"

#include "api/apirequest.h"
#include "api/serviceconstants.h"
#include "entities/jsonvalues.h"
#include "tracking/screenshot.h"

#include <QHttpMultiPart>
#include <QJsonObject>

namespace {

QHttpPart formPart(const QByteArray &disposition, const QByteArray &body)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    part.setBody(body);
    return part;
}

} // namespace

ScreenshotCreateAPI::ScreenshotCreateAPI(QObject *parent)
    : PostMultiPartAPI(parent)
{ }

void ScreenshotCreateAPI::setData(int timerId, const Screenshot &screenshot)
{
    m_timerId = timerId;
    m_dateTime = screenshot.dateTime();
    m_isInstant = screenshot.isInstant();
    m_image = screenshot.screenshot();
    m_mimetype = screenshot.mimetype();
    m_idOwner = screenshot.idOwner();
}

QString ScreenshotCreateAPI::fileName() const
{
    return QStringLiteral("Screenshot-%1.%2")
        .arg(m_dateTime.toString(Service::FileTimeStampFormat), QStringLiteral("jpg"));
}

QNetworkRequest ScreenshotCreateAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id_timer"), m_timerId);
    // The multipart object brings its own content type and boundary.
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("timers-screens/create"), query));
}

QHttpMultiPart *ScreenshotCreateAPI::multiPart()
{
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    parts->append(formPart(ApiRequest::formData(QStringLiteral("dta")),
                           ApiRequest::dateText(m_dateTime).toLatin1()));
    QHttpPart file = formPart(ApiRequest::formData(QStringLiteral("file"), fileName()), m_image);
    file.setHeader(QNetworkRequest::ContentTypeHeader, m_mimetype);
    parts->append(file);
    if (m_isInstant)
        parts->append(formPart(ApiRequest::formData(QStringLiteral("is_instant")), "1"));
    return parts;
}

void ScreenshotCreateAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    const QJsonObject screen = reply->value(QStringLiteral("screen")).toObject();
    m_idScreen = JsonValues::toInt(screen.value(QStringLiteral("id")), 0);
}
