// The task property chips under the comment editor: status, assignee, due
// date, deadline options and watchers. Each choice sends one request; the
// chip changes only when the service has accepted it, and only while the
// editor still shows the task the request was for.

#include "commenteditorchips.h"

#include "api/enqueueapirequest.h"
#include "comments/baseeditor.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/requests/ticketassignapi.h"
#include "entities/requests/ticketchangeblockapi.h"
#include "entities/requests/ticketdueonapi.h"
#include "entities/requests/ticketstatusapi.h"
#include "entities/requests/ticketwatchersapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "pickers/calendarwidget.h"
#include "pickers/comboboxassignmodel.h"
#include "pickers/digitlabel.h"
#include "pickers/dropbase.h"
#include "pickers/messagewindow.h"
#include "pickers/pickerlistviews.h"
#include "pickers/propertylabel.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QStringListModel>

namespace {

const QColor kOverdue(0xbb, 0x38, 0x1d);
const QColor kChipHover(0xec, 0xec, 0xec);
const QColor kInitialsDisc(0xb2, 0x22, 0x22);
const QColor kNumberOutline(0xf4, 0xf4, 0xf4);
const QString kDueOnFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kWatchersIcon = QStringLiteral(":/assets/images/watchers.svg");
const QString kResetDeadline = QStringLiteral("Reset deadline");
const QString kBlockChanges = QStringLiteral("Block changes");
const QString kEnableChanges = QStringLiteral("Enable changes");

UsersCache *usersCache()
{
    return Globals::instance().usersCache();
}

// The chips' texts are the comment editor's.
QString editorText(const char *text)
{
    return QCoreApplication::translate("CommentEditor", text);
}

} // namespace

CommentEditorChips::CommentEditorChips(BaseEditor &editor, const Chips &chips, bool &hasAssignee,
                                       bool &ticketSwitched)
    : m_editor(editor)
    , assignLabel(chips.assign)
    , statusLabel(chips.status)
    , dueOnLabel(chips.dueOn)
    , blockArrow(chips.blockArrow)
    , watchersLabel(chips.watchers)
    , hasAssignee(hasAssignee)
    , ticketSwitched(ticketSwitched)
    , m_today([] { return QDate::currentDate(); })
{ }

bool CommentEditorChips::closePopup(QWidget *popup)
{
    if (!popup)
        return false;
    // One that closed itself (a click outside it) is only waiting to be
    // deleted: the click opens a new one.
    const bool shown = popup->isVisible();
    popup->close();
    return shown;
}

void CommentEditorChips::takeProjectUsers()
{
    // The users cache holds the list of the task's project once it has
    // announced it, also to an editor made after that.
    projectUsers = usersCache()->usersByProject();
    watcherCandidates = QList<int> {0} + projectUsers;
}

void CommentEditorChips::showPopup(DropBase *drop, PropertyLabel *chip, int width)
{
    drop->setAttribute(Qt::WA_DeleteOnClose);
    drop->setItemHeight(chip->height());
    drop->showDrop(chip->globalPosition() + QPoint(0, scaledPx(1)), width, true);
}

void CommentEditorChips::showMessage(const QString &text, PropertyLabel *chip)
{
    auto *message = new MessageWindow(text, &m_editor);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->adjustSize();
    const QPoint corner = chip->globalPosition();
    message->move(corner.x(), corner.y() - message->height());
    message->show();
    message->setFocus(Qt::PopupFocusReason);
}

void CommentEditorChips::watchChange(BaseAPI *request)
{
    connect(request, &BaseAPI::error, this, [this, request] { reportChangeFailure(request); });
    // A refused sign-in ends in neither answer.
    connect(request, &BaseAPI::authenticationError, request, &QObject::deleteLater);
}

void CommentEditorChips::reportChangeFailure(BaseAPI *request)
{
    // The service's own words when it answered; a lost connection or a
    // time-out has none worth showing.
    const QString message = request->statusCode() >= 400 ? request->errorMessage() : QString();
    qInfo() << "CommentEditor: task change failed, status" << request->statusCode()
            << request->errorMessage();
    m_editor.showStatus(message.isEmpty() ? editorText("Could not change the task.") : message,
                        FailureStatusMs);
    request->deleteLater();
}

// --- Status ----------------------------------------------------------------

void CommentEditorChips::createDropStatus()
{
    if (!statusConnected) {
        statusConnected = true;
        connect(&m_editor, &BaseEditor::ticketChanged, statusLabel, [this](int id) {
            qDebug() << "createDropStatus " << id << m_editor.currentTicketId();
            refreshStatus(id);
        });
        connect(usersCache(), &UsersCache::userByProjectChanged, statusLabel, [this] {
            qDebug() << "createDropStatusByUserProjectChanged " << m_editor.currentTicketId()
                     << m_editor.currentTicketId();
            refreshStatus(m_editor.currentTicketId());
        });
        return;
    }
    if (closePopup(statusDrop) || ticketSwitched)
        return;
    statusDrop = new DropCustom(statusLabel);
    statusDrop->setModel(new QStringListModel(statusList, statusDrop));
    statusDrop->setCurrentIndex(currentStatusRow);
    connect(statusDrop, &DropBase::currentIndexChanged, this, &CommentEditorChips::chooseStatus);
    showPopup(statusDrop, statusLabel,
              statusDrop->textWidth(QStringLiteral("RESOLVED")) + scaledPx(40));
}

void CommentEditorChips::refreshStatus(int id)
{
    const Ticket *ticket = Globals::instance().ticketById(id);
    if (!ticket)
        return;
    const int row = statusList.indexOf(ticket->status().toUpper());
    if (row != -1) {
        currentStatusRow = row;
        statusLabel->setText(statusList.at(row));
        applyDueDateVisibility();
    }
    ticketSwitched = false;
}

void CommentEditorChips::applyDueDateVisibility()
{
    const bool open = currentStatusRow == 0;
    dueOnLabel->setVisible(open);
    blockArrow->setVisible(open && Globals::instance().options()->currentUser().isOwner());
}

void CommentEditorChips::chooseStatus(int row)
{
    if (m_editor.currentTicketId() != -1) {
        auto *request = new TicketStatusAPI(&m_editor);
        const int task = m_editor.currentTicketId();
        connect(request, &BaseAPI::finished, this, [this, request, task, row] {
            request->deleteLater();
            if (task != m_editor.currentTicketId())
                return;
            const QString status = request->status().toUpper();
            if (!status.isEmpty()) {
                currentStatusRow = row;
                statusLabel->setText(status);
                applyDueDateVisibility();
            }
            auto *changed = new Ticket(&m_editor);
            changed->fromVariant(request->ticket()->toVariant());
            emit statusChanged(changed);
        });
        watchChange(request);
        enqueueApiRequest(request, task, statusList.at(row).toLower());
    }
    closePopup(statusDrop);
}

// --- Assignee --------------------------------------------------------------

void CommentEditorChips::createDropAssign()
{
    if (!assignConnected) {
        assignConnected = true;
        connect(usersCache(), &UsersCache::userByProjectChanged, this,
                &CommentEditorChips::onUsersForAssignee);
        connect(&m_editor, &BaseEditor::ticketChanged, assignLabel, [this](int id) {
            qDebug() << "createDropAssign " << id << m_editor.currentTicketId();
            refreshAssignee(id);
        });
        // An assignee whose profile was still loading is shown nameless: its
        // name and picture follow when the profile is there.
        connect(usersCache(), &UsersCache::cacheChanged, assignLabel, [this](int id) {
            if (hasAssignee && id == currentAssignee)
                showAssignee(id);
        });
        return;
    }
    if (closePopup(assignDrop) || ticketSwitched)
        return;
    assignDrop = new DropCustom(&m_editor);
    auto *model = new ComboBoxAssignModel(assignDrop);
    QList<int> users = projectUsers;
    if (assignLabel->text().startsWith(editorText("ASSIGNED TO")))
        users.append(0);
    model->setIconSize(assignLabel->iconHeight());
    model->setUsers(users);
    assignDrop->setModel(model);
    if (currentAssigneeRow != -1)
        assignDrop->setCurrentIndex(currentAssigneeRow);
    connect(assignDrop, &DropBase::currentIndexChanged, this, &CommentEditorChips::chooseAssignee);
    showPopup(assignDrop, assignLabel,
              assignDrop->textWidth(usersCache()->usersByProjectTitle()) + assignLabel->height()
                  + scaledPx(20));
}

void CommentEditorChips::onUsersForAssignee()
{
    qDebug() << "CommentEditorChips::createDropAssign::UsersCache::userByProjectChanged"
             << m_editor.currentTicketId();
    m_editor.setUpdatesEnabled(false);
    takeProjectUsers();
    currentAssigneeRow = projectUsers.indexOf(currentAssignee);
    m_editor.setUpdatesEnabled(true);
    if (m_editor.currentTicketId() != -1)
        emit m_editor.ticketChanged(m_editor.currentTicketId());
}

void CommentEditorChips::refreshAssignee(int id)
{
    const Ticket *ticket = Globals::instance().ticketById(id);
    if (!ticket)
        return;
    takeProjectUsers();
    showAssignee(ticket->idAssignedUser());
    ticketSwitched = false;
}

void CommentEditorChips::showAssignee(int id)
{
    currentAssignee = id;
    if (id <= 0) {
        assignLabel->hideIcon();
        assignLabel->setText(editorText("ASSIGN"));
        currentAssigneeRow = -1;
        hasAssignee = false;
        return;
    }
    assignLabel->setText(editorText("ASSIGNED TO"));
    const User *user = usersCache()->user(id);
    const QString name = user ? user->name() : QString();
    QPixmap picture = user ? user->avatarPixmap() : QPixmap();
    if (picture.isNull()) {
        const int side = scaledPx(50);
        picture = PixmapUtils::initialsLogo(name, Qt::white, kInitialsDisc, QSize(side, side),
                                            false, false, 0, QStringLiteral("Sans Serif"));
    }
    assignLabel->setIcon(picture, name);
    hasAssignee = true;
    currentAssigneeRow = projectUsers.indexOf(id);
}

void CommentEditorChips::chooseAssignee(int row)
{
    if (m_editor.currentTicketId() != -1 && assignDrop) {
        const auto *model
            = static_cast<const ComboBoxAssignModel *>(assignDrop->listView()->model());
        const int id = model->users().value(row, 0);
        auto *request = new TicketAssignAPI(&m_editor);
        const int task = m_editor.currentTicketId();
        connect(request, &BaseAPI::finished, this, [this, request, task] {
            request->deleteLater();
            if (task == m_editor.currentTicketId())
                showAssignee(request->idAssignedUser());
        });
        watchChange(request);
        enqueueApiRequest(request, task, id);
    }
    closePopup(assignDrop);
}

// --- Due date --------------------------------------------------------------

void CommentEditorChips::applyPlainDueOnLook()
{
    dueOnLabel->setBackgroundColor(Qt::transparent);
    dueOnLabel->setTextColor(Qt::black);
    dueOnLabel->setHoverColor(kChipHover);
    dueOnLabel->updateStyle();
}

void CommentEditorChips::applyDueOnLook(const QString &dtaDueOn)
{
    if (dtaDueOn.isEmpty()) {
        dueOnLabel->setText(editorText("DUE ON"));
        applyPlainDueOnLook();
        return;
    }
    QDateTime due = QDateTime::fromString(dtaDueOn, kDueOnFormat);
    if (!due.isValid())
        due = QDateTime::fromString(dtaDueOn, Qt::ISODate);
    due.setTimeSpec(Qt::UTC);
    const QDate day = due.date();
    if (!day.isValid()) {
        qWarning() << "CommentEditor: unreadable due date" << dtaDueOn;
        dueOnLabel->setText(editorText("DUE ON"));
        applyPlainDueOnLook();
        return;
    }
    if (day < m_today()) {
        dueOnLabel->setBackgroundColor(kOverdue);
        dueOnLabel->setTextColor(Qt::white);
        dueOnLabel->setHoverColor(kOverdue);
        dueOnLabel->updateStyle();
    } else {
        applyPlainDueOnLook();
    }
    const QLocale english(QStringLiteral("en_US"));
    dueOnLabel->setText(editorText("DUE ON: ") + QString::number(day.day()) + QLatin1Char(' ')
                        + english.monthName(day.month(), QLocale::ShortFormat).toUpper());
}

void CommentEditorChips::refreshDueDate(int id)
{
    const Ticket *ticket = Globals::instance().ticketById(id);
    if (!ticket)
        return;
    const QString due = ticket->dtaDueOn();
    const bool blocked = ticket->isBlockDueOn();
    applyDueOnLook(due);
    deadlineMode = (due.isEmpty() ? 0 : 2) + (blocked ? 1 : 0);
    dueOnLabel->setDigitVisible(blocked);
    ticketSwitched = false;
}

void CommentEditorChips::toggleCalendar()
{
    if (closePopup(calendar))
        return;
    calendar = new CalendarWidget(&m_editor, m_today());
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    connect(calendar, &CalendarWidget::clicked, this, &CommentEditorChips::chooseDueDate);
    calendar->show();
    const QMargins margins = calendar->contentsMargins();
    const QPoint corner = dueOnLabel->globalPosition();
    calendar->move(corner.x() - margins.left(), corner.y() - calendar->height() + margins.bottom());
    calendar->setFocus(Qt::PopupFocusReason);
}

void CommentEditorChips::chooseDueDate(const QDate &date)
{
    closePopup(calendar);
    if (!hasAssignee) {
        showMessage(editorText("This ticket has not been assigned to anyone yet"), dueOnLabel);
        return;
    }
    if (m_editor.currentTicketId() == -1)
        return;
    auto *request = new TicketDueOnAPI(&m_editor);
    const int task = m_editor.currentTicketId();
    connect(request, &BaseAPI::finished, this, [this, request, task] {
        request->deleteLater();
        if (task != m_editor.currentTicketId())
            return;
        applyDueOnLook(request->dtaDueOn());
        // The task has a date now: offer the reset at once.
        if (!request->dtaDueOn().isEmpty())
            deadlineMode = 2 + (deadlineMode & 1);
    });
    watchChange(request);
    enqueueApiRequest(request, task,
                      date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
}

// --- Deadline options --------------------------------------------------------

QStringList CommentEditorChips::deadlineOptions() const
{
    switch (deadlineMode) {
    case 1:
        return {kEnableChanges};
    case 2:
        return {kResetDeadline, kBlockChanges};
    case 3:
        return {kResetDeadline, kEnableChanges};
    default:
        return {kBlockChanges};
    }
}

void CommentEditorChips::createBlockChanges()
{
    if (!blockConnected) {
        blockConnected = true;
        connect(usersCache(), &UsersCache::userByProjectChanged, blockArrow, [this] {
            qDebug() << "createBlockChangesByUserChanged " << m_editor.currentTicketId()
                     << m_editor.currentTicketId();
            refreshDueDate(m_editor.currentTicketId());
        });
        connect(&m_editor, &BaseEditor::ticketChanged, this, [this](int id) {
            qDebug() << "createBlockChanges " << id << m_editor.currentTicketId();
            refreshDueDate(id);
        });
        return;
    }
    if (closePopup(blockDrop) || ticketSwitched)
        return;
    blockDrop = new DropCustom(blockArrow);
    blockDrop->setModel(new QStringListModel(deadlineOptions(), blockDrop));
    connect(blockDrop, &DropBase::currentIndexChanged, this,
            &CommentEditorChips::chooseDeadlineOption);
    if (blockDropWidth == -1)
        blockDropWidth = blockDrop->textWidth(QStringLiteral("Reset deadline BTN")) + scaledPx(40);
    showPopup(blockDrop, blockArrow, blockDropWidth);
}

void CommentEditorChips::chooseDeadlineOption(int row)
{
    switch (deadlineMode) {
    case 0:
        startBlockChange(1);
        break;
    case 1:
        startBlockChange(0);
        break;
    case 2:
        if (row == 0)
            startDeadlineReset(false);
        else
            startBlockChange(3);
        break;
    case 3:
        if (row == 0)
            startDeadlineReset(true);
        else
            startBlockChange(2);
        break;
    default:
        break;
    }
    closePopup(blockDrop);
}

void CommentEditorChips::startBlockChange(int newMode)
{
    if (m_editor.currentTicketId() == -1)
        return;
    auto *request = new TicketChangeBlockAPI(&m_editor);
    const int task = m_editor.currentTicketId();
    connect(request, &BaseAPI::finished, this, [this, request, task, newMode] {
        request->deleteLater();
        if (task != m_editor.currentTicketId())
            return;
        dueOnLabel->setDigitVisible(request->isBlockDueOn());
        if (newMode < 2)
            applyPlainDueOnLook();
        deadlineMode = newMode;
    });
    watchChange(request);
    enqueueApiRequest(request, task, newMode == 1 || newMode == 3);
}

void CommentEditorChips::startDeadlineReset(bool blocked)
{
    if (m_editor.currentTicketId() == -1)
        return;
    auto *request = new TicketDueOnAPI(&m_editor);
    const int task = m_editor.currentTicketId();
    connect(request, &BaseAPI::finished, this, [this, request, task, blocked] {
        request->deleteLater();
        if (task != m_editor.currentTicketId() || !request->dtaDueOn().isEmpty())
            return;
        deadlineMode = blocked ? 1 : 0;
        applyDueOnLook(QString());
    });
    watchChange(request);
    enqueueApiRequest(request, task, QString());
}

// --- Watchers ----------------------------------------------------------------

void CommentEditorChips::createDropWatchers()
{
    if (!watchersSetUp) {
        watchersSetUp = true;
        DigitLabel *digit = watchersLabel->digitLabel();
        const qreal ratio = m_editor.devicePixelRatioF();
        const int side = digit->height() - scaledPx(4);
        digit->setPixmap(PixmapUtils::svgPixmap(kWatchersIcon, QSize(side, side),
                                                int(scaledPx(8) * ratio), false, ratio));
        watchersLabel->setDigitVisible(true);
        digit->setNumberFont(scaledPx(14), 75, true);
        digit->setNumberBrush(kOverdue);
        digit->setNumberOutline(kNumberOutline, scaledPx(4));
        showWatcherCount();
        connect(usersCache(), &UsersCache::userByProjectChanged, this,
                &CommentEditorChips::onUsersForWatchers);
        connect(&m_editor, &BaseEditor::ticketChanged, watchersLabel, [this](int id) {
            qDebug() << "createDropWatchers " << id << m_editor.currentTicketId();
            refreshWatchers(id);
        });
        return;
    }
    if (closePopup(watchersDrop) || ticketSwitched)
        return;
    watchersDrop = new DropWatchers(watchersLabel);
    auto *model = new ComboBoxWatchersModel(watchersDrop);
    model->setIconSize(watchersLabel->iconHeight() / 2);
    model->setUsers(watcherCandidates);
    model->setExcludeUsers(excludedWatchers);
    watchersDrop->setModel(model);
    watchersDrop->setCurrentIndex(0);
    connect(model, &ComboBoxWatchersModel::usersAdd, this,
            [this](int id) { changeWatchers({id}, {}, editorText("Server error")); });
    connect(model, &ComboBoxWatchersModel::usersDel, this,
            [this](int id) { changeWatchers({}, {id}, editorText("Connect error")); });
    showPopup(watchersDrop, watchersLabel,
              watchersDrop->textWidth(usersCache()->usersByProjectTitle()) + watchersLabel->height()
                  + scaledPx(30));
}

void CommentEditorChips::countWatchers()
{
    // The candidates start with the header row.
    watcherCount
        = watcherCandidates.isEmpty() ? 0 : watcherCandidates.size() - excludedWatchers.size() - 1;
    showWatcherCount();
}

void CommentEditorChips::showWatcherCount()
{
    watchersLabel->digitLabel()->setNumber(watcherCount);
}

void CommentEditorChips::onUsersForWatchers()
{
    qDebug() << "CommentEditorChips::createDropWatchers::UsersCache::userByProjectChanged"
             << m_editor.currentTicketId();
    m_editor.setUpdatesEnabled(false);
    takeProjectUsers();
    const QList<int> &users = projectUsers;
    const Ticket *ticket = m_editor.currentTicketId() == -1
        ? nullptr
        : Globals::instance().ticketById(m_editor.currentTicketId());
    if (m_editor.currentTicketId() == -1)
        watcherCount = users.size();
    else if (!ticket)
        watcherCount = 0;
    else
        watcherCount = users.size() - ticket->watchersExclude().size();
    showWatcherCount();
    m_editor.setUpdatesEnabled(true);
    if (ticket)
        emit m_editor.ticketChanged(m_editor.currentTicketId());
}

void CommentEditorChips::refreshWatchers(int id)
{
    const Ticket *ticket = Globals::instance().ticketById(id);
    if (!ticket)
        return;
    takeProjectUsers();
    excludedWatchers = ticket->watchersExclude();
    countWatchers();
    ticketSwitched = false;
}

void CommentEditorChips::changeWatchers(const QList<int> &add, const QList<int> &del,
                                        const QString &failure)
{
    if (m_editor.currentTicketId() == -1)
        return;
    auto *request = new TicketWatchersAPI(&m_editor);
    const int task = m_editor.currentTicketId();
    connect(request, &BaseAPI::finished, this, [this, request, task] {
        request->deleteLater();
        if (task != m_editor.currentTicketId())
            return;
        excludedWatchers = request->watchersExclude();
        if (watchersDrop)
            watchersDrop->setExcludeUsers(excludedWatchers);
        countWatchers();
    });
    connect(request, &BaseAPI::error, this, [this, failure] {
        showMessage(failure, watchersLabel);
        closePopup(watchersDrop);
    });
    watchChange(request);
    enqueueApiRequest(request, task, add, del);
}
