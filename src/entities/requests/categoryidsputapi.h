#pragma once

#include "api/putapi.h"

#include <QStringList>

// A PUT of category ids to one address under "categories/": the body is
// {"ids": [...]} with the ids as JSON strings, and the reply is not read.
class CategoryIdsPutAPI : public PutAPI
{
    Q_OBJECT

public:
    // Category ids in decimal; they go out as JSON strings.
    void setParams(const QStringList &ids);

protected:
    CategoryIdsPutAPI(const QString &path, QObject *parent);

    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &) override { }

private:
    QString m_path;
    QStringList m_ids;
};
