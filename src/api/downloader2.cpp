#include "downloader2.h"

#include "sharednetworkmanager.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

Downloader2::Downloader2(QObject *parent)
    : QObject(parent)
    , m_manager(sharedNetworkManager())
{ }

Downloader2::~Downloader2()
{
    // The replies belong to the shared manager: they would run on without us.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        QNetworkReply *reply = it.key();
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void Downloader2::start(const QUrl &url, UserData userData)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning().noquote() << "Downloader2: not fetching"
                             << url.toDisplayString(QUrl::RemoveQuery) << "(only http and https)";
        QTimer::singleShot(0, this, [this, userData] { emit downloadError(userData); });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    m_pending.insert(reply, userData);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void Downloader2::onReplyFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        emit downloadError(m_pending.take(reply));
    } else {
        const QByteArray body = reply->readAll();
        emit finished(body, m_pending.take(reply));
    }
    reply->deleteLater();
}
