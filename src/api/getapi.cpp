#include "getapi.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <algorithm>

GetAPI::GetAPI(QObject *parent)
    : BaseAPI(parent)
{ }

void GetAPI::setSmallPage(bool small)
{
    m_smallPage = small;
    m_perPage = small ? SmallPageSize : PageSize;
}

void GetAPI::sendWithPage(int currentPageDuringSend)
{
    // The request is built during the send, so the page it asks for is the
    // one after currentPageDuringSend; the page of the last reply stays.
    const int kept = m_currentPage;
    m_currentPage = currentPageDuringSend;
    BaseAPI::sendRequest();
    m_currentPage = kept;
}

void GetAPI::sendRequest()
{
    sendWithPage(std::max(m_currentPage - 1, 0));
}

void GetAPI::sendNextPage()
{
    if (!m_hasNextPage)
        return;
    BaseAPI::sendRequest();
}

void GetAPI::sendPreviousPage()
{
    sendWithPage(std::max(m_currentPage - 2, 0));
}

void GetAPI::sendFirstPage()
{
    sendWithPage(0);
}

void GetAPI::addQuery(QUrlQuery &query)
{
    query.addQueryItem(QStringLiteral("per-page"), QString::number(m_perPage));
    query.addQueryItem(QStringLiteral("page"), QString::number(m_currentPage + 1));
}

void GetAPI::readHeaders(QNetworkReply *reply)
{
    BaseAPI::readHeaders(reply);
    if (!reply->hasRawHeader("X-Pagination-Page-Count"))
        return;
    m_totalCount = reply->rawHeader("X-Pagination-Total-Count").toInt();
    m_pageCount = reply->rawHeader("X-Pagination-Page-Count").toInt();
    m_currentPage = reply->rawHeader("X-Pagination-Current-Page").toInt();
    // A missing or zero page size would ask for empty pages from now on.
    const int perPage = reply->rawHeader("X-Pagination-Per-Page").toInt();
    if (perPage > 0)
        m_perPage = perPage;
    m_hasNextPage = m_currentPage < m_pageCount;
}

QNetworkReply *GetAPI::sendNetworkRequest()
{
    QNetworkRequest req = request();
    setHeaders(req);
    qInfo().noquote() << className() << "getRequest:" << urlForLog(req.url());
    return networkManager()->get(req);
}
