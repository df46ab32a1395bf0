#include "screenshotcreateapi.h"

#include "api/serviceconstants.h"
#include "entities/jsonvalues.h"
#include "tracking/screenshot.h"
#include "tracking/timerrequests.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QHttpPart formPart(const QString &disposition, const QByteArray &body)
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
    query.addQueryItem(QStringLiteral("id_timer"), QString::number(m_timerId));
    // The multipart object brings its own content type and boundary.
    return TimerRequests::plainRequest(QStringLiteral("/timers-screens/create"), query);
}

QHttpMultiPart *ScreenshotCreateAPI::multiPart()
{
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    parts->append(formPart(QStringLiteral("form-data; name=\"dta\""),
                           TimerRequests::dateText(m_dateTime).toLatin1()));
    QHttpPart file = formPart(
        QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName()), m_image);
    file.setHeader(QNetworkRequest::ContentTypeHeader, m_mimetype);
    parts->append(file);
    if (m_isInstant)
        parts->append(formPart(QStringLiteral("form-data; name=\"is_instant\""), "1"));
    return parts;
}

void ScreenshotCreateAPI::parse(const QByteArray &body)
{
    QJsonParseError result;
    const QJsonDocument document = QJsonDocument::fromJson(body, &result);
    if (result.error != QJsonParseError::NoError)
        return;
    const QJsonObject screen = document.object().value(QStringLiteral("screen")).toObject();
    m_idScreen = JsonValues::toInt(screen.value(QStringLiteral("id")), 0);
}
