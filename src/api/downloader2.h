#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches whole resources with a plain GET and hands each body back with
// the tag its caller gave, so one object serves many downloads at once.
// Only http and https addresses are fetched; a download that receives
// nothing for timeoutMs() fails. Failures, the time-out among them, come as
// downloadError() with the tag. The downloads go through the thread's
// shared network manager.
class Downloader2 : public QObject
{
    Q_OBJECT

public:
    // Opaque to the downloader: given back unchanged.
    using UserData = void *;
    static constexpr int TimeoutMs = 8000;

    explicit Downloader2(QObject *parent = nullptr);
    // Downloads still running are aborted without signals.
    ~Downloader2() override;

    // How long a download may go without receiving data (tests shorten it).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

signals:
    void finished(const QByteArray &data, Downloader2::UserData userData = nullptr);
    void downloadError(Downloader2::UserData userData = nullptr);

public slots:
    void start(const QUrl &url, Downloader2::UserData userData = nullptr);
    void onReplyFinished(QNetworkReply *reply);

private:
    std::shared_ptr<QNetworkAccessManager> m_manager;
    QHash<QNetworkReply *, UserData> m_pending;
    int m_timeoutMs = TimeoutMs;
};
