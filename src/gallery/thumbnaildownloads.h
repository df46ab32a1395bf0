#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

class Downloader;

// The screenshot downloads of a thumbnail cache: a queue of at most one
// request per address, at most MaxRunning at a time, bodies above the
// tables' cap and bytes that are no decodable picture refused. Runs in the
// thread of its owner; the counts may be read from any thread.
class ThumbnailDownloads : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRunning = 8;

    struct Item
    {
        QString id;
        QString url;
        QDateTime createdAt;
    };

    explicit ThumbnailDownloads(QObject *parent);

    // Queues a download unless the id is cached (true) or its URL is pending.
    bool request(const QString &id, const QString &url, const QDateTime &createdAt);
    bool isCachedOrQueued(const QString &id, const QString &url) const;
    int active() const;
    int queued() const;
    // Starts queued downloads up to the limit (own thread).
    void start();
    // Ends the running downloads without their signals (own thread).
    void abortAll();

signals:
    // A download that brought a picture; the next one starts after this.
    void downloaded(const ThumbnailDownloads::Item &item, const QByteArray &bytes);
    void failed(const QString &id);

private:
    void startNext();
    void onFinished(const Item &item, Downloader *downloader, QByteArray *target, bool tooLarge);

    mutable QMutex m_mutex; // m_pending, m_queue, m_active
    QSet<QString> m_pending;
    QList<Item> m_queue;
    int m_active = 0;
    QSet<Downloader *> m_downloaders; // own thread only
};
