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
    m_device = nullptr;
    start(url);
}

void Downloader::download(const QUrl &url, QIODevice *device, qint64 maxBytes)
{
    m_target = nullptr;
    m_device = device;
    m_maxBytes = maxBytes;
    m_written = 0;
    m_deviceFailed = false;
    start(url);
}

void Downloader::start(const QUrl &url)
{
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
    if (m_device)
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            if (reply == m_reply)
                writeAvailable();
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

void Downloader::writeAvailable()
{
    if (m_deviceFailed)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (m_maxBytes >= 0 && m_written + chunk.size() > m_maxBytes) {
        qWarning().noquote() << "Downloader: more than" << m_maxBytes << "bytes, giving up on"
                             << m_reply->url().toDisplayString(QUrl::RemoveQuery);
        m_deviceFailed = true;
        fail(QNetworkReply::ContentAccessDenied, tr("The file is too large"));
        m_reply->abort();
        return;
    }
    if (m_device->write(chunk) != chunk.size()) {
        qWarning().noquote() << "Downloader: cannot write the download:" << m_device->errorString();
        m_deviceFailed = true;
        fail(QNetworkReply::UnknownContentError, tr("The download could not be written"));
        m_reply->abort();
        return;
    }
    m_written += chunk.size();
}

void Downloader::fail(QNetworkReply::NetworkError code, const QString &text)
{
    m_lastError = code;
    emit error(code, text);
}

void Downloader::onError(QNetworkReply::NetworkError code)
{
    // The abort of a timed-out or refused download has been reported.
    if ((m_timedOut || m_deviceFailed) && code == QNetworkReply::OperationCanceledError)
        return;
    fail(code, m_reply ? m_reply->errorString() : QString());
}

void Downloader::onFinished()
{
    m_timeoutTimer.stop();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    if (m_device && reply->isOpen() && reply->bytesAvailable() > 0 && !m_deviceFailed)
        writeAvailable();
    if (reply != m_reply)
        return; // the write refused the rest and has ended the download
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
