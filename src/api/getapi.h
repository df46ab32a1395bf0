#pragma once

#include "baseapi.h"

class QUrlQuery;

// GET requests, with the service's paging: "per-page" and "page" go out
// through addQuery, and the "X-Pagination-*" headers of each reply move the
// page fields.
class GetAPI : public BaseAPI
{
    Q_OBJECT

public:
    static constexpr int PageSize = 1000;
    static constexpr int SmallPageSize = 20;

    explicit GetAPI(QObject *parent = nullptr);

    void setSmallPage(bool small);
    void setPerPage(int perPage) { m_perPage = perPage; }
    int perPage() const { return m_perPage; }
    // The next send asks for page 1.
    void resetPage() { m_currentPage = 0; }
    // The page of the last paged reply; 1 before there was one.
    int currentPage() const { return m_currentPage == 0 ? 1 : m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }
    int pageCount() const { return m_pageCount; }
    int totalCount() const { return m_totalCount; }
    bool hasNextPage() const { return m_hasNextPage; }

    // Asks for the current page again (page 1 when there is none yet).
    void sendRequest() override;
    // The page moves send directly, without the queue; callers make sure the
    // object is not busy.
    virtual void sendNextPage();
    void sendPreviousPage();
    void sendFirstPage();

protected:
    void readHeaders(QNetworkReply *reply) override;
    QNetworkReply *sendNetworkRequest() override;
    // Adds "per-page" and "page" (the page after currentPage) to query.
    virtual void addQuery(QUrlQuery &query);
    // For a reply that ends the list whatever its headers say (a short or
    // empty page): sendNextPage asks nothing more.
    void endOfList() { m_hasNextPage = false; }

private:
    void sendWithPage(int currentPageDuringSend);

    bool m_smallPage = false;
    bool m_hasNextPage = false;
    int m_totalCount = 0;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_perPage = PageSize;
};
