#include "putsettingsapi.h"

#include "api/apirequest.h"
#include "core/settings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonValue sequenceText(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

// 0xRRGGBB; alpha is dropped.
QJsonValue colorNumber(const QColor &color)
{
    return color.red() * 65536 + color.green() * 256 + color.blue();
}

} // namespace

PutSettingsAPI::PutSettingsAPI(Settings *settings, QObject *parent)
    : PutAPI(parent)
    , m_settings(settings)
{ }

QJsonObject PutSettingsAPI::clientSettingsDocument(const Settings &s)
{
    const std::pair<const char *, QJsonValue> entries[] = {
        {"showMainWindowSequence", sequenceText(s.showMainWindowSequence())},
        {"captureFrameKeySequence", sequenceText(s.captureFrameKeySequence())},
        {"videoRecordKeySequence", sequenceText(s.videoRecordKeySequence())},
        {"startStopKeySequence", sequenceText(s.startStopKeySequence())},
        {"windowWithChatKeySequence", sequenceText(s.windowWithChatKeySequence())},
        {"sendCommentKeySequence", sequenceText(s.sendCommentKeySequence())},
        {"showChannelsArchive", s.showChannelsArchive()},
        {"rectangleColor", colorNumber(s.rectangleColor())},
        {"rectangleWidth", s.rectangleLineWidth()},
        {"arrowColor", colorNumber(s.arrowColor())},
        {"arrowLineWidth", s.arrowLineWidth()},
        {"lineColor", colorNumber(s.lineColor())},
        {"lineWidth", s.lineWidth()},
        {"polyLineColor", colorNumber(s.polylineColor())},
        {"polyLineWidth", s.polylineWidth()},
        {"textColor", colorNumber(s.textColor())},
        {"textSize", s.textSize()},
        {"autoselectPainterTool", s.autoSelectPainterTool()},
        {"autoselectPainterToolEnabled", s.autoSelectPainterToolEnabled()},
        {"showFloatingPanel", s.showFloatingPanel()},
        {"showTimeTrackingElements", s.showTimeTrackingElements()},
    };
    QJsonArray list;
    for (const auto &[key, value] : entries)
        list.append(QJsonObject {{QLatin1String(key), value}});
    return QJsonObject {{QStringLiteral("client_settings"), list}};
}

void PutSettingsAPI::upload()
{
    if (isBusy() && hasPendingCalls())
        return;
    enqueue();
}

QNetworkRequest PutSettingsAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("settings-global/update")));
}

QByteArray PutSettingsAPI::body()
{
    return QJsonDocument(clientSettingsDocument(*m_settings)).toJson(QJsonDocument::Compact);
}
