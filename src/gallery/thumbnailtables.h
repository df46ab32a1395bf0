#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>

// The process-wide tables of the gallery's thumbnail caches: which file
// holds a screenshot (by id) or a recording's thumbnail (by the recording's
// path), which screenshots failed their last download, the largest download
// body taken, and whether the tables are being rebuilt or a cache is going
// away. Locked; callable from any thread. The hub holds the one of the
// process (shared()).
class ThumbnailTables
{
public:
    static constexpr qint64 DefaultMaxBodyBytes = 50 * 1024 * 1024;

    ThumbnailTables() = default;
    Q_DISABLE_COPY(ThumbnailTables)

    static ThumbnailTables &shared();

    void clearPaths();
    void insertPath(const QString &key, const QString &path);
    void removePath(const QString &key);
    // Forgets key only while it still names that file.
    void removePathIf(const QString &key, const QString &path);
    QString path(const QString &key) const;
    bool contains(const QString &key) const;

    void setDownloadFailed(const QString &id, bool failed);
    bool hasFailedDownload(const QString &id) const;

    qint64 maxBodyBytes() const { return m_maxBodyBytes.load(); }
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    bool isBusy() const { return m_busy.load(); }
    void setBusy(bool busy) { m_busy = busy; }

private:
    mutable QMutex m_mutex; // m_paths, m_failedIds
    QHash<QString, QString> m_paths;
    QSet<QString> m_failedIds;
    std::atomic<qint64> m_maxBodyBytes {DefaultMaxBodyBytes};
    std::atomic_bool m_busy {false};
};
