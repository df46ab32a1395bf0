#include "activityinputapi.h"

#include "api/apirequest.h"

#include <QJsonObject>

ActivityInputAPI::ActivityInputAPI(QObject *parent)
    : PostAPI(parent)
{ }

void ActivityInputAPI::setParams(int timerId, const ActivityMinute &minute)
{
    m_timerId = timerId;
    m_minute = minute;
}

QNetworkRequest ActivityInputAPI::request()
{
    QUrlQuery query;
    ApiRequest::addQueryItem(query, QStringLiteral("id_timer"), m_timerId);
    return ApiRequest::json(ApiRequest::url(QStringLiteral("timers-activity-input/create"), query));
}

QByteArray ActivityInputAPI::body()
{
    const QJsonObject object {
        {QStringLiteral("dta"), ApiRequest::dateText(m_minute.dta)},
        {QStringLiteral("keyboard"), m_minute.keyboardPercent},
        {QStringLiteral("mouse"), m_minute.mousePercent},
        {QStringLiteral("keyboard_keystrokes"), m_minute.keystrokes},
        {QStringLiteral("mouse_clicks"), m_minute.mouseClicks},
        {QStringLiteral("mouse_cursor_distance"), m_minute.cursorDistance},
        {QStringLiteral("mouse_wheel_distance"), m_minute.wheelDistance},
        {QStringLiteral("mouse_cursor_distance_norm"), m_minute.cursorDistanceNorm},
        {QStringLiteral("mouse_wheel_distance_norm"), m_minute.wheelDistanceNorm},
    };
    return ApiRequest::jsonBody(object);
}
