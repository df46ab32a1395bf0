#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QIODevice;
class QNetworkAccessManager;

// Fetches the bytes of one address with a plain GET (none of the service's
// headers, no token) and hands them to the caller's byte array. Progress,
// errors and the end come as signals; every download ends with finished(),
// after error() when it failed. A download that makes no progress for
// 8000 ms (see setTimeoutMs) ends with error(TimeoutError). Only http and
// https addresses are fetched. A download into a device is streamed: the
// body is written as it arrives, never held whole in memory. One download per object at a time;
// callers make one object per download and delete it (later) after finished(). The downloads of a
// thread share its network manager and so its connections.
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
    // Streams the body of url into *device (open for writing), which must
    // live until finished(). A body longer than maxBytes (no limit when
    // negative) or a write that fails ends the download with an error
    // (ContentAccessDenied, UnknownContentError); what was written stays
    // for the caller to discard.
    void download(const QUrl &url, QIODevice *device, qint64 maxBytes = -1);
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
    void start(const QUrl &url);
    void refuse(const QUrl &url);
    void writeAvailable();
    void fail(QNetworkReply::NetworkError code, const QString &text);

    std::shared_ptr<QNetworkAccessManager> m_manager;
    QNetworkReply *m_reply = nullptr;
    QByteArray *m_target = nullptr;
    QIODevice *m_device = nullptr;
    qint64 m_maxBytes = -1;
    qint64 m_written = 0;
    bool m_deviceFailed = false;
    QNetworkReply::NetworkError m_lastError = QNetworkReply::NoError;
    QBasicTimer m_timeoutTimer;
    bool m_timedOut = false;
    int m_timeoutMs = TimeoutMs;
};
