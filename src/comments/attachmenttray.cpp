#include "attachmenttray.h"

#include "api/enqueueapirequest.h"
#include "attachwidget.h"
#include "comments/syncbutton.h"
#include "commenttextedit.h"
#include "core/globals.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "widgets/eventfilters.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayoutItem>
#include <QMessageBox>
#include <QMetaEnum>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

AttachmentTray::AttachmentTray(QWidget *editor, CommentTextEdit *input, SyncButton *sync)
    : QObject(editor)
    , m_input(input)
    , m_sync(sync)
    , m_area(new QWidget(editor))
{
    new QVBoxLayout(m_area);
    m_area->hide();
}

bool AttachmentTray::isUploading() const
{
    bool uploading = m_uploadsRunning > 0;
    for (const AttachInfo &record : m_records)
        uploading = uploading || record.id == -1 || record.fileUrl.isEmpty();
    return uploading;
}

bool AttachmentTray::fits(const QString &path)
{
    return QFileInfo(path).size() <= MaxAttachmentBytes;
}

void AttachmentTray::setFileChooser(FileChooser chooser)
{
    m_fileChooser = std::move(chooser);
}

void AttachmentTray::chooseFiles()
{
    const QString start = Globals::instance().lastFolder().toLocalFile();
    const QStringList files = m_fileChooser
        ? m_fileChooser(start)
        : QFileDialog::getOpenFileNames(nullptr, tr("Select file(s)"), start, QString(), nullptr,
                                        QFileDialog::ReadOnly);
    if (files.isEmpty())
        return;
    attachFiles(files, false);
    Globals::instance().setLastFolder(QUrl::fromLocalFile(QFileInfo(files.first()).absolutePath()));
}

void AttachmentTray::attachFiles(const QStringList &files, bool deleteAfterUpload)
{
    for (const QString &path : files) {
        if (!fits(path)) {
            qWarning() << "Skipping attachment file, it's too big:" << path;
            continue;
        }
        static const QRegularExpression media(QStringLiteral("jpg|jpeg|mp4|png"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (QFileInfo(path).suffix().contains(media)) {
            // Pictures and videos go into the text.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            m_input->setFocus();
            m_input->insertFromMimeData(&data);
            continue;
        }
        start(path, deleteAfterUpload);
    }
}

void AttachmentTray::start(const QString &path, bool deleteAfterUpload)
{
    const int key = nextKey();
    auto *request = new CommentCreateAttachmentAPI();
    const QPointer<CommentCreateAttachmentAPI> upload(request);
    m_records.insert(key, AttachInfo(path, request));
    updateArea();
    auto *tile = new AttachWidget(m_records.value(key).fileName, upload, nullptr, true);
    m_area->layout()->addWidget(tile);
    m_input->adjustSize();
    tile->installEventFilter(new ResizeEventFilter(m_input, [this](QResizeEvent *) {
        m_input->adjustSize();
        return true;
    }));
    m_area->installEventFilter(new ResizeEventFilter(m_input, [this](QResizeEvent *) {
        m_area->layout()->setSizeConstraint(QLayout::SetMinimumSize);
        m_input->adjustSize();
        return true;
    }));
    const QPointer<AttachWidget> shown(tile);
    // Whether the upload has not ended yet: until its finished or error, or
    // until it is cancelled before it was sent.
    const auto pending = std::make_shared<bool>(true);
    connect(tile, &AttachWidget::cancelled, this, [this, key, upload, pending] {
        const bool unsent = !(upload && upload->isBusy());
        remove(key, upload);
        // Not sent yet (its file still being copied): no reply will end it,
        // so it ends here.
        if (unsent && *pending) {
            *pending = false;
            if (upload)
                disconnect(upload, nullptr, this, nullptr);
            uploadFinished();
        }
    });
    connect(tile, &AttachWidget::lostFocus, this, [this] { m_input->setFocus(); });
    connect(tile, &AttachWidget::textChanged, this, [this, key](const QString &text) {
        if (m_records.contains(key))
            m_records[key].caption = text;
    });
    connect(request, &BaseAPI::finished, this,
            [this, key, upload, shown, path, deleteAfterUpload, pending] {
                *pending = false;
                onUploaded(key, upload, shown, path, deleteAfterUpload);
            });
    connect(request, &BaseAPI::error, this, [this, key, upload, shown, path, pending] {
        *pending = false;
        onFailed(key, upload, shown, path);
    });
    m_sync->connectApi(request);
    uploadStarted();
    qInfo() << "Sending file:" << path;
    enqueueApiRequest(request, path);
}

void AttachmentTray::remove(int key, const QPointer<CommentCreateAttachmentAPI> &upload)
{
    // The record goes first, so the failure of an aborted upload finds
    // nothing left to remove.
    m_records.remove(key);
    if (upload && upload->isBusy())
        upload->abort();
    updateArea();
    emit uploadsChanged();
    if (upload)
        upload->deleteLater();
    m_area->adjustSize();
    m_input->adjustSize();
}

void AttachmentTray::onUploaded(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                                const QPointer<AttachWidget> &tile, const QString &path,
                                bool deleteAfterUpload)
{
    qInfo() << "File successfully attached" << path;
    if (deleteAfterUpload && !QFile::remove(path))
        qWarning() << "BaseEditor: cannot delete the uploaded file" << path;
    uploadFinished();
    if (m_records.contains(key) && upload) {
        AttachInfo &record = m_records[key];
        record.fromJson(upload->replyObject());
        if (tile)
            tile->setUploadFinished(record.mimeType);
    }
    if (upload)
        upload->deleteLater();
}

void AttachmentTray::onFailed(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                              const QPointer<AttachWidget> &tile, const QString &path)
{
    if (!upload)
        return;
    const QNetworkReply::NetworkError error = upload->networkError();
    const QString message = upload->errorMessage();
    qInfo() << "File attaching failed" << path
            << "error code:" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)
            << "status code:" << upload->statusCode() << message;
    uploadFinished();
    if (m_records.contains(key) && tile)
        tile->cancel();
    if (error != QNetworkReply::OperationCanceledError) {
        if (!message.isEmpty()) {
            auto *box = new QMessageBox(QMessageBox::Warning, tr("Server error"), message,
                                        QMessageBox::Close, Globals::instance().mainWindow());
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
        m_input->adjustSize();
    }
    upload->deleteLater();
}

void AttachmentTray::uploadStarted()
{
    ++m_uploadsRunning;
    qDebug() << "BaseEditor::attachmentUploadingStarted" << m_uploadsRunning;
    emit uploadsChanged();
}

void AttachmentTray::uploadFinished()
{
    --m_uploadsRunning;
    qDebug() << "BaseEditor::attachmentUploadingFinished" << m_uploadsRunning;
    emit uploadsChanged();
}

void AttachmentTray::drop()
{
    m_records.clear();
    QLayout *layout = m_area->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void AttachmentTray::updateArea()
{
    const bool shown = !m_records.isEmpty();
    m_area->setVisible(shown);
    emit areaShown(shown);
}
