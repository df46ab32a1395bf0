#include "attachmentsnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kChunk = 256 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("CommentCreateAttachmentAPI", text);
}

QString failure(const char *text, const QString &path)
{
    return tr(text).arg(QDir::toNativeSeparators(path));
}

QString failure(const char *text, const QString &path, const QString &detail)
{
    return tr(text).arg(QDir::toNativeSeparators(path), detail);
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool unchanged(const struct stat &now, const AttachmentStamp &stamp)
{
    return now.st_size == stamp.size && sameTime(now.st_mtim, stamp.modified);
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

const char *const kChanged = QT_TRANSLATE_NOOP("CommentCreateAttachmentAPI",
                                               "The attachment %1 changed after it was attached; "
                                               "attach it again once it is complete.");
const char *const kNotRegular = QT_TRANSLATE_NOOP(
    "CommentCreateAttachmentAPI", "The attachment %1 is not a regular file and is not sent.");
const char *const kUnreadable
    = QT_TRANSLATE_NOOP("CommentCreateAttachmentAPI", "The attachment %1 could not be read: %2");

} // namespace

AttachmentStamp AttachmentStamp::of(const QString &path)
{
    AttachmentStamp stamp;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        stamp.error = errno;
        return stamp;
    }
    stamp.exists = true;
    stamp.regular = S_ISREG(info.st_mode);
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return stamp;
}

AttachmentSnapshot AttachmentSnapshot::take(const QString &source, const AttachmentStamp &stamp,
                                            const std::shared_ptr<std::atomic_bool> &cancelled)
{
    AttachmentSnapshot snapshot;
    if (!stamp.exists) {
        snapshot.error
            = failure(kUnreadable, source, QString::fromLocal8Bit(std::strerror(stamp.error)));
        return snapshot;
    }
    if (!stamp.regular) {
        snapshot.error = failure(kNotRegular, source);
        return snapshot;
    }
    // Without blocking, should a FIFO have taken the file's place.
    const Descriptor in(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {
    };
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0) {
        snapshot.error = failure(kUnreadable, source, QString::fromLocal8Bit(std::strerror(errno)));
        return snapshot;
    }
    if (!S_ISREG(info.st_mode)) {
        snapshot.error = failure(kNotRegular, source);
        return snapshot;
    }
    if (!unchanged(info, stamp)) {
        snapshot.error = failure(kChanged, source);
        return snapshot;
    }

    auto folder = std::make_shared<QTemporaryDir>();
    const QString copyPath = folder->filePath(QFileInfo(source).fileName());
    QFile copy(copyPath);
    if (!folder->isValid() || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        snapshot.error = failure(kUnreadable, source, copy.errorString());
        return snapshot;
    }
    QByteArray buffer(int(kChunk), Qt::Uninitialized);
    qint64 left = stamp.size;
    while (left > 0) {
        if (cancelled && *cancelled)
            return snapshot;
        const ssize_t got = ::read(in.get(), buffer.data(), size_t(qMin(left, kChunk)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            snapshot.error
                = failure(kUnreadable, source, QString::fromLocal8Bit(std::strerror(errno)));
            return snapshot;
        }
        if (got == 0) { // it ends before its size: it shrank
            snapshot.error = failure(kChanged, source);
            return snapshot;
        }
        if (copy.write(buffer.constData(), got) != got) {
            snapshot.error = failure(kUnreadable, source, copy.errorString());
            return snapshot;
        }
        left -= got;
    }
    copy.close();
    if (::fstat(in.get(), &info) != 0 || !unchanged(info, stamp)) {
        snapshot.error = failure(kChanged, source);
        return snapshot;
    }
    if (copy.error() != QFileDevice::NoError) {
        snapshot.error = failure(kUnreadable, source, copy.errorString());
        return snapshot;
    }
    snapshot.folder = std::move(folder);
    snapshot.path = copyPath;
    return snapshot;
}
