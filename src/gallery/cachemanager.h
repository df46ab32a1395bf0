#pragma once

#include "entities/jpgexif.h"
#include "gallery/imagesprop.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <deque>

class ActivateLinkAPI;
class BaseAPI;
class ShareImageAPI;

// The signed-in user's most recent screenshots, newest first, at most five,
// kept in the per-user cache (type RecentScreenshots, keyed by the user's
// id) so that they outlive sign-outs and restarts; each can be uploaded to
// the service for a shared or a private link.
//
// Every upload goes through one upload object and every activation through
// one activation object, so they go out one at a time in the order asked.
// GUI thread only.
class CacheManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int Capacity = 5;

    explicit CacheManager(QObject *parent = nullptr);
    ~CacheManager() override;

    int size() const { return m_entries.size(); }
    // A copy of the entry's picture; null outside the list.
    QPixmap pixmap(int index = 0) const;
    // The entry's name; empty outside the list.
    QString name(int index) const;
    // Whether the entry at index bears that name and a valid date-time.
    bool isCached(const QString &name, int index) const;
    // The link of the latest upload reply: shared when that upload was
    // shared, else private.
    QString link() const;

    // Adds the part rect of pixmap (the whole of it for an empty rect) as the
    // newest entry, under a local name of the present time, and saves.
    void push(const QPixmap &pixmap, const QRect &rect);
    // Puts a picture with its metadata at index (padding the list with empty
    // entries up to it), trims the list to its capacity and saves.
    void addPixmapToIndex(const QPixmap &pixmap, const QString &name, int index,
                          const JpgExif &exif);
    // Removes the entry and saves; nothing happens outside the list.
    void removeScreenShot(int index);
    // Removes every entry without saving.
    void clear();
    void save();
    // Replaces the list with the stored row of the signed-in user.
    void load();

    // Uploads the newest entry, shared (then activated) or private.
    void requestSharedLink();
    void requestPrivateLink();
    // Uploads, private, every entry with a picture whose name is no service
    // id; reloadWebGallery follows once all of them are answered. Returns
    // true.
    bool uploadUnsent();

    // The name of a picture pushed at when: "tavo-screen-<yyyy-MM-dd-HH-mm-ss>.jpg".
    static QString localName(const QDateTime &when);

signals:
    void shareApiError(const QString &error);
    // The shared link of the latest upload is activated: link() gives it.
    void loadingFinished();
    // Every upload of the latest uploadUnsent batch has been answered.
    void reloadWebGallery();

private:
    struct Entry
    {
        ImagesProp prop;
        QPixmap picture;
        // Tells apart entries that share a name (two pushes in one second).
        quint64 serial = 0;
    };
    // An upload handed to the upload object, in the order they go out.
    struct SentUpload
    {
        quint64 serial = 0;
        QString name;
        int batch = 0; // the uploadUnsent batch it belongs to; 0 for none
    };

    Entry makeEntry(const ImagesProp &prop, const QPixmap &picture);
    void upload(const Entry &entry, bool shared, int batch);
    SentUpload takeSent();
    void onUploadFinished();
    void onUploadFailed();
    void countAnswer(const SentUpload &sent);
    void trim();
    static QString userKey();

    QList<Entry> m_entries;
    // Uploads of the running batch not answered yet; -1 when none runs.
    int m_pendingUploads = -1;
    int m_batch = 0;
    quint64 m_nextSerial = 1;
    std::deque<SentUpload> m_sent;
    ShareImageAPI *m_upload;
    ActivateLinkAPI *m_activate;
};
