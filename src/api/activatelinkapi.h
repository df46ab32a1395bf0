#pragma once

#include "api/postmultipartapi.h"

// Activates the share link of an upload by its hash ("draw-screens/activate").
class ActivateLinkAPI : public PostMultiPartAPI
{
    Q_OBJECT

public:
    explicit ActivateLinkAPI(QObject *parent = nullptr);

    void setHash(const QString &hash) { m_hash = hash; }
    // The setter enqueueApiRequest calls: setHash.
    void setParams(const QString &hash) { setHash(hash); }

protected:
    QNetworkRequest request() override;
    QHttpMultiPart *multiPart() override;
    void parse(const QByteArray &) override { }

private:
    QString m_hash;
};
