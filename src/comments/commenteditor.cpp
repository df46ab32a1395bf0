#include "commenteditor.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "comments/syncbutton.h"
#include "commenttextedit.h"
#include "core/globals.h"
#include "entities/requests/commentcreateapi.h"
#include "entities/requests/commentreplyapi.h"
#include "entities/ticket.h"
#include "pickers/propertylabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/elidedlabel.h"
#include "widgets/eventfilters.h"
#include "widgets/fontellobutton.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QColor kControlsBackground(0xfa, 0xfa, 0xfa);
const QColor kSendBackground(0x38, 0x6a, 0xb3);
const QColor kReplyAuthor(0x34, 0x76, 0xd4);
const QColor kControlGlyph(0x66, 0x65, 0x76);
constexpr ushort kDeadlineArrowGlyph = 0xe807;
constexpr ushort kLockGlyph = 0xf023;

// The side of the editor's icon buttons: the icon size of the glyph size.
int iconSide()
{
    return ((2 * scaledPx(33)) / 3) * 64 / 40;
}

QVBoxLayout *column(QWidget *owner = nullptr)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

CommentEditor::CommentEditor(QWidget *parent, VoiceRecorderDevice *microphone)
    : BaseEditor(parent, microphone)
    , propertyRow(new QWidget(this))
    , assignLabel(new PropertyLabel(this))
    , statusLabel(new PropertyLabel(this))
    , dueOnLabel(new PropertyLabel(this))
    , blockArrow(new PropertyLabel(this))
    , watchersLabel(new PropertyLabel(this))
    , m_chips(*this, {assignLabel, statusLabel, dueOnLabel, blockArrow, watchersLabel}, hasAssignee,
              ticketSwitched)
{
    setReplyFrame(new QFrame(this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusProxy(textEdit);
    replyFrame()->setFixedHeight(scaledPx(5) + scaledPx(56));
    buildLayout();

    // Five empty lines are the least the input shows.
    textEdit->document()->setPlainText(QStringLiteral("\n\n\n\n"));
    textEdit->document()->setPageSize(QSizeF(-1, -1));
    fiveLineHeight = int(textEdit->document()->size().height());
    textEdit->setMinHeight(fiveLineHeight);
    textEdit->setMaxHeight(maximumHeight());
    textEdit->clearAll();

    connect(this, &BaseEditor::replyMode, this, &CommentEditor::onReplyModeHeight);
    connect(textEdit, &CommentTextEdit::heightChanged, this, &CommentEditor::onTextHeight);
    textEdit->setPlaceholder(tr("Reply"), true, QColor(0xbb, 0xbb, 0xbb));

    enableStatusAndTypingLine();
    connect(textEdit, &CommentTextEdit::editFinished, this, &CommentEditor::onSend);

    replyAuthorLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(kReplyAuthor.name()));
    replyFrame()->hide();
    replyIconButton()->setEnabled(false);
    replyIconButton()->setFontSize(scaledPx(24));
    replyIconButton()->setBorder(1, scaledPx(3));
    replyCloseButton()->setFontSize(scaledPx(14));
    replyCloseButton()->setBorder(2, scaledPx(3));
    replyThumbnailLabel()->hide();
    replyThumbnailLabel()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    replyTextLabel()->hide();
    replyTextLabel()->setStyleSheet(
        QStringLiteral(".ElidedLabel { color: %1; }").arg(QStringLiteral("grey")));
    connect(replyCloseButton(), &QPushButton::clicked, this, &BaseEditor::clearReplyComment);

    const int side = iconSide();
    attachButton->setObjectName(QStringLiteral("attachLabel"));
    attachButton->setSize(side);
    attachButton->setColor(kControlGlyph);
    attachButton->setHoverTextColor(kControlGlyph);

    micLabel()->applyDefaultFont((2 * scaledPx(33)) / 3);
    micLabel()->setFixedSize(side, side);
    micLabel()->setTextColor(kControlGlyph);
    micLabel()->setHoverTextColor(kControlGlyph);
    micLabel()->setBackgroundColor(Qt::transparent);
    setMicLabel();
    loadIndicatorPixmap();

    m_sendButton->setObjectName(QStringLiteral("sendTicketCommentButton"));
    m_sendButton->setText(tr("Send"));
    m_sendButton->setMinimumSize(scaledPx(100), scaledPx(40));
    m_sendButton->setCursor(Qt::PointingHandCursor);
    connect(m_sendButton, &QPushButton::clicked, this, &CommentEditor::onSend);

    syncButton->setFixedSize(side, side);
    syncButton->setEnabledState(false);
    if (SocketIO *socket = Globals::instance().socketIO()) {
        connect(socket, &SocketIO::socketClosed, syncButton, &SyncButton::enterAnimation);
        connect(socket, &SocketIO::socketConnected, syncButton, &SyncButton::exitAnimation);
    }
    setStyleSheet(ownStyleSheet());
    updateAttachmentArea();
    m_chips.applyDueDateVisibility();
    connect(&m_chips, &CommentEditorChips::statusChanged, this, &CommentEditor::statusChanged);
}

CommentEditor::~CommentEditor()
{
    // A send request has no parent: it goes with the editor.
    if (m_sending)
        m_sending->deleteLater();
}

void CommentEditor::buildLayout()
{
    // The text area: a click anywhere beside the input puts the caret in it.
    auto *textArea = new QWidget(this);
    textEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    textEdit->viewport()->setCursor(Qt::IBeamCursor);
    auto *textRow = new QHBoxLayout(textArea);
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->addSpacing(scaledPx(27));
    textRow->addWidget(textEdit);
    textArea->installEventFilter(
        new MouseEventFilter(textArea, QEvent::MouseButtonPress, [this](QMouseEvent *event) {
            if (!event || event->button() != Qt::LeftButton)
                return false;
            textEdit->setFocus(Qt::OtherFocusReason);
            return true;
        }));
    auto *textAreaLayout = new QHBoxLayout;
    textAreaLayout->setContentsMargins(0, scaledPx(4), 0, scaledPx(4));
    textAreaLayout->addWidget(textArea);
    connect(textEdit, &CommentTextEdit::backTabPressed, this, &CommentEditor::backTabPressed);

    controlsWidget->setObjectName(QStringLiteral("commentEditorControlsWidget"));
    auto *controls = new QHBoxLayout(controlsWidget);
    controls->setContentsMargins(0, scaledPx(5), scaledPx(12), scaledPx(5));
    controls->addSpacing(scaledPx(27));
    controls->addWidget(micLabel());
    controls->addWidget(attachButton);
    controls->addWidget(lineButton);
    controls->addWidget(syncButton);
    controls->addStretch();
    controls->addWidget(m_sendButton);

    propertyRow->setObjectName(QStringLiteral("propertyControlsWidget"));
    auto *properties = new QHBoxLayout(propertyRow);
    properties->setContentsMargins(0, 0, 0, 0);
    propertyRow->setFixedHeight(iconSide() + scaledPx(8));
    QFont bold = assignLabel->font();
    bold.setWeight(75);

    assignLabel->setText(tr("ASSIGN"));
    createDropAssign();
    connect(assignLabel, &PropertyLabel::clicked, this, &CommentEditor::createDropAssign);

    statusLabel->setTextFont(bold);
    createDropStatus();
    connect(statusLabel, &PropertyLabel::clicked, this, &CommentEditor::createDropStatus);

    dueOnLabel->setText(tr("DUE ON"));
    dueOnLabel->setTextFont(bold);
    dueOnLabel->setDigitIconFont(0);
    dueOnLabel->setDigitText(QString(QChar(kLockGlyph)));
    dueOnLabel->setDigitVisible(false);

    QFont arrowFont = blockArrow->font();
    arrowFont.setFamily(QStringLiteral("Fontello"));
    blockArrow->setTextFont(arrowFont);
    blockArrow->setText(QString(QChar(kDeadlineArrowGlyph)));
    createBlockChanges();
    connect(blockArrow, &PropertyLabel::clicked, this, &CommentEditor::createBlockChanges);

    createDropWatchers();
    connect(watchersLabel, &PropertyLabel::clicked, this, &CommentEditor::createDropWatchers);
    connect(dueOnLabel, &PropertyLabel::clicked, &m_chips, &CommentEditorChips::toggleCalendar);

    properties->addWidget(assignLabel, 0, Qt::AlignVCenter);
    properties->addWidget(statusLabel);
    properties->addWidget(dueOnLabel);
    properties->addWidget(blockArrow);
    properties->addWidget(watchersLabel);
    properties->addStretch();

    auto *controlsColumn = column();
    controlsColumn->addStretch(0);
    controlsColumn->addWidget(controlsWidget);
    auto *writing = column();
    writing->addLayout(textAreaLayout);
    writing->addLayout(controlsColumn);

    attachmentArea()->setObjectName(QStringLiteral("commentEditorAttachmentsWidget"));
    auto *tiles = static_cast<QVBoxLayout *>(attachmentArea()->layout());
    tiles->setSpacing(0);
    tiles->setContentsMargins(scaledPx(6), 0, 0, 0);
    attachmentArea()->hide();

    replyFrame()->setObjectName(QStringLiteral("commentEditorReplyFrame"));
    auto *replyRow = new QHBoxLayout;
    replyRow->setContentsMargins(0, 0, 0, 0);
    replyRow->setSpacing(scaledPx(5));
    replyRow->addWidget(replyIconButton());
    auto *thumbnailColumn = new QVBoxLayout;
    thumbnailColumn->addWidget(replyThumbnailLabel());
    replyRow->addLayout(thumbnailColumn);
    auto *quoteColumn = new QVBoxLayout;
    quoteColumn->setContentsMargins(0, scaledPx(4), 0, scaledPx(4));
    quoteColumn->addWidget(replyAuthorLabel());
    quoteColumn->addWidget(replyTextLabel());
    quoteColumn->addStretch();
    replyRow->addLayout(quoteColumn, 1);
    replyRow->addWidget(replyCloseButton());
    auto *line = new QFrame(replyFrame());
    line->setFrameShape(QFrame::Box);
    line->setFrameShadow(QFrame::Plain);
    const int lineWidth = std::min(scaledPx(1), 1);
    line->setLineWidth(lineWidth);
    line->setFixedHeight(lineWidth);
    auto *replyColumn = column(replyFrame());
    replyColumn->addLayout(replyRow);
    replyColumn->addWidget(line);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("commentEditorFrame"));
    auto *frameColumn = column(frame);
    frameColumn->addWidget(replyFrame());
    frameColumn->addWidget(attachmentArea());
    frameColumn->addLayout(writing);

    auto *outer = column(this);
    outer->setContentsMargins(scaledPx(1), 0, 0, 2 * scaledPx(8));
    outer->addWidget(frame);
    outer->addWidget(propertyRow);
}

QString CommentEditor::modeStyleSheet(bool) const
{
    return ownStyleSheet();
}

QString CommentEditor::ownStyleSheet() const
{
    const QString radius = QString::number(scaledPx(3));
    return QStringLiteral(
               "CommentEditor { background-color: %3; }\n"
               "CommentEditor QFrame#commentEditorReplyFrame { background-color: white; }\n"
               "CommentEditor QFrame#commentEditorFrame { background-color: white; "
               "border-radius: %4px; border: %5px solid %6; }\n"
               "CommentEditor QWidget#commentEditorControlsWidget { background-color: %7; "
               "border-bottom-right-radius: %4; border-bottom-left-radius: %4; }\n"
               "CommentEditor QWidget#commentEditorAttachmentsWidget { background-color: "
               "transparent; border-top-right-radius: %4; border-top-left-radius: %4; }\n"
               "CommentEditor QPushButton#sendTicketCommentButton { background: %8; color: white; "
               "border-radius: %4px; border-width: 0px; border-color: transparent; "
               "padding-top: %2px; padding-bottom: %2px; padding-left: %1px; "
               "padding-right: %1px; }")
        .arg(QString::number(scaledPx(26)), QString::number(scaledPx(8)),
             QStringLiteral("transparent"), radius, QStringLiteral("1"),
             QStringLiteral("transparent"), kControlsBackground.name(), kSendBackground.name());
}

// --- Height --------------------------------------------------------------

int CommentEditor::heightWithoutControls() const
{
    // A hidden row keeps the height it last had.
    return height() - propertyRow->height() - 2 * scaledPx(8);
}

void CommentEditor::setEditorHeight(int textHeight)
{
    int extra = replyFrame()->isVisible() ? scaledPx(20) : 0;
    if (attachmentArea()->isVisible())
        extra += attachmentArea()->sizeHint().height();
    const int base = baseHeight;
    setFixedHeight(
        std::max(std::max(textHeight, fiveLineHeight) + extra + base - fiveLineHeight, base));
}

void CommentEditor::onReplyModeHeight(bool isRep)
{
    propertyRow->setVisible(!isRep);
    if (isRep)
        setEditorHeight(int(textEdit->document()->size().height()) + scaledPx(20));
}

void CommentEditor::onTextHeight(int height)
{
    if (baseHeight == -1)
        baseHeight = scaledPx(240);
    textHeightPending = true;
    setEditorHeight(height);
}

// --- Sending -------------------------------------------------------------

void CommentEditor::onSend()
{
    textEdit->setFocus(Qt::OtherFocusReason);
    // One send at a time: a second press would post the comment twice.
    if (m_sending)
        return;
    SocketIO *socket = Globals::instance().socketIO();
    if (!socket || !socket->isConnected()) {
        showStatus(tr("Not connected. Try again later."), FailureStatusMs);
        return;
    }
    QString html;
    if (composeCommentHtml(&html) != Draft::Ready)
        return;
    if (replyCommentId() != -1) {
        auto *request = new CommentReplyAPI();
        connect(request, &BaseAPI::finished, this, [this, request] {
            commentSent(request, request->idComment(), request->idIssue());
        });
        startSend(request);
        enqueueApiRequest(request, replyTicketId(), replyCommentId(), replyDataUid(), html);
    } else if (ticketId != -1) {
        auto *request = new CommentCreateAPI();
        connect(request, &BaseAPI::finished, this, [this, request] {
            commentSent(request, request->idComment(), request->idIssue());
        });
        startSend(request);
        enqueueApiRequest(request, ticketId, html);
    }
}

// The list loads the comment as it loads a pushed one: the new comment, or
// the one answered.
void CommentEditor::commentSent(BaseAPI *request, qint64 comment, qint64 task)
{
    endSend(request, true);
    // Also ends a reply.
    clear();
    if (SocketIO *socket = Globals::instance().socketIO())
        emit socket->newIssueCommentRequested(comment, task, true);
}

void CommentEditor::startSend(BaseAPI *request)
{
    m_sending = request;
    // The draft stays as it was sent until the answer.
    textEdit->setReadOnly(true);
    for (QWidget *control :
         {static_cast<QWidget *>(attachButton), static_cast<QWidget *>(micLabel()),
          static_cast<QWidget *>(lineButton)})
        control->setEnabled(false);
    auto failed = [this, request] {
        endSend(request, false);
        showStatus(tr("Network connection failed. Try again later."), FailureStatusMs);
    };
    connect(request, &BaseAPI::error, this, failed);
    connect(request, &BaseAPI::authenticationError, this, failed);
    syncButton->connectApi(request);
}

void CommentEditor::endSend(BaseAPI *request, bool sent)
{
    qDebug() << "CommentEditor: send" << (sent ? "succeeded" : "failed");
    m_sending = nullptr;
    textEdit->setReadOnly(false);
    for (QWidget *control :
         {static_cast<QWidget *>(attachButton), static_cast<QWidget *>(micLabel()),
          static_cast<QWidget *>(lineButton)})
        control->setEnabled(true);
    request->deleteLater();
}

void CommentEditor::setToday(Today today)
{
    m_chips.setToday(std::move(today));
}

void CommentEditor::createDropStatus()
{
    m_chips.createDropStatus();
}

void CommentEditor::createDropAssign()
{
    m_chips.createDropAssign();
}

void CommentEditor::createBlockChanges()
{
    m_chips.createBlockChanges();
}

void CommentEditor::createDropWatchers()
{
    m_chips.createDropWatchers();
}
