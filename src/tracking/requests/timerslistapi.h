#pragma once

#include "api/getapi.h"

#include <QMap>
#include <QString>
#include <QStringList>

class EntityCollection;

// The requests that read lists of the service's timers: the query carries
// the paging items, one "filters[name]" item per filter (in name order) and
// the sort keys; a reply's "timers" array replaces the contents of a
// collection of timers. The path is "timers", the user's timers; subclasses
// give their own.
class TimersListAPI : public GetAPI
{
    Q_OBJECT

public:
    // timers: filled by every reply; not owned.
    explicit TimersListAPI(EntityCollection *timers, QObject *parent = nullptr);

    void setParams(const QMap<QString, QString> &filters, const QStringList &sort);

    EntityCollection *timers() const { return m_timers; }
    QMap<QString, QString> filters() const { return m_filters; }
    QStringList sort() const { return m_sort; }
    // The last reply was JSON and filled the collection; one that is not
    // leaves it as it was.
    bool replyRead() const { return m_replyRead; }

protected:
    QNetworkRequest request() override;
    void addQuery(QUrlQuery &query) override;
    // A body that is not JSON leaves the collection as it was.
    void parse(const QByteArray &body) override;

private:
    EntityCollection *m_timers;
    QMap<QString, QString> m_filters;
    QStringList m_sort;
    bool m_replyRead = false;
};
