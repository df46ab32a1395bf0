#pragma once

#include "api/getapi.h"
#include "tasks/requests/listfilters.h"

// The base of the requests that read the filtered and sorted task list
// ("issues"): the paging items, one "filters[<key>]" item per filter and,
// when there are sort keys, "sort".
class IssuesListAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit IssuesListAPI(QObject *parent = nullptr);

    // Filters or sort keys that differ from the last ones start again at
    // page 1.
    void setParams(const Filters &filters, const Sortings &sortings);
    const Filters &filters() const { return m_filters; }
    const Sortings &sortings() const { return m_sortings; }

protected:
    QNetworkRequest request() override;
    void addQuery(QUrlQuery &query) override;

private:
    Filters m_filters;
    Sortings m_sortings;
};
