#include "ticketcreator.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "comments/commenttextedit.h"
#include "comments/syncbutton.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/project.h"
#include "entities/requests/ticketcategorypostapi.h"
#include "entities/user.h"
#include "tasks/comboboxicon.h"
#include "tasks/requests/postticketsapi.h"
#include "tasks/ticketcategorytableview.h"
#include "tasks/ticketnameeditcompleter.h"
#include "widgets/clickablelabel.h"
#include "widgets/elidedlabel.h"
#include "widgets/eventfilters.h"
#include "widgets/fontello.h"
#include "widgets/fontellobutton.h"
#include "widgets/pixmaputils.h"
#include "widgets/taglabel.h"
#include "widgets/uimetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QCompleter>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

const QColor kControlColor(0x66, 0x65, 0x76);
const QColor kBugColor(0xc4, 0x45, 0x12);
const QColor kTagButtonColor(0x58, 0x58, 0x58);
constexpr int kBugGlyph = 0xf188;
constexpr int kPriorities = 8;

// The glyph pixel size and the icon buttons' side of the toolkit.
int glyphSize()
{
    return iconFontPixelSize;
}

int iconSide()
{
    return roundButtonSize.width();
}

QStringList priorityIcons()
{
    QStringList icons;
    for (int n = kPriorities; n >= 1; --n)
        icons << QStringLiteral(":/assets/images/priorities/%1.svg").arg(n);
    return icons;
}

QString creatorStyleSheet()
{
    const QString radius = QString::number(scaledPx(1) + scaledPx(4));
    return QStringLiteral(
               "TicketCreator { background-color: %3; border: 0px solid transparent; }\n"
               "TicketCreator QFrame#commentEditorReplyFrame { background-color: white; }\n"
               "TicketCreator QFrame#commentEditorFrame { background-color: white; "
               "border-radius: %4px; border: %5px solid %6; }\n"
               "TicketCreator QWidget#TicketCreatorControlsWidget { background-color: %7; "
               "border-bottom-right-radius: %4;border-bottom-left-radius: %4 }\n"
               "TicketCreator QWidget#commentEditorAttachmentsWidget { background-color: "
               "transparent; border-top-right-radius: %4;border-top-left-radius: %4 }\n"
               "TicketCreator QPushButton#sendTicketCommentButton { background: %8; color: white; "
               "border-radius: %4px; border-width: 0px;border-color: transparent; padding-top: "
               "%2px; padding-bottom: %2px;padding-left: %1px; padding-right: %1px; }")
        .arg(QString::number(scaledPx(26)), QStringLiteral("0"), QStringLiteral("transparent"),
             radius, QString::number(std::max(1, scaledPx(1))), QStringLiteral("#dbdbdb"),
             QColor(0xfa, 0xfa, 0xfa).name(QColor::HexArgb),
             QColor(0x38, 0x6a, 0xb3).name(QColor::HexArgb));
}

// The lowest height of the input: four lines of text.
int fourLinesHeight(const CommentTextEdit *input)
{
    std::unique_ptr<QTextDocument> document(input->document()->clone());
    document->setPlainText(QStringLiteral("j\nj\nj\nj\n"));
    document->setPageSize(QSizeF(-1, -1));
    return int(document->documentLayout()->documentSize().height());
}

void styleIconButton(ClickableLabel *button, const QColor &color)
{
    button->setFixedSize(iconSide(), iconSide());
    button->setTextColor(color);
    button->setHoverTextColor(color);
    button->setBackgroundColor(Qt::transparent);
}

} // namespace

TicketCreator::TicketCreator(QWidget *parent, VoiceRecorderDevice *microphone)
    : BaseEditor(parent, microphone)
    , m_manageTagsButton(new ClickableLabel(this))
    , m_projectLogo(new QLabel(this))
    , m_addTagButton(new ClickableLabel(this))
    , m_tag(new TagLabel(this))
    , m_subject(new TicketNameEditCompleter(this))
    , m_bugButton(new ClickableLabel(this))
    , m_priority(new ComboBoxIcon(this))
    , m_header(new QWidget(this))
    , m_textArea(new QWidget(this))
    , m_statusLabel(new QLabel(this))
{
    styleMembers();
    styleBaseChildren();
    buildLayout();
    applyStyle();
    connectHeader();
    connectCompleterPopup();
    connectEditor();
    m_lowestHeight = 4 * scaledPx(5) + scaledPx(40) + scaledPx(76) + iconSide() + m_textMinHeight;
    followTextHeight(textEdit->minimumTextHeight());
    m_subject->setFocus();
}

TicketCreator::~TicketCreator()
{
    // The children's last events (a focus leaving, a chip hiding) and
    // signals must not reach a creator that is half gone.
    qDeleteAll(m_filters);
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
}

bool TicketCreator::isOwner()
{
    return Globals::instance().options()->currentUser().isOwner();
}

bool TicketCreator::isCreating() const
{
    return m_create && m_create->isBusy();
}

// --- Construction ------------------------------------------------------------

void TicketCreator::styleMembers()
{
    QFont tagFont = m_tag->font();
    tagFont.setFamily(QStringLiteral("Fontello"));
    for (ClickableLabel *button : {m_manageTagsButton, m_addTagButton}) {
        styleIconButton(button, kTagButtonColor);
        button->setFont(tagFont);
        button->setAlignment(Qt::AlignCenter);
        button->setFocusProxy(m_subject);
    }
    m_manageTagsButton->setObjectName(QStringLiteral("ticketCreatorManageTags"));
    m_manageTagsButton->setEnabled(false);
    m_addTagButton->setObjectName(QStringLiteral("ticketCreatorAddTag"));
    m_addTagButton->setText(Fontello::glyph(Fontello::More));
    m_addTagButton->hide();

    m_projectLogo->setObjectName(QStringLiteral("ticketCreatorLogo"));
    m_projectLogo->setFixedSize(iconSide(), iconSide());
    m_tag->setObjectName(QStringLiteral("ticketCreatorTag"));
    m_tag->hide();

    m_subject->setObjectName(QStringLiteral("ticketCreatorSubject"));
    m_subject->setPlaceholderText(tr(" Subject (optional)"));
    m_subject->setMaxLength(TicketNameEditCompleter::kMaxLength);
    m_subject->setStyleSheet(QStringLiteral("padding-left: 0px; border-color: transparent;"));

    m_bugButton->setObjectName(QStringLiteral("ticketCreatorBug"));
    m_bugButton->applyDefaultFont(glyphSize());
    styleIconButton(m_bugButton, kControlColor);
    m_bugButton->setAlignment(Qt::AlignCenter);
    setBugColor(kControlColor);

    m_priority->setObjectName(QStringLiteral("ticketCreatorPriority"));
    m_priority->setFixedHeight(iconSide());
    m_priority->setIcons(priorityIcons());

    m_header->setObjectName(QStringLiteral("HeaderControlsWidget"));
    m_header->setCursor(Qt::ArrowCursor);

    m_statusLabel->setObjectName(QStringLiteral("ticketCreatorStatus"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setStyleSheet(QStringLiteral("color: #666576; background: transparent;"));
}

void TicketCreator::styleBaseChildren()
{
    m_sendButton->setObjectName(QStringLiteral("sendTicketCommentButton"));
    m_sendButton->setText(tr("Create"));
    m_sendButton->setMinimumSize(scaledPx(100), scaledPx(40));
    m_sendButton->setCursor(Qt::PointingHandCursor);

    attachButton->setObjectName(QStringLiteral("attachLabel"));
    attachButton->setSize(iconSide());
    attachButton->setColor(kControlColor);
    attachButton->setHoverTextColor(kControlColor);

    micLabel()->applyDefaultFont(glyphSize());
    styleIconButton(micLabel(), kControlColor);
    micLabel()->setAlignment(Qt::AlignCenter);
    setMicLabel();
    loadIndicatorPixmap();

    syncButton->setFixedSize(iconSide(), iconSide());
    syncButton->setEnabledState(false);

    m_textMinHeight = fourLinesHeight(textEdit);
    textEdit->setMinHeight(m_textMinHeight);
    textEdit->setMaxHeight(maximumHeight());
    textEdit->clearAll();

    const QList<QWidget *> replyWidgets {replyAuthorLabel(), replyTextLabel(),
                                         replyThumbnailLabel(), replyCloseButton(),
                                         replyIconButton()};
    for (QWidget *reply : replyWidgets) {
        reply->hide();
        reply->setEnabled(false);
    }
}

void TicketCreator::buildLayout()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusProxy(textEdit);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, scaledPx(22), 0, scaledPx(22));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("commentEditorFrame"));
    outer->addWidget(frame);

    auto *column = new QVBoxLayout(frame);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_header);

    auto *separatorRow = new QHBoxLayout;
    separatorRow->setContentsMargins(scaledPx(32), 0, scaledPx(32), 0);
    auto *separator = new QFrame(frame);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFrameShape(QFrame::Box);
    const int line = std::min(scaledPx(1), 1);
    separator->setFixedHeight(line);
    separator->setLineWidth(line);
    separatorRow->addWidget(separator, 1);
    column->addLayout(separatorRow);

    attachmentArea()->setObjectName(QStringLiteral("commentEditorAttachmentsWidget"));
    attachmentArea()->layout()->setSpacing(0);
    attachmentArea()->layout()->setContentsMargins(scaledPx(6), 0, 0, 0);
    column->addWidget(attachmentArea());

    auto *body = new QVBoxLayout;
    body->setSpacing(0);
    body->setContentsMargins(0, 0, 0, 0);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(m_textArea);
    body->addLayout(textRow);
    auto *controlsColumn = new QVBoxLayout;
    controlsColumn->setSpacing(0);
    controlsColumn->setContentsMargins(0, 0, 0, 0);
    controlsColumn->addStretch();
    controlsColumn->addWidget(controlsWidget);
    body->addLayout(controlsColumn);
    column->addLayout(body);

    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, scaledPx(5) - scaledPx(1), scaledPx(12),
                               scaledPx(5) - scaledPx(1));
    header->addWidget(m_manageTagsButton);
    header->addWidget(m_projectLogo);
    header->addWidget(m_addTagButton);
    header->addWidget(m_tag);
    header->addWidget(m_subject, 1);
    header->addWidget(m_bugButton);
    header->addWidget(m_priority);
    header->addSpacing(scaledPx(30));

    m_textArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_textArea->setCursor(Qt::IBeamCursor);
    auto *text = new QHBoxLayout(m_textArea);
    text->setContentsMargins(scaledPx(4), scaledPx(12), scaledPx(32), 0);
    text->addSpacing(scaledPx(32));
    text->addWidget(textEdit);
    // The description was made before the header: without this, Tab in the
    // subject would leave the creator for the window's next control.
    setTabOrder(m_subject, textEdit);

    controlsWidget->setObjectName(QStringLiteral("TicketCreatorControlsWidget"));
    controlsWidget->setCursor(Qt::ArrowCursor);
    auto *controls = new QHBoxLayout(controlsWidget);
    controls->setContentsMargins(0, scaledPx(5), scaledPx(12), scaledPx(5));
    controls->addSpacing(scaledPx(32));
    controls->addWidget(micLabel());
    controls->addWidget(attachButton);
    controls->addWidget(lineButton);
    controls->addWidget(syncButton);
    // What went wrong with the last send stays here for a while.
    controls->addWidget(m_statusLabel, 1);
    controls->addWidget(m_sendButton);
}

void TicketCreator::applyStyle()
{
    auto *dropShadow = new QGraphicsDropShadowEffect(this);
    dropShadow->setOffset(0, 0);
    dropShadow->setColor(QColor(0, 0, 0, 30));
    dropShadow->setBlurRadius(scaledPx(7));
    setGraphicsEffect(dropShadow);
    setStyleSheet(creatorStyleSheet());
}

void TicketCreator::watch(QObject *watched, QEvent::Type type,
                          const std::function<bool(QEvent *)> &handler)
{
    auto *filter = new EventFilter(this, type, handler);
    watched->installEventFilter(filter);
    m_filters << filter;
}

void TicketCreator::connectHeader()
{
    connect(m_subject, &TicketNameEditCompleter::addtag, this, &TicketCreator::onAddTagShown);
    connect(m_subject, &TicketNameEditCompleter::allComplitition, this,
            &TicketCreator::offerTagManager);
    watch(m_subject, QEvent::FocusIn, [this](QEvent *) {
        offerTagManager();
        return false;
    });
    watch(m_subject, QEvent::FocusOut, [this](QEvent *) {
        hideTagButtons();
        showLogo();
        return false;
    });
    connect(m_manageTagsButton, &ClickableLabel::clicked, this,
            &TicketCreator::manageTagsRequested);
    connect(m_addTagButton, &ClickableLabel::clicked, this, &TicketCreator::addCategory);
    connect(m_subject->completer(), qOverload<const QString &>(&QCompleter::activated), this,
            &TicketCreator::showTag);
    watch(m_tag, QEvent::Hide, [this](QEvent *) {
        m_subject->setTagMode(false);
        return true;
    });
    connect(m_bugButton, &ClickableLabel::clicked, this, &TicketCreator::toggleBug);
}

void TicketCreator::connectCompleterPopup()
{
    TicketCategoryTableView *popup = m_subject->popupView();
    watch(popup, QEvent::Move, [this, popup](QEvent *event) {
        event->ignore();
        const QRect header = m_header->geometry();
        popup->move(mapToGlobal(QPoint(header.x(), header.bottom() + scaledPx(22))));
        return true;
    });
    watch(popup, QEvent::Show, [this, popup](QEvent *) {
        popup->fitToContents();
        if (m_addTagButton->isVisible())
            showLogo();
        return true;
    });
}

void TicketCreator::connectEditor()
{
    m_textArea->installEventFilter(
        new MouseEventFilter(this, QEvent::MouseButtonPress, [this](QMouseEvent *event) {
            if (!event || event->button() != Qt::LeftButton)
                return false;
            textEdit->setFocus(Qt::OtherFocusReason);
            return true;
        }));
    connect(textEdit, &CommentTextEdit::backTabPressed, this,
            [this] { m_subject->setFocus(Qt::OtherFocusReason); });
    connect(m_sendButton, &QPushButton::clicked, this, &TicketCreator::onSend);
    connect(textEdit, &CommentTextEdit::editFinished, this, &TicketCreator::onSend);
    connect(textEdit, &CommentTextEdit::heightChanged, this, &TicketCreator::followTextHeight);

    // The creator's own status line, cleared when its time is up.
    connect(this, &BaseEditor::statusShowed, m_statusLabel, &QLabel::setText);
    connect(this, &BaseEditor::statusCleared, m_statusLabel, &QLabel::clear);
    connect(&statusTimer, &QTimer::timeout, this, &BaseEditor::clearStatus);

    if (SocketIO *socket = Globals::instance().socketIO()) {
        connect(socket, &SocketIO::socketClosed, syncButton, &SyncButton::enterAnimation);
        connect(socket, &SocketIO::socketConnected, syncButton, &SyncButton::exitAnimation);
    } else {
        qWarning() << "TicketCreator: no realtime client, the connection state is not shown";
    }
}

// --- Header ------------------------------------------------------------------

void TicketCreator::offerTagManager()
{
    if (!isOwner())
        return;
    m_manageTagsButton->setEnabled(true);
    m_manageTagsButton->setText(Fontello::glyph(Fontello::Tag));
}

void TicketCreator::hideTagButtons()
{
    m_manageTagsButton->clear();
    m_manageTagsButton->setEnabled(false);
    m_addTagButton->hide();
}

// The logo stays away while no project is known.
void TicketCreator::showLogo()
{
    m_projectLogo->setVisible(m_projectLogo->isEnabled());
    m_addTagButton->hide();
}

void TicketCreator::onAddTagShown(bool hide)
{
    if (!isOwner())
        return;
    m_projectLogo->setVisible(hide && m_projectLogo->isEnabled());
    m_addTagButton->setVisible(!hide);
}

void TicketCreator::showTag(const QString &name)
{
    m_tag->setText(name);
    m_tag->show();
    m_subject->setTagMode(true);
}

void TicketCreator::hideTag()
{
    m_tag->setText(QString());
    m_tag->hide();
}

void TicketCreator::toggleBug()
{
    setBugColor(m_isBug ? kControlColor : kBugColor);
    m_isBug = !m_isBug;
}

void TicketCreator::setBugColor(const QColor &color)
{
    const int base = baseFontPixelSize;
    const QMargins margins(scaledPx(2), scaledPx(2), int(base / 15.0 + scaledPx(2)),
                           int(1.25 * base / 15.0 + scaledPx(2)));
    const QPixmap glyph = PixmapUtils::iconFontPixmap(kBugGlyph, glyphSize(), color, margins, false,
                                                      m_bugButton->devicePixelRatioF());
    const QPixmap turned = PixmapUtils::rotatedPixmap(glyph, false, false, 90);
    m_bugButton->setPixmaps(turned, turned);
}

// --- Project and tags --------------------------------------------------------

void TicketCreator::setProjectId(int projectId)
{
    if (projectId != m_projectId)
        clearData();
    disconnect(m_logoConnection);
    m_projectId = projectId;
    Project *project = projectId == -1 ? nullptr : Globals::instance().projectById(projectId);
    if (!project) {
        m_projectLogo->hide();
        m_projectLogo->setEnabled(false);
        return;
    }
    m_projectLogo->setEnabled(true);
    m_projectLogo->show();
    const qreal ratio = devicePixelRatioF();
    paintLogo(ratio);
    m_logoConnection
        = connect(project, &EntityBase::dataUpdated, this, [this, ratio] { paintLogo(ratio); });
}

void TicketCreator::paintLogo(qreal ratio)
{
    const Project *project = Globals::instance().projectById(m_projectId);
    if (!project || m_projectId == -1)
        return;
    const int side = int(std::lround(iconSide() * ratio));
    QPixmap logo = project->logo(QSize(side, side), true);
    logo.setDevicePixelRatio(ratio);
    m_projectLogo->setPixmap(logo);
}

void TicketCreator::setCategories(const QStringList &names, const QList<int> &ids)
{
    showLogo();
    if (names == m_categoryNames)
        return;
    m_categoryNames = names;
    m_categoryIds = ids;
    if (!m_tag->isVisible() || !names.contains(m_tag->text()))
        hideTag();
    m_subject->setCompletionList(names);
    showLogo();
    hideTagButtons();
}

void TicketCreator::addCategory()
{
    const QString name = m_subject->text();
    if (isOwner() && m_projectId != -1 && !name.isEmpty()) {
        auto *api = new TicketCategoryPostAPI(this);
        connect(api, &BaseAPI::finished, this, [this, api] {
            onCategoryAdded(api);
            api->deleteLater();
        });
        connect(api, &BaseAPI::error, this, [this](BaseAPI *failed) {
            qWarning().noquote() << "TicketCreator: the tag was not created, status"
                                 << failed->statusCode() << failed->errorMessage();
            showStatus(tr("The tag could not be created. Try again later."), StatusMs);
            failed->deleteLater();
        });
        enqueueApiRequest(api, m_projectId, name, 0);
    } else if (m_projectId == -1) {
        showStatus(tr("Choose a project for the new tag."), StatusMs);
    }
    showLogo();
}

void TicketCreator::onCategoryAdded(BaseAPI *api)
{
    emit tagCreated();
    const QString name = static_cast<TicketCategoryPostAPI *>(api)->name();
    if (!name.isEmpty())
        showTag(name);
}

// --- Height ------------------------------------------------------------------

void TicketCreator::followTextHeight(int height)
{
    attachmentArea()->adjustSize();
    const int attachments = attachmentArea()->isVisibleTo(this) ? attachmentArea()->height() : 0;
    textHeightPending = true;
    const int lowest = m_lowestHeight;
    setFixedHeight(std::max(
        lowest, attachments + std::max(height, m_textMinHeight) + lowest - m_textMinHeight));
}

// --- Composing and sending ---------------------------------------------------

void TicketCreator::clearData()
{
    clear();
    m_subject->clear();
    setBugColor(kControlColor);
    m_isBug = false;
    m_priority->setDropIndex(DefaultPriorityRow);
    m_priority->setCurrentIndex(DefaultPriorityRow);
}

int TicketCreator::categoryIdToSend() const
{
    if (!m_tag->isVisibleTo(m_header) || m_categoryNames.size() != m_categoryIds.size())
        return -1;
    const int position = m_categoryNames.indexOf(m_tag->text());
    return position < 0 ? -1 : m_categoryIds.at(position);
}

void TicketCreator::onSend()
{
    textEdit->setFocus(Qt::OtherFocusReason);
    if (isCreating()) {
        qDebug() << "TicketCreator::onSend: a task is being created, the send waits for it";
        return;
    }
    SocketIO *socket = Globals::instance().socketIO();
    if (!socket || !socket->isConnected()) {
        showStatus(tr("Not connected to the service. Try again later."), StatusMs);
        return;
    }
    if (m_projectId == -1) {
        showStatus(tr("Choose a project for the new task."), StatusMs);
        return;
    }
    QString html;
    if (composeCommentHtml(&html) != Draft::Ready)
        return;
    auto *api = new PostTicketsAPI(this);
    m_create = api;
    connect(api, &BaseAPI::finished, this, [this, api] { onCreated(api); });
    connect(api, &BaseAPI::error, this, [this, api] { onCreateFailed(api); });
    syncButton->connectApi(api);
    enqueueApiRequest(api, m_projectId, m_subject->text(), html,
                      priorityWeight(m_priority->currentIndex()), m_isBug, categoryIdToSend());
}

void TicketCreator::onCreated(PostTicketsAPI *api)
{
    api->deleteLater();
    clearData();
    hideTag();
    const int id = api->createdId();
    if (id > 0)
        emit goToTicket(id);
    else
        qWarning() << "TicketCreator: the service created a task without telling its id";
}

void TicketCreator::onCreateFailed(PostTicketsAPI *api)
{
    api->deleteLater();
    qWarning().noquote() << "TicketCreator: the task was not created, status" << api->statusCode()
                         << api->errorMessage();
    // A reply without the new task is not a network failure: say what came.
    const bool unreadable = api->networkError() == QNetworkReply::UnknownContentError
        && api->statusCode() >= 200 && api->statusCode() < 300;
    showStatus(unreadable ? api->errorMessage() : tr("Network connection failed. Try again later."),
               StatusMs);
}

void TicketCreator::showEvent(QShowEvent *event)
{
    BaseEditor::showEvent(event);
    emit visibleChanged();
}

void TicketCreator::hideEvent(QHideEvent *event)
{
    BaseEditor::hideEvent(event);
    emit visibleChanged();
}
