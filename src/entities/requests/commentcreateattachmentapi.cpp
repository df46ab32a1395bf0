#include "commentcreateattachmentapi.h"

#include "api/apirequest.h"
#include "entities/requests/replyjson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace {

const QString kPartName = QStringLiteral("files[]");

} // namespace

CommentCreateAttachmentAPI::CommentCreateAttachmentAPI(QObject *parent)
    : PostMultiPartAPI(parent)
{ }

CommentCreateAttachmentAPI::~CommentCreateAttachmentAPI()
{
    if (m_cancelSnapshot)
        *m_cancelSnapshot = true;
}

void CommentCreateAttachmentAPI::setParams(const QString &fileName, const QByteArray &data)
{
    m_fileName = fileName;
    m_data = data;
    m_replyObject = QJsonObject();
    m_stamp = data.isNull() ? AttachmentStamp::of(fileName) : AttachmentStamp();
}

void CommentCreateAttachmentAPI::sendRequest()
{
    if (!m_data.isNull()) {
        PostMultiPartAPI::sendRequest();
        return;
    }
    if (!m_stamp.exists || !m_stamp.regular) {
        failUnsent(AttachmentSnapshot::take(m_fileName, m_stamp, nullptr).error);
        return;
    }
    if (m_cancelSnapshot)
        *m_cancelSnapshot = true;
    m_cancelSnapshot = std::make_shared<std::atomic_bool>(false);
    auto *watcher = new QFutureWatcher<AttachmentSnapshot>(this);
    connect(watcher, &QFutureWatcher<AttachmentSnapshot>::finished, this, [this, watcher] {
        watcher->deleteLater();
        onSnapshot(watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(&AttachmentSnapshot::take, m_fileName, m_stamp, m_cancelSnapshot));
}

void CommentCreateAttachmentAPI::onSnapshot(const AttachmentSnapshot &snapshot)
{
    if (!snapshot.error.isEmpty()) {
        failUnsent(snapshot.error);
        return;
    }
    m_snapshot = snapshot;
    m_file = std::make_unique<QFile>(snapshot.path);
    if (!m_file->open(QIODevice::ReadOnly)) {
        const QString message
            = tr("The attachment %1 could not be read: %2")
                  .arg(QDir::toNativeSeparators(m_fileName), m_file->errorString());
        m_file.reset();
        failUnsent(message);
        return;
    }
    PostMultiPartAPI::sendRequest();
}

QNetworkRequest CommentCreateAttachmentAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("comments/create-attachments")));
}

QHttpMultiPart *CommentCreateAttachmentAPI::multiPart()
{
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    if (m_data.isNull() && m_file) {
        const QString name = QFileInfo(m_fileName).fileName();
        // The private copy bears the file's name: its contents are looked at,
        // not the file's, which may have changed.
        const QString type = QMimeDatabase().mimeTypeForFile(m_snapshot.path).name();
        part.setRawHeader("Content-Type", type.toLatin1());
        part.setRawHeader("Content-Disposition", ApiRequest::formData(kPartName, name));
        QFile *file = m_file.release();
        file->setParent(parts);
        part.setBodyDevice(file);
    } else {
        part.setRawHeader("Content-Type", "image/png");
        part.setRawHeader("Content-Disposition",
                          ApiRequest::formData(kPartName, QStringLiteral("screenshot.png")));
        part.setBody(m_data);
    }
    parts->append(part);
    return parts;
}

void CommentCreateAttachmentAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    const QJsonArray files = reply->value(QStringLiteral("comment_files")).toArray();
    if (!files.isEmpty())
        m_replyObject = files.first().toObject();
}
