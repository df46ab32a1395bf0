#pragma once

#include "api/getapi.h"

// Asks how many unread events each project has
// ("events/counts-by-project-unread"), writes the counts into the hub's
// projects and reports their sum. Every project the reply does not name
// counts 0 afterwards.
class NewEventAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit NewEventAPI(QObject *parent = nullptr);

signals:
    // The sum of the counts of the projects held, after every answered call
    // (0 for a reply that is not JSON); the only notice of the new counts.
    void countChanged(int total);

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;
};
