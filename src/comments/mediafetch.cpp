#include "mediafetch.h"

#include "api/downloader.h"
#include "core/globals.h"
#include "core/globals_tables.h"
#include "platform/media/mediaplayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QString forLog(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// "7.mp4": a counter and the address's suffix when it is a plain one, so
// no name from outside ever reaches the file system.
QString copyName(int number, const QUrl &url)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(url.path()).suffix();
    return plain.match(suffix).hasMatch()
        ? QStringLiteral("%1.%2").arg(number).arg(suffix.toLower())
        : QString::number(number);
}

} // namespace

MediaFetch &MediaFetch::instance()
{
    QPointer<MediaFetch> &fetch = Globals::instance().tables().mediaFetch;
    if (!fetch)
        fetch = new MediaFetch(QCoreApplication::instance());
    return *fetch;
}

MediaFetch::MediaFetch(QObject *parent)
    : QObject(parent)
{ }

MediaFetch::~MediaFetch()
{
    for (Entry &entry : m_entries) {
        delete entry.downloader;
        delete entry.file;
    }
}

bool MediaFetch::isFetchable(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString MediaFetch::folder()
{
    if (!m_dir) {
        // Made with mode 0700; removed with everything in it at exit.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                                + QStringLiteral("/tavo-media-XXXXXX"));
        if (!m_dir->isValid())
            qWarning().noquote() << "MediaFetch: cannot make a private folder:"
                                 << m_dir->errorString();
    }
    return m_dir->isValid() ? m_dir->path() : QString();
}

QString MediaFetch::localPath(const QString &url) const
{
    const auto it = m_entries.constFind(url);
    return it != m_entries.constEnd() && it->done ? it->path : QString();
}

void MediaFetch::answer(const Waiter &waiter, const QString &path, const QString &error)
{
    if (waiter.context)
        waiter.done(path, error);
}

void MediaFetch::fetch(const QString &url, QObject *context, Done done)
{
    Waiter waiter {context ? context : this, std::move(done)};
    if (!isFetchable(url)) {
        qWarning().noquote() << "MediaFetch: not playing" << forLog(QUrl(url))
                             << "(only http and https addresses are fetched)";
        const QString error = tr("Only http and https addresses are played");
        QMetaObject::invokeMethod(
            waiter.context, [waiter, error] { answer(waiter, QString(), error); },
            Qt::QueuedConnection);
        return;
    }
    Entry &entry = m_entries[url];
    if (entry.done) {
        const QString path = entry.path;
        QMetaObject::invokeMethod(
            waiter.context, [waiter, path] { answer(waiter, path, QString()); },
            Qt::QueuedConnection);
        return;
    }
    entry.waiters.append(waiter);
    if (!entry.downloader)
        start(url, entry);
}

void MediaFetch::start(const QString &url, Entry &entry)
{
    const QUrl address(url);
    const QString dir = folder();
    entry.downloader = new Downloader(this);
    connect(entry.downloader, &Downloader::finished, this, [this, url] { finish(url); });
    connect(entry.downloader, &Downloader::error, this,
            [this, url](QNetworkReply::NetworkError, const QString &text) {
                const auto it = m_entries.find(url);
                if (it != m_entries.end())
                    it->error = text;
            });
    if (!dir.isEmpty()) {
        entry.path = QDir(dir).filePath(copyName(++m_counter, address));
        entry.file = new QFile(entry.path);
        if (entry.file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            qInfo().noquote() << "MediaFetch: fetching" << forLog(address);
            entry.downloader->download(address, entry.file, MaxBytes);
            return;
        }
        entry.error = entry.file->errorString();
    } else {
        entry.error = tr("No folder for the media files");
    }
    // Reported like a failed download, after this call.
    QMetaObject::invokeMethod(
        this, [this, url] { finish(url); }, Qt::QueuedConnection);
}

void MediaFetch::finish(const QString &url)
{
    const auto it = m_entries.find(url);
    if (it == m_entries.end())
        return;
    Entry entry = *it;
    const bool failed = !entry.file || !entry.file->isOpen() || !entry.error.isEmpty()
        || entry.downloader->errorCode() != QNetworkReply::NoError;
    if (entry.file) {
        if (entry.file->isOpen() && !entry.file->flush() && entry.error.isEmpty())
            entry.error = entry.file->errorString();
        entry.file->close();
    }
    delete entry.file;
    entry.file = nullptr;
    entry.downloader->deleteLater();
    entry.downloader = nullptr;
    const QList<Waiter> waiters = entry.waiters;
    if (failed || !entry.error.isEmpty()) {
        qWarning().noquote() << "MediaFetch: fetching" << forLog(QUrl(url))
                             << "failed:" << entry.error;
        if (!entry.path.isEmpty())
            QFile::remove(entry.path);
        m_entries.erase(it);
        for (const Waiter &waiter : waiters)
            answer(waiter, QString(),
                   entry.error.isEmpty() ? tr("The download failed") : entry.error);
        return;
    }
    it->done = true;
    it->file = nullptr;
    it->downloader = nullptr;
    it->waiters.clear();
    qInfo().noquote() << "MediaFetch: fetched" << forLog(QUrl(url));
    for (const Waiter &waiter : waiters)
        answer(waiter, entry.path, QString());
}

void MediaFetch::play(MediaPlayer *player, const QString &url,
                      std::function<void(const QString &error)> failed)
{
    if (!player->file().isEmpty()) {
        player->play();
        return;
    }
    if (m_waitingPlayers.contains(player))
        return;
    m_waitingPlayers.insert(player);
    connect(player, &QObject::destroyed, this,
            [this](QObject *gone) { m_waitingPlayers.remove(gone); });
    fetch(url, player, [this, player, failed](const QString &path, const QString &error) {
        m_waitingPlayers.remove(player);
        disconnect(player, &QObject::destroyed, this, nullptr);
        if (path.isEmpty()) {
            failed(error);
            return;
        }
        player->setFile(path);
        player->play();
    });
}
