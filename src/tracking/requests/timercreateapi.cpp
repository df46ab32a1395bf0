#include "timercreateapi.h"

#include "api/apirequest.h"
#include "tracking/timer.h"

#include <QJsonObject>

TimerCreateAPI::TimerCreateAPI(QObject *parent)
    : PostAPI(parent)
    , m_timer(new Timer(this))
{ }

void TimerCreateAPI::setParams(const QDateTime &start, const QDateTime &end, int idIssue,
                               int idProject, const QString &note, bool isBug)
{
    m_start = start;
    m_end = end;
    m_idIssue = idIssue;
    m_idProject = idProject;
    m_note = note;
    m_isBug = isBug;
}

QNetworkRequest TimerCreateAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("timers")));
}

QByteArray TimerCreateAPI::body()
{
    QJsonObject object;
    object.insert(QStringLiteral("dta_start"), ApiRequest::dateText(m_start));
    if (m_end.isValid())
        object.insert(QStringLiteral("dta_end"), ApiRequest::dateText(m_end));
    if (m_idIssue != -1)
        object.insert(QStringLiteral("id_issue"), m_idIssue);
    if (m_idProject != -1)
        object.insert(QStringLiteral("id_project"), m_idProject);
    if (!m_note.isEmpty())
        object.insert(QStringLiteral("note"), m_note);
    if (m_isBug)
        object.insert(QStringLiteral("is_bug"), true);
    return ApiRequest::jsonBody(object);
}

void TimerCreateAPI::parse(const QByteArray &body)
{
    m_timer->fromReply(body, QStringLiteral("timer"));
}
