#include "baseeditor.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "attachdocumentobjectline.h"
#include "attachwidget.h"
#include "commentfragments.h"
#include "comments/syncbutton.h"
#include "commenttextedit.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "platform/html/safetextdocument.h"
#include "recording/recordaudiobase.h"
#include "widgets/clickablelabel.h"
#include "widgets/delayedpixmap.h"
#include "widgets/elidedlabel.h"
#include "widgets/eventfilters.h"
#include "widgets/fontellobutton.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayoutItem>
#include <QMessageBox>
#include <QMetaEnum>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

const QColor kButtonColor(0x59, 0x59, 0x59);
const QColor kButtonHover(0xec, 0xec, 0xec);
const QString kIndicatorPath = QStringLiteral(":/assets/images/indicator.svg");
constexpr ushort kMicrophoneGlyph = 0xf130;
constexpr ushort kHorizontalRuleGlyph = 0xe879;

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// The side of the editor's icon buttons: the icon size of the glyph size.
int iconButtonSide()
{
    return ((2 * scaledPx(33)) / 3) * 64 / 40;
}

QString writingStyleSheet()
{
    return QStringLiteral(" CommentEditor { background-color: %1; }\n"
                          "CommentEditor QFrame#commentEditorFrame { background-color: #ffffff; "
                          "border-radius: %2px; border: 1px solid transparent; }")
        .arg(QStringLiteral("transparent"), QString::number(scaledPx(3)));
}

} // namespace

BaseEditor::BaseEditor(QWidget *parent, VoiceRecorderDevice *microphone, Clock clock)
    : QFrame(parent)
    , textEdit(new CommentTextEdit(this))
    , controlsWidget(new QWidget(this))
    , attachButton(new FontelloButton(Fontello::UploadCloud, 24, this, true, kButtonColor,
                                      kButtonHover, kButtonColor))
    , m_sendButton(new QPushButton(this))
    , micLabel(new ClickableLabel(this))
    , lineButton(new ClickableLabel(this))
    , syncButton(new SyncButton(this))
    , attachmentArea(new QWidget(this))
    , typingNow(clock ? std::move(clock) : Clock(monotonicMs))
    , replyAuthorLabel(new QLabel(this))
    , replyTextLabel(new ElidedLabel(this))
    , replyThumbnailLabel(new QLabel(this))
    , replyCloseButton(new FontelloButton(Fontello::Cross, scaledPx(56), this, true, kButtonColor,
                                          kButtonHover, kButtonColor))
    , replyIconButton(new FontelloButton(Fontello::Reply, scaledPx(56), this, true, kButtonColor,
                                         kButtonHover, kButtonColor))
    , recorder(new RecordAudioBase(this, microphone))
{
    new QVBoxLayout(attachmentArea);
    attachmentArea->hide();
    statusTimer.setSingleShot(true);
    indicatorTimer.setInterval(IndicatorBlinkMs);
    // Names and text of other users are never read as markup.
    replyAuthorLabel->setTextFormat(Qt::PlainText);
    replyTextLabel->hide();
    replyThumbnailLabel->hide();

    const int side = iconButtonSide();
    lineButton->setTextColor(QColor(0x66, 0x65, 0x76));
    lineButton->setHoverTextColor(QColor(0x66, 0x65, 0x76));
    lineButton->setBackgroundColor(Qt::transparent);
    lineButton->setFixedSize(side, side);
    QFont lineFont = lineButton->font();
    lineFont.setFamily(QStringLiteral("Fontello"));
    lineFont.setPixelSize(side - scaledPx(4));
    lineButton->setFont(lineFont);
    lineButton->setText(QString(QChar(kHorizontalRuleGlyph)));
    connect(lineButton, &ClickableLabel::clicked, textEdit, &CommentTextEdit::insertSeparatorLine);

    // What both editors wire the same way.
    connect(textEdit, &QTextEdit::textChanged, this, &BaseEditor::updateControlsState);
    connect(textEdit, &CommentTextEdit::textEditedByUser, this, &BaseEditor::sendUserTyping);
    connect(syncButton, &SyncButton::started, this, &BaseEditor::updateControlsState);
    connect(syncButton, &SyncButton::finished, this, &BaseEditor::updateControlsState);
    connect(micLabel, &ClickableLabel::pressed, this, &BaseEditor::micStart);
    connect(micLabel, &ClickableLabel::clicked, this, &BaseEditor::micStop);
    connect(micLabel, &ClickableLabel::cancelled, this, &BaseEditor::micCancel);
    connect(&indicatorTimer, &QTimer::timeout, this, &BaseEditor::updateRecordingIndicator);
    connect(attachButton, &QPushButton::clicked, this, &BaseEditor::onAttach);
    connect(recorder, &RecordAudioBase::micAudioConvertFinished, this,
            &BaseEditor::micAudioConvertFinished);
    connect(textEdit, &CommentTextEdit::inlineUploadStarted, this,
            &BaseEditor::attachmentUploadingStarted);
    connect(textEdit, &CommentTextEdit::inlineUploadFinished, this,
            &BaseEditor::attachmentUploadingFinished);
    connect(textEdit, &CommentTextEdit::videoDropped, this,
            [this](const QString &filePath) { attachFiles({filePath}, false); });
    typingClockStart = typingNow();
    micLabel->applyDefaultFont();
    setMicLabel();
    loadIndicatorPixmap();
    setSendActionKeySequence(Globals::instance().settings()->sendCommentKeySequence());
    updateControlsState();
}

// The tiles go while the records are still there: a tile that goes aborts
// its upload, whose failure then looks for its record.
BaseEditor::~BaseEditor()
{
    dropAttachments();
}

void BaseEditor::enableStatusAndTypingLine()
{
    statusTimer.setInterval(StatusIntervalMs);
    connect(&statusTimer, &QTimer::timeout, this, &BaseEditor::clearStatus, Qt::UniqueConnection);
    if (SocketIO *socket = Globals::instance().socketIO())
        connect(socket, &SocketIO::typingComment, this, &BaseEditor::onUserTyping,
                Qt::QueuedConnection);
    else
        qWarning() << "BaseEditor: no realtime client, typing of others is not shown";
}

void BaseEditor::loadIndicatorPixmap()
{
    const qreal ratio = devicePixelRatioF();
    const int width = micLabel->sizeHint().width() / 3;
    indicatorPixmap = PixmapUtils::svgIcon(kIndicatorPath, QSize(width, -1), false, ratio);
}

// --- Task ----------------------------------------------------------------

void BaseEditor::setTicketId(int id)
{
    if ((id == ticketId && !ticketSwitched) || id == -1)
        return;
    qDebug() << "BaseEditor::setTicketId: " << id << " old ID:" << ticketId;
    m_typingText.clear();
    ticketSwitched = true;
    ticketId = id;
    Ticket *ticket = Globals::instance().ticketById(id);
    if (!ticket) {
        qWarning() << "setTicketId == null " << id;
        return;
    }
    if (ticket->idProject() == -1) {
        qWarning() << "setTicketId idProcjet == -1 " << id;
        return;
    }
    if (Globals::instance().usersCache()->requestUsersByProject(ticket->idProject()))
        emit ticketChanged(id);
}

// --- Typing --------------------------------------------------------------

void BaseEditor::sendUserTyping()
{
    const qint64 now = typingNow();
    if (now - typingClockStart < TypingIntervalMs)
        return;
    typingClockStart = now;
    if (ticketId == -1)
        return;
    SocketIO *socket = Globals::instance().socketIO();
    User &user = Globals::instance().options()->currentUser();
    if (!socket || user.id() == -1) {
        if (!m_noTypingPeerLogged)
            qWarning() << "BaseEditor: typing not sent:"
                       << (socket ? "no signed-in user" : "no realtime client");
        m_noTypingPeerLogged = true;
        return;
    }
    socket->sendTyping(user.id(), user.name(), user.avatarUrl(), ticketId,
                       QStringLiteral("comment"));
}

void BaseEditor::onUserTyping(int64_t ticketId, const QString &name)
{
    if (ticketId != this->ticketId)
        return;
    if (m_typingText.isEmpty())
        QTimer::singleShot(TypingShownMs, this, [this] {
            m_typingText.clear();
            emit userTyped();
        });
    m_typingText = tr("%1 typing...").arg(name);
    emit userTyped();
}

// --- Reply mode ----------------------------------------------------------

void BaseEditor::replyComment(int ticketId, int commentId, const QString &dataUid,
                              const QString &originalCommentAuthor, const QString &originalText,
                              const DelayedPixmap *commentFileThumbnail)
{
    clearReplyComment();
    replying = true;
    atBottom = false;
    replyTicketId = ticketId;
    replyCommentId = commentId;
    replyDataUid = dataUid;
    replyAuthorLabel->setText(originalCommentAuthor);
    if (originalText.isEmpty()) {
        replyTextLabel->hide();
    } else {
        replyTextLabel->setText(html::SafeTextDocument::plainText(originalText));
        replyTextLabel->show();
    }
    if (commentFileThumbnail) {
        replyThumbnailLabel->setPixmap(commentFileThumbnail->pixmap());
        replyThumbnailLabel->show();
    }
    if (replyFrame) {
        replyFrame->setVisible(commentId != -1);
        replyFrame->adjustSize();
    }
    if (commentId != -1)
        textEdit->setFocus();
    if (!shadow) {
        shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(scaledPx(15));
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(63, 63, 63, 100));
        setGraphicsEffect(shadow);
    }
    shadow->setEnabled(true);
    setStyleSheet(modeStyleSheet(true));
    textHeightPending = false;
    emit replyMode(true);
}

QString BaseEditor::modeStyleSheet(bool replyingInline) const
{
    return replyingInline ? QStringLiteral(" CommentEditor { background-color: transparent; }")
                          : writingStyleSheet();
}

void BaseEditor::clearReplyComment()
{
    if (replyFrame)
        replyFrame->hide();
    replyCommentId = -1;
    replyAuthorLabel->clear();
    replyTextLabel->clear();
    replyTextLabel->hide();
    replyDataUid.clear();
    const QList<QWidget *> thumbnailChildren
        = replyThumbnailLabel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : thumbnailChildren)
        child->deleteLater();
    replyThumbnailLabel->setPixmap(QPixmap());
    replyThumbnailLabel->hide();
    if (!replying)
        return;
    emit replyMode(false);
    if (shadow)
        shadow->setEnabled(false);
    textHeightPending = false;
    dropAttachments();
    updateAttachmentArea();
    textEdit->clearAll();
    replying = false;
    atBottom = true;
    m_replyRow = -1;
    setStyleSheet(modeStyleSheet(false));
    emit replyModeFinished();
}

// --- Draft ---------------------------------------------------------------

void BaseEditor::dropAttachments()
{
    // The records go first: a tile deleted while its upload runs aborts it,
    // and the failure of that upload then finds nothing left to remove.
    attachments.clear();
    QLayout *layout = attachmentArea->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void BaseEditor::clear()
{
    dropAttachments();
    updateAttachmentArea();
    textEdit->clearAll();
    clearReplyComment();
}

void BaseEditor::updateAttachmentArea()
{
    int radius = 0;
    if (!attachments.isEmpty()) {
        attachmentArea->show();
        replyCloseButton->setBorder(0, 0);
        replyIconButton->setBorder(0, 0);
    } else {
        attachmentArea->hide();
        radius = scaledPx(3);
        replyCloseButton->setBorder(2, radius);
        replyIconButton->setBorder(1, radius);
    }
    if (replyFrame)
        replyFrame->setStyleSheet(QStringLiteral("QFrame#commentEditorReplyFrame "
                                                 "{border-top-right-radius: %1; "
                                                 "border-top-left-radius: %1}")
                                      .arg(radius));
}

void BaseEditor::updateControlsState()
{
    m_sendButton->setEnabled(uploadsRunning == 0);
    syncButton->setVisible(syncButton->isAnimating());
}

void BaseEditor::setSendActionKeySequence(const QKeySequence &sendActionKeySequence)
{
    textEdit->setSendKeySequence(sendActionKeySequence);
    Settings *settings = Globals::instance().settings();
    if (settings->sendCommentKeySequence() != sendActionKeySequence)
        settings->setSendCommentKeySequence(sendActionKeySequence);
}

// --- Status line ---------------------------------------------------------

void BaseEditor::showStatus(const QString &status, int timeout)
{
    emit statusShowed(status);
    if (timeout > 0)
        statusTimer.start(timeout);
}

void BaseEditor::clearStatus()
{
    emit statusCleared();
}

// --- Voice messages ------------------------------------------------------

void BaseEditor::micStart()
{
    recorder->micStart();
    if (!recorder->isRecording())
        return;
    indicatorTimer.start();
    indicatorLit = true;
    updateRecordingIndicator();
    showStatus(tr("Release outside of the flashing indicator to cancel"), 0);
}

void BaseEditor::updateRecordingIndicator()
{
    micLabel->setPixmap(indicatorLit ? indicatorPixmap : QPixmap());
    indicatorLit = !indicatorLit;
}

void BaseEditor::setMicLabel()
{
    indicatorTimer.stop();
    micLabel->setText(QString(QChar(kMicrophoneGlyph)));
    clearStatus();
}

void BaseEditor::micStop()
{
    setMicLabel();
    recorder->micStop();
}

void BaseEditor::micCancel()
{
    setMicLabel();
    recorder->micCancel();
}

// --- Geometry ------------------------------------------------------------

void BaseEditor::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit resized(geometry());
    emit resizedwindow();
    if (textHeightPending) {
        textHeightPending = false;
        emit heightTextChanged();
    }
}

void BaseEditor::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    emit resized(geometry());
}

// --- Comment HTML --------------------------------------------------------

QString BaseEditor::videoFragment(const AttachInfo &record) const
{
    return commentfragments::video(record, record.caption);
}

QString BaseEditor::imageFragment(const AttachInfo &record) const
{
    return commentfragments::image(record, record.caption, true);
}

QString BaseEditor::fileFragment(const AttachInfo &record) const
{
    return commentfragments::file(record);
}

BaseEditor::Draft BaseEditor::composeCommentHtml(QString *html)
{
    bool uploading = uploadsRunning > 0;
    for (const AttachInfo &record : qAsConst(attachments))
        uploading = uploading || record.id == -1 || record.fileUrl.isEmpty();
    if (uploading) {
        showStatus(tr("Wait for the uploads to finish."), WaitStatusMs);
        return Draft::Uploading;
    }
    QString fragments;
    for (const AttachInfo &record : qAsConst(attachments))
        fragments += record.isVideo ? videoFragment(record)
            : record.isImage        ? imageFragment(record)
                                    : fileFragment(record);
    if (textEdit->toPlainText().isEmpty() && fragments.isEmpty())
        return Draft::Empty;
    QString text = textEdit->toCommentHtml();
    text.replace(QStringLiteral("</body>"), fragments + QStringLiteral("</body>"));
    text.replace(commentfragments::editorSeparator(), commentfragments::storedSeparator());
    *html = text;
    return Draft::Ready;
}

// --- Attachments ---------------------------------------------------------

bool BaseEditor::fitsAsAttachment(const QString &path)
{
    return QFileInfo(path).size() <= MaxAttachmentBytes;
}

void BaseEditor::setFileChooser(FileChooser chooser)
{
    m_fileChooser = std::move(chooser);
}

void BaseEditor::onAttach()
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

void BaseEditor::micAudioConvertFinished(const QString &filename)
{
    qDebug() << "micAudioConvertFinished" << filename;
    attachFiles({filename}, true);
}

void BaseEditor::attachFiles(const QStringList &files, bool deleteAfterUpload)
{
    for (const QString &path : files) {
        if (!fitsAsAttachment(path)) {
            qWarning() << "Skipping attachment file, it's too big:" << path;
            continue;
        }
        static const QRegularExpression media(QStringLiteral("jpg|jpeg|mp4|png"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (QFileInfo(path).suffix().contains(media)) {
            // Pictures and videos go into the text.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            textEdit->setFocus();
            textEdit->insertFromMimeData(&data);
            continue;
        }
        startAttachment(path, deleteAfterUpload);
    }
}

void BaseEditor::startAttachment(const QString &path, bool deleteAfterUpload)
{
    const int key = ++lastAttachmentKey;
    auto *request = new CommentCreateAttachmentAPI();
    const QPointer<CommentCreateAttachmentAPI> upload(request);
    attachments.insert(key, AttachInfo(path, request));
    updateAttachmentArea();
    auto *tile = new AttachWidget(attachments.value(key).fileName, upload, nullptr, true);
    attachmentArea->layout()->addWidget(tile);
    textEdit->adjustSize();
    tile->installEventFilter(new ResizeEventFilter(textEdit, [this](QResizeEvent *) {
        textEdit->adjustSize();
        return true;
    }));
    attachmentArea->installEventFilter(new ResizeEventFilter(textEdit, [this](QResizeEvent *) {
        attachmentArea->layout()->setSizeConstraint(QLayout::SetMinimumSize);
        textEdit->adjustSize();
        return true;
    }));
    const QPointer<AttachWidget> shown(tile);
    // Whether the upload has not ended yet: until its finished or error, or
    // until it is cancelled before it was sent.
    const auto pending = std::make_shared<bool>(true);
    connect(tile, &AttachWidget::cancelled, this, [this, key, upload, pending] {
        const bool unsent = !(upload && upload->isBusy());
        removeAttachment(key, upload);
        // Not sent yet (its file still being copied): no reply will end it,
        // so it ends here.
        if (unsent && *pending) {
            *pending = false;
            if (upload)
                disconnect(upload, nullptr, this, nullptr);
            attachmentUploadingFinished();
        }
    });
    connect(tile, &AttachWidget::lostFocus, this, [this] { textEdit->setFocus(); });
    connect(tile, &AttachWidget::textChanged, this, [this, key](const QString &text) {
        if (attachments.contains(key))
            attachments[key].caption = text;
    });
    connect(request, &BaseAPI::finished, this,
            [this, key, upload, shown, path, deleteAfterUpload, pending] {
                *pending = false;
                onAttachmentUploaded(key, upload, shown, path, deleteAfterUpload);
            });
    connect(request, &BaseAPI::error, this, [this, key, upload, shown, path, pending] {
        *pending = false;
        onAttachmentFailed(key, upload, shown, path);
    });
    syncButton->connectApi(request);
    attachmentUploadingStarted();
    qInfo() << "Sending file:" << path;
    enqueueApiRequest(request, path);
}

void BaseEditor::removeAttachment(int key, const QPointer<CommentCreateAttachmentAPI> &upload)
{
    // The record goes first, so the failure of an aborted upload finds
    // nothing left to remove.
    attachments.remove(key);
    if (upload && upload->isBusy())
        upload->abort();
    updateAttachmentArea();
    updateControlsState();
    if (upload)
        upload->deleteLater();
    attachmentArea->adjustSize();
    textEdit->adjustSize();
}

void BaseEditor::onAttachmentUploaded(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                                      const QPointer<AttachWidget> &tile, const QString &path,
                                      bool deleteAfterUpload)
{
    qInfo() << "File successfully attached" << path;
    if (deleteAfterUpload && !QFile::remove(path))
        qWarning() << "BaseEditor: cannot delete the uploaded file" << path;
    attachmentUploadingFinished();
    if (attachments.contains(key) && upload) {
        AttachInfo &record = attachments[key];
        record.fromJson(upload->replyObject());
        if (tile)
            tile->setUploadFinished(record.mimeType);
    }
    if (upload)
        upload->deleteLater();
}

void BaseEditor::onAttachmentFailed(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                                    const QPointer<AttachWidget> &tile, const QString &path)
{
    if (!upload)
        return;
    const QNetworkReply::NetworkError error = upload->networkError();
    const QString message = upload->errorMessage();
    qInfo() << "File attaching failed" << path
            << "error code:" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)
            << "status code:" << upload->statusCode() << message;
    attachmentUploadingFinished();
    if (attachments.contains(key) && tile)
        tile->cancel();
    if (error != QNetworkReply::OperationCanceledError) {
        if (!message.isEmpty()) {
            auto *box = new QMessageBox(QMessageBox::Warning, tr("Server error"), message,
                                        QMessageBox::Close, Globals::instance().mainWindow());
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
        textEdit->adjustSize();
    }
    upload->deleteLater();
}

void BaseEditor::attachmentUploadingStarted()
{
    ++uploadsRunning;
    qDebug() << "BaseEditor::attachmentUploadingStarted" << uploadsRunning;
    updateControlsState();
}

void BaseEditor::attachmentUploadingFinished()
{
    --uploadsRunning;
    qDebug() << "BaseEditor::attachmentUploadingFinished" << uploadsRunning;
    updateControlsState();
}
