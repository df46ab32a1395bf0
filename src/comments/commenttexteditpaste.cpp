// Pasting and dropping into the input: text and file paths go in as plain
// text, pictures and videos are uploaded at once and sit in the text as
// tiles until the comment is sent.

#include "commenttextedit.h"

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

void CommentTextEdit::insertFromMimeData(const QMimeData *source)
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
            textCursor().insertText(url.isLocalFile() ? url.toLocalFile() : url.toString());
        }
        return;
    }
    if (source->hasText()) {
        textCursor().insertText(source->text());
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
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    embedUpload(QStringLiteral("screenshot_%1").arg(attachCounter + 1), QString(), watcher);
    watcher->setFuture(QtConcurrent::run(encodePng, image));
}

CommentTextEdit::~CommentTextEdit()
{
    // The tiles abort their running uploads when they go with the children;
    // what the aborted replies report must not reach this half-destroyed
    // input.
    for (const AttachInfo &info : qAsConst(inlineAttachments)) {
        if (CommentCreateAttachmentAPI *request = info.request.data())
            disconnect(request, nullptr, this, nullptr);
    }
}

void CommentTextEdit::embedUpload(const QString &name, const QString &path,
                                  QFutureWatcher<QByteArray> *encoding)
{
    const int n = ++attachCounter;
    auto *request = new CommentCreateAttachmentAPI();
    const QPointer<CommentCreateAttachmentAPI> upload(request);
    inlineAttachments.insert(n, AttachInfo(name, request));
    auto *tile = new AttachWidget(inlineAttachments.value(n).fileName, upload, this, false);
    const QPointer<AttachWidget> shown(tile);
    QTextCursor cursor = textCursor();
    tile->setCaption(cursor.selectedText());
    {
        const ProgramEdit own(this);
        cursor.insertText(QStringLiteral("\r\n"));
        cursor.beginEditBlock();
        tile->setIndex(n);
        const int width = int(document()->textWidth());
        tile->setTileWidth(width);
        tile->setMinimumWidth(width);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          AttachDocumentObject::createFormat(tile));
        cursor.insertText(QStringLiteral("\r\n"), QTextCharFormat());
        cursor.endEditBlock();
    }
    cursor.movePosition(QTextCursor::NextCharacter);
    setTextCursor(cursor);
    ensureCursorVisible();

    connect(tile, &AttachWidget::lostFocus, this, [this] { setFocus(Qt::OtherFocusReason); });
    connect(tile, &AttachWidget::hided, this, [this, shown](const QString &text) {
        if (shown)
            hideTile(shown, text);
    });
    // Whether the upload has not ended yet: from inlineUploadStarted until
    // its finished or error, or until it is cancelled before it was sent.
    const auto pending = std::make_shared<bool>(true);
    connect(tile, &AttachWidget::cancelled, this, [this, shown, upload, n, pending] {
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
                disconnect(upload, nullptr, this, nullptr);
            emit inlineUploadFinished();
        }
    });
    connect(tile, &QObject::destroyed, this, [upload] {
        if (upload)
            upload->deleteLater();
    });
    tile->installEventFilter(new ResizeEventFilter(this, [this, shown](QResizeEvent *) {
        if (shown)
            followTileSize(shown);
        return true;
    }));

    const bool image = encoding != nullptr;
    connect(request, &BaseAPI::finished, this, [this, shown, upload, n, image, pending] {
        *pending = false;
        qDebug() << (image ? "CommentTextEdit::attachmetApi2::Finished"
                           : "CommentTextEdit::attachmetApi::Finished")
                 << shown.data();
        // A hidden tile (its character deleted) still gets its record filled:
        // undo may bring it back before the comment is sent.
        if (inlineAttachments.contains(n) && shown && upload) {
            AttachInfo &record = inlineAttachments[n];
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
        emit inlineUploadFinished();
    });
    connect(request, &BaseAPI::error, this, [this, shown, upload, n, pending] {
        *pending = false;
        if (upload)
            upload->deleteLater();
        if (shown)
            removeTile(shown, n);
        else
            inlineAttachments.remove(n);
        emit inlineUploadFinished();
    });
    emit inlineUploadStarted();
    if (!encoding) {
        enqueueApiRequest(request, path);
        return;
    }
    connect(encoding, &QFutureWatcher<QByteArray>::finished, this, [encoding, upload, name] {
        encoding->deleteLater();
        if (upload)
            enqueueApiRequest(upload.data(), name, encoding->result());
    });
}

int CommentTextEdit::tileCharacter(QWidget *tile) const
{
    const int position = attachObject->positions.value(tile, 0);
    QTextCursor probe(document());
    if (position < 0 || position + 1 >= document()->characterCount())
        return -1;
    probe.setPosition(position + 1);
    return probe.charFormat().objectType() == AttachObjectType ? position : -1;
}

QTextCursor CommentTextEdit::removeTileLine(int position)
{
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.select(QTextCursor::BlockUnderCursor);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deleteChar();
    return cursor;
}

void CommentTextEdit::removeTile(AttachWidget *tile, int n)
{
    const ProgramEdit own(this);
    setUpdatesEnabled(false);
    const int position = tileCharacter(tile);
    if (position >= 0)
        removeTileLine(position);
    // The removal cannot be undone.
    document()->setUndoRedoEnabled(false);
    document()->setUndoRedoEnabled(true);
    attachObject->forget(tile);
    tile->deleteLater();
    inlineAttachments.remove(n);
    setUpdatesEnabled(true);
}

void CommentTextEdit::hideTile(AttachWidget *tile, const QString &text)
{
    const ProgramEdit own(this);
    setUpdatesEnabled(false);
    const int position = tileCharacter(tile);
    if (position >= 0) {
        QTextCursor cursor = removeTileLine(position);
        if (!text.isEmpty()) {
            cursor.deleteChar();
            cursor.insertText(text);
            setTextCursor(cursor);
            setFocus(Qt::OtherFocusReason);
        }
    }
    setUpdatesEnabled(true);
}

void CommentTextEdit::followTileSize(AttachWidget *tile)
{
    if (!attachObject->positions.contains(tile))
        return;
    const ProgramEdit own(this);
    setUpdatesEnabled(false);
    const int remembered = textCursor().position();
    const int position = tileCharacter(tile);
    if (position >= 0) {
        QTextCursor cursor(document());
        cursor.setPosition(position);
        QTextBlockFormat format;
        format.setLineHeight(tile->height(), QTextBlockFormat::SingleHeight);
        cursor.mergeBlockFormat(format);
        QTextCursor back = textCursor();
        back.setPosition(qMin(remembered, document()->characterCount() - 1));
        setTextCursor(back);
    }
    setUpdatesEnabled(true);
}
