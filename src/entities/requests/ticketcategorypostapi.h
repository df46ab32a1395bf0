#pragma once

#include "api/postapi.h"

// Creates a category in a project ("categories"); the reply tells its name
// and id.
class TicketCategoryPostAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit TicketCategoryPostAPI(QObject *parent = nullptr);

    // Also forgets the id of an earlier creation.
    void setParams(int idProject, const QString &name, int cntUse = 0);

    // The name sent until a reply; then the name the service stored.
    QString name() const { return m_name; }
    // The new category's id; -1 until a reply holds one.
    int idCategory() const { return m_idCategory; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_idProject = -1;
    QString m_name;
    int m_idCategory = -1;
    int m_cntUse = 0;
};
