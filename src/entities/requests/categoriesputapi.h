#pragma once

#include "api/putapi.h"

// Renames a category and sets its use count ("categories/<id>").
class CategoriesPutAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit CategoriesPutAPI(QObject *parent = nullptr);

    void setParams(int idCategory, const QString &name, int cntUse);

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &) override { }

private:
    int m_idCategory = -1;
    QString m_name;
    int m_cntUse = 0;
};
