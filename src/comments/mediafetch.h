#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class Downloader;
class MediaPlayer;
class QFile;
class QTemporaryDir;

// Local copies of the media of comments and attachment previews. The
// players never get a network address: an http or https address is fetched
// once (Downloader, streamed into a file created exclusively in a folder of
// this process that only the user can enter, at most MaxBytes), and every
// later request for it is answered with the same copy until the program
// ends, when the folder goes. Any other scheme is refused with a warning.
// A failed fetch leaves nothing behind, so the next request tries again.
class MediaFetch : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 MaxBytes = 314572800;

    // path is the local copy, or empty with error saying why.
    using Done = std::function<void(const QString &path, const QString &error)>;

    static MediaFetch &instance();

    // Calls done once, never from inside this call, unless context is
    // destroyed first.
    void fetch(const QString &url, QObject *context, Done done);
    // The local copy of an address fetched before; empty otherwise.
    QString localPath(const QString &url) const;
    // The folder of the copies (created on first use); empty when it
    // cannot be made.
    QString folder();
    // Whether url is one that fetch() takes.
    static bool isFetchable(const QString &url);
    // Plays player from the local copy of url: at once when the player has
    // its file, else once the copy is there (it then becomes the player's
    // file). failed hears why there is none. A call while the fetch for the
    // player runs adds nothing.
    void play(MediaPlayer *player, const QString &url,
              std::function<void(const QString &error)> failed);

private:
    explicit MediaFetch(QObject *parent);
    ~MediaFetch() override;

    struct Waiter
    {
        QPointer<QObject> context;
        Done done;
    };
    struct Entry
    {
        QString path;
        bool done = false;
        Downloader *downloader = nullptr;
        QFile *file = nullptr;
        QString error;
        QList<Waiter> waiters;
    };

    void start(const QString &url, Entry &entry);
    void finish(const QString &url);
    static void answer(const Waiter &waiter, const QString &path, const QString &error);

    std::unique_ptr<QTemporaryDir> m_dir;
    QHash<QString, Entry> m_entries;
    // The players waiting for their copy.
    QSet<const QObject *> m_waitingPlayers;
    int m_counter = 0;
};
