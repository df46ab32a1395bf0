#pragma once

#include "api/getapi.h"

#include <QList>
#include <QStringList>

// Lists the categories of a project ("categories"), the regular ones or the
// suggested ones, as three parallel lists in reply order.
class TicketCategoryAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit TicketCategoryAPI(QObject *parent = nullptr);

    // Also empties the three lists.
    void setParams(int idProject, bool isAuto);

    const QStringList &names() const { return m_names; }
    const QList<int> &ids() const { return m_ids; }
    const QList<int> &cntUses() const { return m_cntUses; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

private:
    int m_idProject = -1;
    QStringList m_names;
    QList<int> m_ids;
    QList<int> m_cntUses;
    int m_isAuto = 0;
};
