#pragma once

#include "api/getapi.h"
#include "tasks/requests/listfilters.h"

class EntityCollection;

// Loads the projects the signed-in user can track time on ("projects") into
// a project collection: page 1 replaces its contents, a later page is
// appended. Pages of 1000.
class ProjectsAPI : public GetAPI
{
    Q_OBJECT

public:
    // projects: filled by every reply; not owned.
    explicit ProjectsAPI(EntityCollection *projects, QObject *parent = nullptr);

    // A map that differs from the last one starts again at page 1.
    void setParams(const Filters &filters);
    const Filters &filters() const { return m_filters; }

protected:
    QNetworkRequest request() override;
    // A body that is not JSON leaves the collection as it was.
    void parse(const QByteArray &body) override;
    void addQuery(QUrlQuery &query) override;

private:
    EntityCollection *m_projects;
    Filters m_filters;
};
