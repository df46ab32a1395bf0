#pragma once

#include "api/putapi.h"

#include <QStringList>

// Deletes categories ("categories/delete").
class CategoriesDeletePutAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit CategoriesDeletePutAPI(QObject *parent = nullptr);

    // Category ids in decimal; they go out as JSON strings.
    void setParams(const QStringList &ids);

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &) override { }

private:
    QStringList m_ids;
};
