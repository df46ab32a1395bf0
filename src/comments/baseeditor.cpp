#include "baseeditor.h"

#include "api/socketio.h"
#include "attachmenttray.h"
#include "commentfragments.h"
#include "comments/syncbutton.h"
#include "commenttextedit.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "replybanner.h"
#include "voicemessagecontrol.h"
#include "widgets/clickablelabel.h"
#include "widgets/fontellobutton.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QPushButton>

namespace {

const QColor kButtonColor(0x59, 0x59, 0x59);
const QColor kButtonHover(0xec, 0xec, 0xec);
constexpr ushort kHorizontalRuleGlyph = 0xe879;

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
    , lineButton(new ClickableLabel(this))
    , syncButton(new SyncButton(this))
    , typingNow(clock ? std::move(clock) : Clock([this] { return m_monotonic.elapsed(); }))
    , m_tray(new AttachmentTray(this, textEdit, syncButton))
    , m_voice(new VoiceMessageControl(this, microphone))
    , m_reply(new ReplyBanner(this))
{
    m_monotonic.start();
    statusTimer.setSingleShot(true);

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
    connect(attachButton, &QPushButton::clicked, this, &BaseEditor::onAttach);
    connect(m_tray, &AttachmentTray::uploadsChanged, this, &BaseEditor::updateControlsState);
    connect(m_tray, &AttachmentTray::areaShown, m_reply, &ReplyBanner::fitAttachmentsShown);
    connect(m_voice, &VoiceMessageControl::statusShown, this,
            [this](const QString &status) { showStatus(status, 0); });
    connect(m_voice, &VoiceMessageControl::statusCleared, this, &BaseEditor::clearStatus);
    connect(m_voice, &VoiceMessageControl::recorded, this, &BaseEditor::micAudioConvertFinished);
    connect(textEdit, &CommentTextEdit::inlineUploadStarted, this,
            &BaseEditor::attachmentUploadingStarted);
    connect(textEdit, &CommentTextEdit::inlineUploadFinished, this,
            &BaseEditor::attachmentUploadingFinished);
    connect(textEdit, &CommentTextEdit::videoDropped, this,
            [this](const QString &filePath) { attachFiles({filePath}, false); });
    typingClockStart = typingNow();
    micLabel()->applyDefaultFont();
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

// --- The parts -----------------------------------------------------------

void BaseEditor::loadIndicatorPixmap()
{
    m_voice->loadIndicatorPixmap();
}
QWidget *BaseEditor::attachmentArea() const
{
    return m_tray->area();
}
QMap<int, AttachInfo> &BaseEditor::attachments()
{
    return m_tray->records();
}
int BaseEditor::uploadsRunning() const
{
    return m_tray->uploadsRunning();
}
ClickableLabel *BaseEditor::micLabel() const
{
    return m_voice->label();
}
RecordAudioBase *BaseEditor::recorder() const
{
    return m_voice->recorder();
}
QTimer &BaseEditor::indicatorTimer()
{
    return m_voice->indicatorTimer();
}
const QPixmap &BaseEditor::indicatorPixmap() const
{
    return m_voice->indicatorPixmap();
}
int BaseEditor::replyTicketId() const
{
    return m_reply->ticketId();
}
int BaseEditor::replyCommentId() const
{
    return m_reply->commentId();
}
QString BaseEditor::replyDataUid() const
{
    return m_reply->dataUid();
}
QLabel *BaseEditor::replyAuthorLabel() const
{
    return m_reply->authorLabel();
}
ElidedLabel *BaseEditor::replyTextLabel() const
{
    return m_reply->textLabel();
}
QLabel *BaseEditor::replyThumbnailLabel() const
{
    return m_reply->thumbnailLabel();
}
FontelloButton *BaseEditor::replyCloseButton() const
{
    return m_reply->closeButton();
}
FontelloButton *BaseEditor::replyIconButton() const
{
    return m_reply->iconButton();
}
QFrame *BaseEditor::replyFrame() const
{
    return m_reply->frame();
}
void BaseEditor::setReplyFrame(QFrame *frame)
{
    m_reply->setFrame(frame);
}
QGraphicsDropShadowEffect *BaseEditor::shadow() const
{
    return m_reply->shadow();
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

bool BaseEditor::isReplyMode() const
{
    return m_reply->isReplying();
}
void BaseEditor::setReplyRow(int row)
{
    m_reply->setRow(row);
}
int BaseEditor::replyRow() const
{
    return m_reply->row();
}
bool BaseEditor::isAtBottom() const
{
    return m_reply->isAtBottom();
}
void BaseEditor::setAtBottom(bool bottom)
{
    m_reply->setAtBottom(bottom);
}

void BaseEditor::replyComment(int ticketId, int commentId, const QString &dataUid,
                              const QString &originalCommentAuthor, const QString &originalText,
                              const DelayedPixmap *commentFileThumbnail)
{
    clearReplyComment();
    m_reply->start(ticketId, commentId, dataUid, originalCommentAuthor, originalText,
                   commentFileThumbnail);
    if (commentId != -1)
        textEdit->setFocus();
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
    m_reply->clearQuote();
    if (!m_reply->isReplying())
        return;
    emit replyMode(false);
    textHeightPending = false;
    dropAttachments();
    updateAttachmentArea();
    textEdit->clearAll();
    m_reply->finish();
    setStyleSheet(modeStyleSheet(false));
    emit replyModeFinished();
}

// --- Draft ---------------------------------------------------------------

void BaseEditor::dropAttachments()
{
    m_tray->drop();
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
    m_tray->updateArea();
}

void BaseEditor::updateControlsState()
{
    m_sendButton->setEnabled(m_tray->uploadsRunning() == 0);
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
    m_voice->start();
}
void BaseEditor::updateRecordingIndicator()
{
    m_voice->blink();
}
void BaseEditor::setMicLabel()
{
    m_voice->showMicrophone();
}
void BaseEditor::micStop()
{
    m_voice->stop();
}
void BaseEditor::micCancel()
{
    m_voice->cancel();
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
    if (m_tray->isUploading()) {
        showStatus(tr("Wait for the uploads to finish."), WaitStatusMs);
        return Draft::Uploading;
    }
    QString fragments;
    for (const AttachInfo &record : qAsConst(m_tray->records()))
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
    return AttachmentTray::fits(path);
}

void BaseEditor::setFileChooser(FileChooser chooser)
{
    m_tray->setFileChooser(std::move(chooser));
}
void BaseEditor::onAttach()
{
    m_tray->chooseFiles();
}

void BaseEditor::micAudioConvertFinished(const QString &filename)
{
    qDebug() << "micAudioConvertFinished" << filename;
    attachFiles({filename}, true);
}

void BaseEditor::attachFiles(const QStringList &files, bool deleteAfterUpload)
{
    m_tray->attachFiles(files, deleteAfterUpload);
}

void BaseEditor::attachmentUploadingStarted()
{
    m_tray->uploadStarted();
}
void BaseEditor::attachmentUploadingFinished()
{
    m_tray->uploadFinished();
}
