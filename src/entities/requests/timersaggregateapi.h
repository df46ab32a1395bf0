#pragma once

#include "api/getapi.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>
#include <QString>

// The user's tracked seconds per day ("timers/aggregate", mode "day"). Keeps
// the day entries of the last reply that was JSON and sums them from a date
// on: all tracked seconds, or those of bug tasks.
class TimersAggregateAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit TimersAggregateAPI(QObject *parent = nullptr);

    // Filter name -> value; each goes out as "filters[name]", in name order.
    void setParams(const QMap<QString, QString> &filters);
    const QMap<QString, QString> &filters() const { return m_filters; }
    const QJsonArray &timers() const { return m_timers; }
    // Whether the body of the last reply was JSON and so replaced the days.
    bool lastReplyRead() const { return m_lastReplyRead; }

    // Sums of the days on or after the calendar date of since, taken at the
    // offset since is held at.
    int spentByDate(const QDateTime &since) const;
    int spentBugsByDate(const QDateTime &since) const;

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;
    void addQuery(QUrlQuery &query) override;

private:
    int sumSince(const QDateTime &since, const QString &key) const;

    QMap<QString, QString> m_filters;
    QJsonArray m_timers;
    bool m_lastReplyRead = false;
};
