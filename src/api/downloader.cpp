#include "downloader.h"

#include "sharednetworkmanager.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QTimerEvent>

Downloader::Downloader(QObject *parent)
    : QObject(parent)
{
    static const int registered = qRegisterMetaType<QNetworkReply::NetworkError>();
    Q_UNUSED(registered)
}

Downloader::~Downloader()
{
    if (!m_reply)
        return;
    // The reply belongs to the shared manager: it would run on without us.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void Downloader::download(const QUrl &url, QByteArray *target)
{
    m_target = target;
    m_timedOut = false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        refuse(url);
        return;
    }
    m_manager = sharedNetworkManager();
    QNetworkReply *reply = m_manager->get(QNetworkRequest(url));
    m_reply = reply;
    connect(reply, &QNetworkReply::errorOccurred, this,
            [this, reply](QNetworkReply::NetworkError c) {
                if (reply == m_reply)
                    onError(c);
            });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 got, qint64 total) {
        if (reply != m_reply)
            return;
        m_timeoutTimer.start(m_timeoutMs, Qt::PreciseTimer, this);
        emit updateProgress(got, total);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply] {
        if (reply == m_reply)
            m_timeoutTimer.start(m_timeoutMs, Qt::PreciseTimer, this);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply)
            onFinished();
    });
    m_timeoutTimer.start(m_timeoutMs, Qt::PreciseTimer, this);
}

// Addresses of other schemes (file:, ftp:, data: ...) are never fetched; the
// caller hears of it like of any failed download, after download() returns.
void Downloader::refuse(const QUrl &url)
{
    qWarning().noquote() << "Downloader: not fetching" << url.toDisplayString(QUrl::RemoveQuery)
                         << "(only http and https)";
    m_reply = nullptr;
    QTimer::singleShot(0, this, [this] {
        fail(QNetworkReply::ProtocolUnknownError, tr("Only http and https addresses are fetched"));
        if (m_target)
            m_target->clear();
        emit finished();
    });
}

void Downloader::fail(QNetworkReply::NetworkError code, const QString &text)
{
    m_lastError = code;
    emit error(code, text);
}

void Downloader::onError(QNetworkReply::NetworkError code)
{
    // The abort of a timed-out download has been reported as the timeout.
    if (m_timedOut && code == QNetworkReply::OperationCanceledError)
        return;
    fail(code, m_reply ? m_reply->errorString() : QString());
}

void Downloader::onFinished()
{
    m_timeoutTimer.stop();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Done with the reply before finished(): its handler may delete us.
    m_reply = nullptr;
    m_manager.reset();
    if (m_target)
        *m_target = reply->isOpen() ? reply->readAll() : QByteArray();
    reply->deleteLater();
    emit finished();
}

void Downloader::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timeoutTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timeoutTimer.stop();
    if (!m_reply)
        return;
    qInfo().noquote() << "Downloader: no progress for" << m_timeoutMs << "ms, giving up on"
                      << m_reply->url().toDisplayString(QUrl::RemoveQuery);
    m_timedOut = true;
    fail(QNetworkReply::TimeoutError, tr("The download stalled"));
    m_reply->abort();
}
