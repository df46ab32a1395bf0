#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// Fetches the bytes of one address with a plain GET (none of the service's
// headers, no token) and hands them to the caller's byte array. Progress,
// errors and the end come as signals; every download ends with finished(),
// after error() when it failed. A download that makes no progress for
// 8000 ms (see setTimeoutMs) ends with error(TimeoutError). Only http and
// https addresses are fetched. One download per object at a time; callers
// make one object per download and delete it (later) after finished(). The
// downloads of a thread share its network manager and so its connections.
class Downloader : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 8000;

    explicit Downloader(QObject *parent = nullptr);
    // A download still running is aborted without further signals.
    ~Downloader() override;

    // Starts the download of url into *target, which must live until
    // finished(); its content is replaced when the download ends.
    void download(const QUrl &url, QByteArray *target);
    // The code of the last error reported; never reset.
    QNetworkReply::NetworkError errorCode() const { return m_lastError; }
    // How long a download may go without progress (tests shorten it).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

public slots:
    void onError(QNetworkReply::NetworkError code);
    void onFinished();

signals:
    void error(QNetworkReply::NetworkError code, const QString &errorString);
    void updateProgress(qlonglong readBytes, qlonglong totalBytes);
    void finished();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void refuse(const QUrl &url);
    void fail(QNetworkReply::NetworkError code, const QString &text);

    std::shared_ptr<QNetworkAccessManager> m_manager;
    QNetworkReply *m_reply = nullptr;
    QByteArray *m_target = nullptr;
    QNetworkReply::NetworkError m_lastError = QNetworkReply::NoError;
    QBasicTimer m_timeoutTimer;
    bool m_timedOut = false;
    int m_timeoutMs = TimeoutMs;
};
