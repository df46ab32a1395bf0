#include "commentspage.h"

#include "ui_mainform.h"

#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentitem.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"
#include "comments/commentvideolabel.h"
#include "core/desktopopener.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/project.h"
#include "entities/requests/commentreadapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/ticketchangebugapi.h"
#include "entities/requests/ticketchangenameapi.h"
#include "entities/requests/ticketchangepriorityapi.h"
#include "entities/requests/ticketchangestaredapi.h"
#include "entities/requests/ticketchangestaredcommentapi.h"
#include "entities/ticket.h"
#include "gallery/displayimage.h"
#include "gallery/displayvideo.h"
#include "mainwindow/mainformrequests.h"
#include "pickers/comboboxassignmodel.h"
#include "pickers/dropbase.h"
#include "platform/media/mediaplayer.h"
#include "tasks/currenttaskbar.h"
#include "tasks/hintwidget.h"
#include "tasks/ticketnameeditcompleter.h"
#include "widgets/clickablelabel.h"
#include "widgets/commandkey.h"
#include "widgets/delayedpixmap.h"
#include "widgets/doublepress.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

using mainform::sendOnce;

namespace {

// Icon-font glyphs and colours of the header's marks.
constexpr ushort starOnGlyph = 0xe811;
constexpr ushort starOffGlyph = 0xe814;
constexpr ushort bugOnGlyph = 120;
constexpr ushort bugOffGlyph = 114;
const QColor markOnColor(0xc4, 0x45, 0x12);
const QColor markOffColor(Qt::gray);

// Priority weights run from 22 (index 1) to 29 (index 8); the pop-up lists
// them from the highest down, so row r stands for index 8 - r.
constexpr int priorityWeightBase = 21;
constexpr int highestPriorityWeight = 29;

// How long a second Escape may follow the first.
constexpr int doubleEscapeWindowMs = 750;
// How long the message of a refused or failed header change stays.
constexpr int headerFailureShownMs = 4000;

// The schemes a comment's link may open with.
bool isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto"));
}

} // namespace

// The page's texts belong to the main form's translations.
CommentsPage::CommentsPage(Ui::MainForm *ui, CommentsModel *model, CommentsAPI *api,
                           CommentItemCacheDelegate *delegate, Form form, QWidget *host)
    : QObject(host)
    , ui(ui)
    , m_host(host)
    , m_model(model)
    , m_api(api)
    , m_delegate(delegate)
    , m_form(std::move(form))
{
    createStatusStrip();
    m_escape = new DoublePress(doubleEscapeWindowMs, this);
    m_escape->window()->setObjectName(QStringLiteral("doubleEscapeTimer"));
    connect(m_escape, &DoublePress::expired, this, &CommentsPage::clearStatus);
    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(headerFailureShownMs);
    connect(m_statusTimer, &QTimer::timeout, this, &CommentsPage::clearStatus);
}

void CommentsPage::setClock(AnimationClock *clock)
{
    m_escape->setClock(clock);
}

void CommentsPage::createStatusStrip()
{
    m_statusFrame = new QLabel(ui->ticketCommentsPage);
    m_statusFrame->setObjectName(QStringLiteral("commentEditorStatusFrame"));
    auto *layout = new QHBoxLayout(m_statusFrame);
    layout->setContentsMargins(0, px2, 0, px2);
    m_statusLabel = new QLabel(m_statusFrame);
    m_statusLabel->setObjectName(QStringLiteral("commentEditorStatusLabel"));
    layout->addWidget(m_statusLabel, 0, Qt::AlignHCenter);
    m_statusFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_statusFrame->setFixedHeight(m_statusLabel->sizeHint().height() + 2 * px2);
    m_statusFrame->hide();
    // Service messages are shown as written.
    m_statusLabel->setTextFormat(Qt::PlainText);
}

// Made once the form's other parts exist: the page's filters and
// connections follow theirs.
void CommentsPage::connectPage()
{
    connectHeader();
    connectEditor();
    connectComments();
}

void CommentsPage::connectHeader()
{
    connect(ui->star, &ClickableLabel::clicked, this, [this] {
        if (const Ticket *ticket = openTicket())
            sendTicketStar(!ticket->isStarred());
    });
    connect(ui->bug, &ClickableLabel::clicked, this, &CommentsPage::toggleTicketBug);
    connect(ui->priorityLabel, &ClickableLabel::clicked, this, &CommentsPage::togglePriorityDrop);
    connect(ui->ticketNameLabel, &QLineEdit::editingFinished, this, &CommentsPage::renameTicket);
    ui->ticketCommentsPage->installEventFilter(this);
    ui->ticketNameLabel->installEventFilter(this);
    ui->bug->installEventFilter(this);
    ui->priorityLabel->installEventFilter(this);
}

void CommentsPage::connectEditor()
{
    CommentEditor *editor = ui->commentEditor;
    connect(editor, &CommentEditor::backTabPressed, this, [this] {
        if (!ui->ticketNameLabel->isReadOnly())
            ui->ticketNameLabel->setFocus(Qt::BacktabFocusReason);
    });
    connect(editor, &BaseEditor::statusShowed, this, &CommentsPage::showStatus);
    connect(editor, &BaseEditor::statusCleared, this, &CommentsPage::clearStatus);
    connect(editor, &BaseEditor::resized, this, &CommentsPage::updateStatusGeometry);
    connect(editor, &BaseEditor::replyModeFinished, this,
            [this] { moveCommentEditorTo(lastCommentRowTop() + px10); });
    connect(editor, &BaseEditor::heightTextChanged, this, &CommentsPage::onEditorHeightChanged);
    connect(editor, &BaseEditor::userTyped, this, [this] {
        const int rows = m_model->rowCount();
        if (rows >= 2)
            ui->commentsView->update(m_model->index(rows - 2, 0));
    });
    connect(ui->commentsView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CommentsPage::placeOverlays);
    ui->commentsView->viewport()->installEventFilter(this);
}

void CommentsPage::connectComments()
{
    connect(m_delegate, &CommentItemCacheDelegate::commentRead, this, &CommentsPage::readComment);
    connect(m_delegate, &CommentItemCacheDelegate::commentStar, this,
            &CommentsPage::starCommentSection);
    connect(m_delegate, &CommentItemCacheDelegate::commentReply, this,
            &CommentsPage::replyToComment);
    connect(m_delegate, &CommentItemCacheDelegate::commentItemContentActivate, this,
            &CommentsPage::openCommentContent);
    connect(m_delegate, &CommentItemCacheDelegate::commentHyperlinkActivated, this,
            &CommentsPage::openCommentLink);

    connect(m_model, &CommentsModel::invalidate, this, [this] {
        const Ticket *ticket = m_form.openTask() != -1 ? openTicket() : nullptr;
        if (!ticket)
            return;
        ui->commentEditor->clearId();
        enqueueApiRequest(m_api, ticket->number());
    });
    connect(m_api, &BaseAPI::finished, this, &CommentsPage::onCommentsLoaded);
    connect(m_api, &BaseAPI::error, ui->commentsView,
            [this] { ui->commentsView->setUpdatesEnabled(true); });
    connect(m_api, &CommentsAPI::countCommentsStar, this,
            [this](int count) { m_starCount = count; });
}

bool CommentsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (filterKey(watched, event) || paintHeaderMark(watched, event))
        return true;
    if (event->type() == QEvent::Resize && watched == ui->commentsView->viewport())
        centreOverlays();
    return QObject::eventFilter(watched, event);
}

Ticket *CommentsPage::openTicket() const
{
    const int id = m_form.openTask();
    return id >= 0 ? Globals::instance().ticketById(id) : nullptr;
}

bool CommentsPage::isCurrent() const
{
    return ui->ticketsStackedWidget->currentWidget() == ui->ticketCommentsPage;
}

// --- Header marks ------------------------------------------------------------

// The header of the task's page: its project's logo, number, tag and name,
// the star, the bug flag and the priority. Returns the priority shown (a
// task without one shows the lowest).
int CommentsPage::showTaskHeader(const Ticket &ticket)
{
    const qreal ratio = m_host->devicePixelRatioF();
    const int logoSide = static_cast<int>(std::lround(scaledPx(32) * ratio));
    if (const Project *project = Globals::instance().projectById(ticket.idProject())) {
        QPixmap logo = project->logo(QSize(logoSide, logoSide), false);
        logo.setDevicePixelRatio(ratio);
        ui->projectLogo->setPixmap(logo);
        ui->projectLogo->show();
    } else {
        ui->projectLogo->hide();
    }
    ui->number->setText(QString::number(ticket.number()));
    if (!ticket.tag1().isEmpty()) {
        ui->tag->setText(ticket.tag1());
        ui->tag->show();
        ui->ticketNameLabel->setTagModeQuiet(true);
    } else {
        ui->tag->hide();
        ui->ticketNameLabel->setTagModeQuiet(false);
    }
    ui->tag->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (ticket.name().isEmpty())
        ui->tag->hideArrow();
    else
        ui->tag->showArrow();
    ui->ticketNameLabel->setInitialText(ticket.name());

    QFont glyphFont = ui->star->font();
    glyphFont.setFamily(QStringLiteral("Fontello"));
    glyphFont.setPixelSize(commentsBarHeight());
    glyphFont.setStyleStrategy(QFont::PreferAntialias);
    const QSize markSize(scaledPx(40), scaledPx(30));
    ui->star->setFixedSize(markSize);
    ui->star->setBackgroundColor(Qt::transparent);
    ui->star->setFont(glyphFont);
    setStarGlyph(ticket.isStarred());
    ui->star->setHoverTextColor(QColor(0xc4, 0x45, 0x12));

    ui->bug->setFixedSize(markSize);
    ui->bug->setBackgroundColor(Qt::transparent);
    setBugPicture(ticket.isBug());

    int priority = ticket.priorityIndex();
    if (priority < 1) {
        qWarning().noquote() << QStringLiteral("something is off with ticket %1 priority... %2")
                                    .arg(ticket.number())
                                    .arg(priority);
        priority = 1;
    }
    ui->priorityLabel->setFixedSize(markSize);
    ui->priorityLabel->setBackgroundColor(Qt::transparent);
    setPriorityPicture(priority);
    return priority;
}

void CommentsPage::setStarGlyph(bool starred)
{
    ui->star->setText(QString(QChar(starred ? starOnGlyph : starOffGlyph)));
    ui->star->setTextColor(starred ? markOnColor : markOffColor);
}

void CommentsPage::setBugPicture(bool bug)
{
    const int side = commentsBarHeight();
    ui->bug->setPixmap(PixmapUtils::rotatedIconFontPixmap(QChar(bug ? bugOnGlyph : bugOffGlyph),
                                                          QSize(side, side),
                                                          bug ? markOnColor : markOffColor, 0));
}

void CommentsPage::setPriorityPicture(int index)
{
    ui->priorityLabel->setPixmap(
        PixmapUtils::svgIcon(QStringLiteral(":/assets/images/priorities/%1.svg").arg(index),
                             QSize(-1, scaledPx(12)), false, m_host->devicePixelRatioF()));
}

// The header's marks and pictures are drawn centred in the whole label.
bool CommentsPage::paintHeaderMark(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || (watched != ui->bug && watched != ui->priorityLabel))
        return false;
    auto *label = static_cast<QLabel *>(watched);
    QPainter painter(label);
    label->style()->drawItemPixmap(&painter, label->rect(), Qt::AlignCenter,
                                   label->pixmap(Qt::ReturnByValue));
    return true;
}

// --- Header changes ----------------------------------------------------------

void CommentsPage::sendTicketStar(bool starred)
{
    sendOnce<TicketChangeStaredAPI>(
        ui->star, this,
        std::function<void(TicketChangeStaredAPI *)>([this](TicketChangeStaredAPI *api) {
            const int open = m_form.openTask();
            if (open <= 0 || !isCurrent())
                return;
            setStarGlyph(api->isStarred());
            if (api->ticket()->id() == open) {
                qDebug() << "TicketChangeStaredAPI::updateTicket";
                m_form.findTaskPage(mainform::copyOf(api->ticket()));
            }
        }),
        headerFailureHandler(), m_form.openTask(), starred);
}

void CommentsPage::toggleTicketBug()
{
    const Ticket *ticket = openTicket();
    if (!ticket)
        return;
    sendOnce<TicketChangeBugAPI>(
        ui->bug, this, std::function<void(TicketChangeBugAPI *)>([this](TicketChangeBugAPI *api) {
            const bool bug = api->isBug() != 0;
            setBugPicture(bug);
            if (CurrentTaskBar *bar = m_form.taskBar())
                bar->setBug(bug);
        }),
        headerFailureHandler(), ticket->id(), !ticket->isBug());
}

void CommentsPage::togglePriorityDrop()
{
    if (m_priorityDrop) {
        m_priorityDrop->close();
        return;
    }
    auto *drop = new DropProperty(m_host);
    drop->setAttribute(Qt::WA_DeleteOnClose);
    m_priorityDrop = drop;
    drop->setModel(new ComboBoxTicketProperty(drop));
    drop->setItemHeight(scaledPx(30));
    drop->setCurrentIndex(m_priorityRow);
    connect(drop, &DropBase::currentIndexChanged, this, [this, drop](int row) {
        sendTicketPriority(row);
        drop->close();
    });
    const int textWidth = drop->textWidth(QStringLiteral("________________________ALT+8"));
    QWidget *bar = ui->commentsControlBarWidget;
    const QRect label = ui->priorityLabel->geometry();
    const QPoint corner = bar->mapToGlobal(label.bottomRight());
    drop->showDrop(QPoint(corner.x() + px18 - textWidth - px12 - px20, corner.y() - px15),
                   textWidth + px12 + px20, false);
}

void CommentsPage::sendTicketPriority(int row)
{
    const Ticket *ticket = openTicket();
    if (!ticket)
        return;
    const int weight = highestPriorityWeight - row;
    sendOnce<TicketChangePriorityAPI>(
        m_host, this,
        std::function<void(TicketChangePriorityAPI *)>(
            [this, weight](TicketChangePriorityAPI *api) { onTicketPriorityReply(api, weight); }),
        headerFailureHandler(), ticket->id(), weight);
}

// The service took the weight sent: the header and the list follow it.
void CommentsPage::onTicketPriorityReply(TicketChangePriorityAPI *api, int weight)
{
    // After the reply the request holds the task's index as the service has
    // it, -1 when the reply carried no task.
    if (m_form.openTask() <= 0 || !isCurrent() || weight <= 0 || api->priorityWeight() <= 0)
        return;
    const int index = weight - priorityWeightBase;
    m_priorityRow = 8 - index;
    setPriorityPicture(index);
    qDebug() << "TicketChangePriorityAPI::updateTicket";
    m_form.priorityChanged(mainform::copyOf(api->ticket()));
}

void CommentsPage::renameTicket()
{
    TicketNameEditCompleter *field = ui->ticketNameLabel;
    const QString name = field->text().simplified();
    const int ticketId = m_form.openTask();
    if (name.isEmpty() && !field->isPopupVisible()) {
        // No name is no rename: the task's own name shows again.
        field->restoreInitialText();
        return;
    }
    if (name.isEmpty() || field->isPopupVisible() || !field->isTextChanged() || ticketId <= 0)
        return;
    field->setText(field->initialText());
    sendOnce<TicketChangeNameAPI>(
        m_host, this,
        std::function<void(TicketChangeNameAPI *)>([this, ticketId](TicketChangeNameAPI *api) {
            if (!api->isInProgress() && isCurrent())
                m_form.enterTask(ticketId);
        }),
        headerFailureHandler(), ticketId, name);
}

std::function<void(BaseAPI *)> CommentsPage::headerFailureHandler()
{
    return [this](BaseAPI *api) {
        QString message = api->errorMessage();
        if (message.isEmpty())
            message = QCoreApplication::translate("MainForm", "The change could not be saved.");
        qWarning().noquote() << "MainForm: header change failed:" << api->statusCode() << message;
        showStatus(message);
        m_statusTimer->start();
    };
}

// --- Keys of the page --------------------------------------------------------

// Alt+1 ... Alt+8 set the open task's priority; two Escapes within a moment
// leave the page. Escape always goes on to the page. The name field sees a
// key before the page and would type a command key (a digit held with Alt,
// the key of a global hot key), so its keys are watched too; Escape there
// goes on to the page and counts there.
bool CommentsPage::filterKey(QObject *watched, QEvent *event)
{
    const bool page = watched == ui->ticketCommentsPage;
    if ((!page && watched != ui->ticketNameLabel) || event->type() != QEvent::KeyPress
        || !ui->priorityLabel->isVisible())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_8) {
        m_priorityRow = 8 - (key->key() - Qt::Key_0);
        if (!openTicket())
            return false;
        sendTicketPriority(m_priorityRow);
        return true;
    }
    if (!page)
        return isCommandKey(key);
    if (key->key() != Qt::Key_Escape)
        return false;
    if (m_escape->isArmed()) {
        m_escape->reset();
        clearStatus();
        qDebug() << "Double Esc on ticketsComment";
        m_form.leaveTask();
    } else if (m_statusFrame->isHidden()) {
        m_escape->arm();
        showStatus(QCoreApplication::translate("MainForm", "Double-ESC to exit"));
    }
    return false;
}

// --- Status strip ------------------------------------------------------------

void CommentsPage::showStatus(const QString &status)
{
    m_statusTimer->stop();
    m_statusLabel->setText(status);
    updateStatusGeometry();
    m_statusFrame->show();
    m_statusFrame->raise();
}

void CommentsPage::clearStatus()
{
    m_statusTimer->stop();
    m_statusLabel->clear();
    m_statusFrame->hide();
}

void CommentsPage::updateStatusGeometry()
{
    const QWidget *view = ui->commentsView;
    const QRect area(view->mapTo(ui->ticketCommentsPage, QPoint(0, 0)), view->size());
    const QScrollBar *horizontal = ui->commentsView->horizontalScrollBar();
    const int bottom = area.bottom() - (horizontal->isVisible() ? horizontal->height() : 0);
    const int right = area.right() - ui->commentsView->verticalScrollBar()->width();
    const int height = m_statusFrame->sizeHint().height();
    m_statusFrame->setGeometry(
        QRect(QPoint(area.left(), bottom - height + 1), QPoint(right, bottom)));
}

// --- Comments ----------------------------------------------------------------

void CommentsPage::onCommentsLoaded()
{
    ui->commentsView->setUpdatesEnabled(true);
    ui->ticketsStackedWidget->setCurrentWidget(ui->ticketCommentsPage);
    ui->hintWidget->clearHint();
    ui->commentEditor->setTicketId(m_form.openTask());
    ui->commentEditor->setFocus(Qt::OtherFocusReason);
    ui->commentsView->scrollToBottom();
    placeOverlaysOfEmptyThread();
}

void CommentsPage::readComment(const CommentItem &item)
{
    if (!item.comment)
        return;
    const QPointer<Comment> comment(item.comment);
    sendOnce<CommentReadAPI>(
        m_host, this, std::function<void(CommentReadAPI *)>([comment](CommentReadAPI *) {
            if (!comment)
                return;
            comment->setIsRead(true);
            emit comment->dataUpdated();
            if (Ticket *ticket = Globals::instance().ticketById(comment->idIssue()))
                ticket->decrementUnreadEvents();
        }),
        nullptr, item.comment->id());
}

// A section's star; the task's star follows its first and its last starred
// section.
void CommentsPage::starCommentSection(const CommentItem &item)
{
    if (!item.comment)
        return;
    const QPointer<Comment> comment(item.comment);
    const QString uid = item.dataUid;
    const bool starred = !item.comment->hasSection(uid);
    sendOnce<TicketChangeStaredCommentAPI>(
        m_host, this,
        std::function<void(TicketChangeStaredCommentAPI *)>(
            [this, comment, uid, starred](TicketChangeStaredCommentAPI *api) {
                // A reply without the comment leaves the section as it was.
                if (!comment || api->isStarred() != starred)
                    return;
                const Ticket *ticket = openTicket();
                const bool taskStarred = ticket && ticket->isStarred();
                comment->toggleSection(uid);
                const bool has = comment->hasSection(uid);
                const int count = m_starCount + (has ? 1 : -1);
                m_starCount = std::max(0, count);
                if (ticket && ((count <= 0 && taskStarred) || (has && !taskStarred)))
                    sendTicketStar(has);
                emit comment->dataUpdated();
            }),
        nullptr, item.comment->id(), uid, starred);
}

void CommentsPage::replyToComment(const CommentItem &item)
{
    BaseEditor *editor = Globals::instance().commentEditor();
    if (!editor || !item.comment)
        return;
    DelayedPixmap thumbnail;
    if (item.file)
        thumbnail.setPixmap(item.file->thumbnail());
    editor->replyComment(item.comment->idIssue(), item.comment->id(), item.dataUid,
                         item.comment->authorName(), item.html, item.file ? &thumbnail : nullptr);
}

void CommentsPage::openCommentContent(const CommentItem &item)
{
    if (!item.comment || !item.file)
        return;
    if (item.type == CommentItem::Image) {
        auto *viewer = new DisplayImage(item.file->fileUrl(), item.comment->idUser(),
                                        item.comment->dtaCreate(), m_host);
        viewer->setFileName(item.file->baseName());
        viewer->setWindowTitle(item.file->baseName());
        viewer->show();
    } else if (item.type == CommentItem::Video) {
        openCommentVideo(item);
    }
}

// A video opened from its row plays full screen through a label of its own,
// never shown; the label and its player go when the viewer goes.
void CommentsPage::openCommentVideo(const CommentItem &item)
{
    auto *label = new CommentVideoLabel(item.file->fileUrl(), item.comment->idUser(),
                                        item.comment->dtaCreate(), m_host);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->hide();
    label->setFileName(item.file->fileName());
    label->startPlay();
    if (DisplayVideo *viewer = label->displayFullScreen())
        connect(viewer, &QObject::destroyed, label, &QObject::deleteLater);
    else
        label->deleteLater();
}

// Links of other people's comments reach the desktop's handler only for
// web and mail addresses.
void CommentsPage::openCommentLink(const QString &url)
{
    const QUrl link(url, QUrl::StrictMode);
    if (!isOpenableLink(link)) {
        qWarning().noquote() << "MainForm::openCommentLink: refused a link that is no web or"
                                " mail address:"
                             << url.left(200);
        return;
    }
    openInDesktop(link);
}

// --- Editor and header placement ---------------------------------------------

int CommentsPage::lastCommentRowTop() const
{
    const int rows = m_model->rowCount();
    return rows > 0 ? ui->commentsView->visualRect(m_model->index(rows - 1, 0)).top() : 0;
}

// y in the view's viewport.
void CommentsPage::moveCommentEditorTo(int y)
{
    QWidget *editor = ui->commentEditor;
    const QPoint at = ui->commentsView->viewport()->mapTo(editor->parentWidget(), QPoint(0, y));
    editor->move(editor->x(), at.y());
}

void CommentsPage::placeOverlays()
{
    if (m_model->rowCount() == 0) {
        placeOverlaysOfEmptyThread();
        return;
    }
    const BaseEditor *editor = ui->commentEditor;
    if (!editor->isReplyMode() || editor->isAtBottom())
        moveCommentEditorTo(lastCommentRowTop() + px10);
    else if (editor->replyRow() != -1)
        moveCommentEditorTo(
            ui->commentsView->visualRect(m_model->index(editor->replyRow(), 0)).top());
    QWidget *bar = ui->commentsControlBarWidget;
    const int top = ui->commentsView->visualRect(m_model->index(0, 0)).top();
    bar->move(bar->x(),
              ui->commentsView->viewport()->mapTo(bar->parentWidget(), QPoint(0, top)).y());
}

// The rows of a thread place the header and the editor as they paint; a
// task without comments has no rows, so both go where its two spacer rows
// would put them: the header m(10) below the top, the editor m(10) below the
// header, centred over the list like the rows.
void CommentsPage::placeOverlaysOfEmptyThread()
{
    if (m_model->rowCount() != 0)
        return;
    QWidget *bar = ui->commentsControlBarWidget;
    ui->commentsView->placeOverViewport(bar, px10);
    ui->commentsView->placeOverViewport(ui->commentEditor, px10 + bar->height() + px10);
}

// The list's viewport changed its width (the window resized, the scroll bar
// came or went). The rows in sight centre the header and the editor as they
// paint, but a row out of sight does not paint, so a header or an editor
// scrolled away would keep the old centre. Both move to the new centre at
// the height they have.
void CommentsPage::centreOverlays()
{
    if (m_model->rowCount() == 0) {
        placeOverlaysOfEmptyThread();
        return;
    }
    const QWidget *viewport = ui->commentsView->viewport();
    for (QWidget *widget : {static_cast<QWidget *>(ui->commentsControlBarWidget),
                            static_cast<QWidget *>(ui->commentEditor)})
        ui->commentsView->placeOverViewport(
            widget, viewport->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))).y());
}

// The last row takes the editor's new height; an editor answering inline
// stays in sight.
void CommentsPage::onEditorHeightChanged()
{
    BaseEditor *editor = ui->commentEditor;
    QScrollBar *scroll = ui->commentsView->verticalScrollBar();
    if (editor->replyRow() == -1 || editor->isAtBottom()) {
        ui->commentsView->scrollToBottom();
        return;
    }
    const QWidget *viewport = ui->commentsView->viewport();
    const int bottom
        = viewport->mapFrom(editor->parentWidget(), editor->geometry().bottomLeft()).y();
    if (bottom < viewport->height())
        return;
    const int value = scroll->value() + bottom - (viewport->height() - 1);
    if (value < scroll->maximum()) {
        scroll->setValue(value);
    } else {
        editor->setAtBottom(true);
        ui->commentsView->scrollToBottom();
    }
}
