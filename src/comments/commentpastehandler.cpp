#include "commentpastehandler.h"

#include "api/enqueueapirequest.h"
#include "attachdocumentobject.h"
#include "attachwidget.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "widgets/eventfilters.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtConcurrent>

#include <memory>

namespace {

bool isMediaName(const QString &name)
{
    for (const char *suffix : {".mp4", ".jpeg", ".jpg", ".png"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

CommentPasteHandler::CommentPasteHandler(QTextEdit &edit, QMap<int, AttachInfo> &uploads,
                                         int &counter, AttachDocumentObject &tiles,
                                         int &programEdits)
    : m_edit(edit)
    , m_uploads(uploads)
    , m_counter(counter)
    , m_tiles(tiles)
    , m_programEdits(programEdits)
{ }

void CommentPasteHandler::insertFromMimeData(const QMimeData *source)
{
    if (source->hasUrls()) {
        for (const QUrl &url : source->urls()) {
            if (!url.isValid()) {
                qWarning() << "CommentTextEdit::insertFromMimeData: URL INVALID " << url;
                continue;
            }
            const QString name = url.fileName(QUrl::FullyDecoded);
            // Only local files are uploaded; anything else goes in as text.
            if (url.isLocalFile() && isMediaName(name)) {
                const QString path = url.toLocalFile();
                if (QFileInfo(path).size() > MaxAttachmentBytes) {
                    qWarning() << "Skipping attachment file, it's too big:" << path;
                    continue;
                }
                embedUpload(name, path, nullptr);
                continue;
            }
            m_edit.textCursor().insertText(url.isLocalFile() ? url.toLocalFile() : url.toString());
        }
        return;
    }
    if (source->hasText()) {
        m_edit.textCursor().insertText(source->text());
        return;
    }
    if (!source->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (image.isNull()) {
        qWarning() << "CommentTextEdit::insertFromMimeData: the pasted image cannot be read";
        return;
    }
    // The tile shows at once; the PNG is written off the GUI thread and the
    // upload starts when it is ready.
    auto *watcher = new QFutureWatcher<QByteArray>(&m_edit);
    embedUpload(QStringLiteral("screenshot_%1").arg(m_counter + 1), QString(), watcher);
    watcher->setFuture(QtConcurrent::run(encodePng, image));
}

CommentPasteHandler::~CommentPasteHandler()
{
    // The tiles abort their running uploads when they go with the input's
    // children; what the aborted replies report must not reach the
    // half-destroyed input.
    for (const AttachInfo &info : qAsConst(m_uploads)) {
        if (CommentCreateAttachmentAPI *request = info.request.data())
            QObject::disconnect(request, nullptr, &m_edit, nullptr);
    }
}

void CommentPasteHandler::embedUpload(const QString &name, const QString &path,
                                      QFutureWatcher<QByteArray> *encoding)
{
    const int n = ++m_counter;
    auto *request = new CommentCreateAttachmentAPI();
    const QPointer<CommentCreateAttachmentAPI> upload(request);
    m_uploads.insert(n, AttachInfo(name, request));
    auto *tile = new AttachWidget(m_uploads.value(n).fileName, upload, &m_edit, false);
    const QPointer<AttachWidget> shown(tile);
    QTextCursor cursor = m_edit.textCursor();
    tile->setCaption(cursor.selectedText());
    {
        const OwnEdit own(m_programEdits);
        cursor.insertText(QStringLiteral("\r\n"));
        cursor.beginEditBlock();
        tile->setIndex(n);
        const int width = int(m_edit.document()->textWidth());
        tile->setTileWidth(width);
        tile->setMinimumWidth(width);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          AttachDocumentObject::createFormat(tile));
        cursor.insertText(QStringLiteral("\r\n"), QTextCharFormat());
        cursor.endEditBlock();
    }
    cursor.movePosition(QTextCursor::NextCharacter);
    m_edit.setTextCursor(cursor);
    m_edit.ensureCursorVisible();

    QObject::connect(tile, &AttachWidget::lostFocus, &m_edit,
                     [this] { m_edit.setFocus(Qt::OtherFocusReason); });
    QObject::connect(tile, &AttachWidget::hided, &m_edit, [this, shown](const QString &text) {
        if (shown)
            hideTile(shown, text);
    });
    // Whether the upload has not ended yet: from inlineUploadStarted until
    // its finished or error, or until it is cancelled before it was sent.
    const auto pending = std::make_shared<bool>(true);
    QObject::connect(tile, &AttachWidget::cancelled, &m_edit, [this, shown, upload, n, pending] {
        // A running upload ends in its error, which removes the tile.
        if (upload && upload->isBusy()) {
            upload->abort();
            return;
        }
        if (shown)
            removeTile(shown, n);
        // Not sent yet (its file still being copied, its picture still
        // being encoded): no reply will end it, so it ends here.
        if (*pending) {
            *pending = false;
            if (upload)
                QObject::disconnect(upload, nullptr, &m_edit, nullptr);
            emit uploadFinished();
        }
    });
    QObject::connect(tile, &QObject::destroyed, &m_edit, [upload] {
        if (upload)
            upload->deleteLater();
    });
    tile->installEventFilter(new ResizeEventFilter(&m_edit, [this, shown](QResizeEvent *) {
        if (shown)
            followTileSize(shown);
        return true;
    }));

    const bool image = encoding != nullptr;
    QObject::connect(
        request, &BaseAPI::finished, &m_edit, [this, shown, upload, n, image, pending] {
            *pending = false;
            qDebug() << (image ? "CommentTextEdit::attachmetApi2::Finished"
                               : "CommentTextEdit::attachmetApi::Finished")
                     << shown.data();
            // A hidden tile (its character deleted) still gets its record filled:
            // undo may bring it back before the comment is sent.
            if (m_uploads.contains(n) && shown && upload) {
                AttachInfo &record = m_uploads[n];
                record.fromJson(upload->replyObject());
                if (record.isVideo)
                    shown->updateVideo(record.fileUrl, record.mediumUrl, record.fileName);
                else if (record.isImage)
                    shown->updateVideo(record.fileUrl, record.mediumUrl, QString());
                shown->setUploadFinished(record.mimeType);
                qInfo() << "Image ID" << record.id;
            } else {
                qDebug() << (image ? "CommentTextEdit::attachmetApi2::canceled"
                                   : "CommentTextEdit::attachmetApi::canceled");
            }
            if (upload)
                upload->deleteLater();
            emit uploadFinished();
        });
    QObject::connect(request, &BaseAPI::error, &m_edit, [this, shown, upload, n, pending] {
        *pending = false;
        if (upload)
            upload->deleteLater();
        if (shown)
            removeTile(shown, n);
        else
            m_uploads.remove(n);
        emit uploadFinished();
    });
    emit uploadStarted();
    if (!encoding) {
        enqueueApiRequest(request, path);
        return;
    }
    QObject::connect(encoding, &QFutureWatcher<QByteArray>::finished, &m_edit,
                     [encoding, upload, name] {
                         encoding->deleteLater();
                         if (upload)
                             enqueueApiRequest(upload.data(), name, encoding->result());
                     });
}

int CommentPasteHandler::tileCharacter(QWidget *tile) const
{
    const int position = m_tiles.positions.value(tile, 0);
    QTextCursor probe(m_edit.document());
    if (position < 0 || position + 1 >= m_edit.document()->characterCount())
        return -1;
    probe.setPosition(position + 1);
    return probe.charFormat().objectType() == AttachObjectType ? position : -1;
}

QTextCursor CommentPasteHandler::removeTileLine(int position)
{
    QTextCursor cursor(m_edit.document());
    cursor.setPosition(position);
    AttachDocumentObject::removeObjectLine(cursor);
    return cursor;
}

void CommentPasteHandler::removeTile(AttachWidget *tile, int n)
{
    const OwnEdit own(m_programEdits);
    m_edit.setUpdatesEnabled(false);
    const int position = tileCharacter(tile);
    if (position >= 0)
        removeTileLine(position);
    // The removal cannot be undone.
    m_edit.document()->setUndoRedoEnabled(false);
    m_edit.document()->setUndoRedoEnabled(true);
    m_tiles.forget(tile);
    tile->deleteLater();
    m_uploads.remove(n);
    m_edit.setUpdatesEnabled(true);
}

void CommentPasteHandler::hideTile(AttachWidget *tile, const QString &text)
{
    const OwnEdit own(m_programEdits);
    m_edit.setUpdatesEnabled(false);
    const int position = tileCharacter(tile);
    if (position >= 0) {
        QTextCursor cursor = removeTileLine(position);
        if (!text.isEmpty()) {
            cursor.deleteChar();
            cursor.insertText(text);
            m_edit.setTextCursor(cursor);
            m_edit.setFocus(Qt::OtherFocusReason);
        }
    }
    m_edit.setUpdatesEnabled(true);
}

void CommentPasteHandler::followTileSize(AttachWidget *tile)
{
    if (!m_tiles.positions.contains(tile))
        return;
    const OwnEdit own(m_programEdits);
    m_edit.setUpdatesEnabled(false);
    const int remembered = m_edit.textCursor().position();
    const int position = tileCharacter(tile);
    if (position >= 0) {
        QTextCursor cursor(m_edit.document());
        cursor.setPosition(position);
        QTextBlockFormat format;
        format.setLineHeight(tile->height(), QTextBlockFormat::SingleHeight);
        cursor.mergeBlockFormat(format);
        QTextCursor back = m_edit.textCursor();
        back.setPosition(qMin(remembered, m_edit.document()->characterCount() - 1));
        m_edit.setTextCursor(back);
    }
    m_edit.setUpdatesEnabled(true);
}
