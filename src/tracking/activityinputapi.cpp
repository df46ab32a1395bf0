#include "activityinputapi.h"

#include "tracking/timerrequests.h"

#include <QJsonDocument>
#include <QJsonObject>

ActivityInputAPI::ActivityInputAPI(QObject *parent)
    : PostAPI(parent)
{ }

void ActivityInputAPI::setParams(int timerId, const QDateTime &dta, int keyboardPercent,
                                 int mousePercent, int keystrokes, int mouseClicks,
                                 int cursorDistance, int wheelDistance, int cursorDistanceNorm,
                                 int wheelDistanceNorm)
{
    m_timerId = timerId;
    m_dta = dta;
    m_keyboardPercent = keyboardPercent;
    m_mousePercent = mousePercent;
    m_keystrokes = keystrokes;
    m_mouseClicks = mouseClicks;
    m_cursorDistance = cursorDistance;
    m_wheelDistance = wheelDistance;
    m_cursorDistanceNorm = cursorDistanceNorm;
    m_wheelDistanceNorm = wheelDistanceNorm;
}

QNetworkRequest ActivityInputAPI::request()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id_timer"), QString::number(m_timerId));
    return TimerRequests::jsonRequest(QStringLiteral("/timers-activity-input/create"), query);
}

QByteArray ActivityInputAPI::body()
{
    const QJsonObject object {
        {QStringLiteral("dta"), TimerRequests::dateText(m_dta)},
        {QStringLiteral("keyboard"), m_keyboardPercent},
        {QStringLiteral("mouse"), m_mousePercent},
        {QStringLiteral("keyboard_keystrokes"), m_keystrokes},
        {QStringLiteral("mouse_clicks"), m_mouseClicks},
        {QStringLiteral("mouse_cursor_distance"), m_cursorDistance},
        {QStringLiteral("mouse_wheel_distance"), m_wheelDistance},
        {QStringLiteral("mouse_cursor_distance_norm"), m_cursorDistanceNorm},
        {QStringLiteral("mouse_wheel_distance_norm"), m_wheelDistanceNorm},
    };
    return QJsonDocument(object).toJson();
}
