#include "tasks/currenttaskbar.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/texthelpers.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "pickers/droplist.h"
#include "platform/widgets/stylebackground.h"
#include "tasks/currenttaskbarform.h"
#include "tasks/quicklineedit.h"
#include "tasks/tasksmodel.h"
#include "tracking/task.h"
#include "tracking/taskmanager.h"
#include "tracking/timespent.h"
#include "widgets/clickablelabel.h"
#include "widgets/clickablewidget.h"
#include "widgets/clocklabel.h"
#include "widgets/elidedlabel2.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>

namespace {

const QChar BugGlyph(0xe8c2);
const QColor RunningBackground(0x16, 0x60, 0xa1);
const QColor StopColor(0xda, 0x00, 0x00);
const int BugToggleSpacingMs = 2000;

QString argb(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

int advance(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

CurrentTaskBar::CurrentTaskBar(TaskManager *taskManager, QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<CurrentTaskBarForm>())
    , m_taskManager(taskManager)
    , m_tasksDropDown(new DropDown(this))
    , m_tasksModel(new TasksModel(m_tasksDropDown))
{
    m_steadyClock.start();
    m_clock = [this] {
        return m_steadyClock.elapsed();
    };
    m_lastBugToggle = m_clock();
    buildForm();
    connectParts();
}

CurrentTaskBar::~CurrentTaskBar() = default;

void CurrentTaskBar::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    m_lastBugToggle = m_clock();
}

void CurrentTaskBar::buildForm()
{
    CurrentTaskBarForm &ui = *m_ui;
    ui.setupUi(this);

    QFont numberFont = ui.taskNumLabel->font();
    numberFont.setFamily(QStringLiteral("Open Sans"));
    ui.taskNumLabel->setFont(numberFont);
    ui.taskLabel->setFont(numberFont);
    ui.taskLabel->adjustSize();
    ui.taskLabel->setElideEnabled(true);
    ui.taskLabel->setTextFormat(Qt::PlainText);

    ui.stackedWidget->setFixedWidth(columnWidth());
    ui.stackedWidget->setContentsMargins(0, 0, 0, 0);
    ui.projectLogoLabel->setFixedSize(scaledPx(32), scaledPx(32));
    ui.projectLogoLabel->setAlignment(Qt::AlignCenter);
    ui.pageTaskLayout->setContentsMargins(0, 0, 0, 0);

    ui.taskNumLabel->setMinimumWidth(scaledPx(80));
    ui.bugLabel->setMinimumWidth(scaledPx(80));
    ui.taskNumLabel->setContentsMargins(0, 0, 0, 0);
    ui.gridLayout->setContentsMargins(0, 9, 0, 9);

    const int blanks = advance(ui.taskLabel->font(), QStringLiteral("  "));
    ui.taskLabel->setContentsMargins(blanks, 0, 0, 0);
    ui.noPageTimeToday->setContentsMargins(blanks, 0, 0, 0);
    ui.taskTimeNameLabel->setContentsMargins(blanks, 0, 0, 0);
    QMargins times = ui.timesHorizontalLayout->contentsMargins();
    times.setLeft(blanks + scaledPx(32));
    ui.timesHorizontalLayout->setContentsMargins(times);

    ui.taskLabel->setBackgroundColor(Qt::transparent);
    ui.taskLabel->setHoverBackgroundColor(Qt::transparent);
    ui.taskLabel->setClickable(true);
    ui.taskLabel->setHoverTextColor(Qt::darkGray);

    ui.editNoteButton->setFixedWidth(scaledPx(40));
    ui.editNoteButton->installEventFilter(this);
    ui.taskEdit->installEventFilter(this);

    ui.gridLayout->setHorizontalSpacing(scaledPx(10));
    ui.gridLayout->setVerticalSpacing(scaledPx(1));

    const QString appSheet = qApp->styleSheet();
    m_startStopButton = new QPushButton(this);
    m_startStopButton->setObjectName(QStringLiteral("startStopButton"));
    m_startStopButton->setCursor(Qt::PointingHandCursor);
    m_startStopButton->setStyleSheet(appSheet);
    m_startStopButton->setText(tr("Start working"));
    m_startStopButton->setFixedWidth(m_startStopButton->sizeHint().width());
    m_startStopButton->installEventFilter(this);
    ui.notActiveButton->setStyleSheet(
        appSheet + QStringLiteral("QPushButton:disabled { background: #d2e0ef; color: #f9f9f9;}"));
    ui.notActiveButton->setFixedWidth(m_startStopButton->sizeHint().width());

    ui.bugLabel->setClickable(true);
    QFont glyphFont = ui.bugLabel->font();
    glyphFont.setFamily(QStringLiteral("Fontello"));
    glyphFont.setPixelSize(qRound(0.9 * QFontInfo(ui.bugLabel->font()).pixelSize()));
    ui.bugLabel->setFont(glyphFont);
    ui.bugLabel->setText(QString(BugGlyph));
    ui.bugLabel->setContentsMargins(0, 0, 0, 0);
    ui.bugLabel->setCursor(Qt::PointingHandCursor);
    ui.bugLabel->setBackgroundColor(Qt::transparent);
    ui.bugLabel->setHoverBackgroundColor(Qt::transparent);
    ui.bugLabel->setToolTip(tr("Click to track time as bug time"));

    ui.startButtonLayout->setSpacing(scaledPx(5));
    ui.startButtonLayout->addWidget(m_startStopButton);
    setStartStopText();
    updateColors();

    const int blank = advance(ui.taskNumLabel->font(), QStringLiteral(" "));
    ui.horizontalLayout->setSpacing(blank);
    ui.timesHorizontalLayout->setSpacing(blank);

    QFont editFont = ui.taskEdit->font();
    editFont.setPixelSize(scaledPx(14));
    const int editHeight = int(QFontMetrics(editFont).height() * 1.3);
    ui.taskEdit->setFixedHeight(editHeight);
    ui.taskEdit->setFont(editFont);
    ui.editNoteButton->setFixedHeight(editHeight);
    ui.editNoteButton->setFont(editFont);
    ui.editNoteButton->setCursor(Qt::PointingHandCursor);

    ui.noTasksLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.noTasksLabel->setText(tr("Select a ticket to start the work"));
    ui.taskTimeNameLabel->setText(tr("Task time:"));

    ui.taskNumLabel->clear();
    ui.taskNumLabel->setBackgroundColor(Qt::transparent);
    ui.taskNumLabel->setHoverBackgroundColor(Qt::transparent);
    ui.taskTimeLabel->setText(QStringLiteral("00:00:00"));
    ui.bugTimeLabel->setText(QStringLiteral("00:00:00"));

    ui.timesHorizontalLayout->setSpacing(scaledPx(6));
    QFont base = font();
    base.setPixelSize(qRound(0.9 * QFontInfo(font()).pixelSize()));
    QFont medium = base;
    medium.setWeight(60);
    ui.taskTimeNameLabel->setFont(base);
    for (QLabel *label : std::initializer_list<QLabel *> {
             ui.taskTimeLabel, ui.bugTimeLabel, ui.slashLabel, ui.noPageTimeTodayLabel,
             ui.noPageTimeToday, ui.noPageSlash2Label, ui.noPageBugToday})
        label->setFont(medium);

    // A line just left of the bar whose shadow falls on the bar's left edge.
    auto *shadowLine = new QFrame(this);
    shadowLine->setObjectName(QStringLiteral("leftShadow"));
    shadowLine->setFrameShape(QFrame::VLine);
    shadowLine->setLineWidth(scaledPx(5));
    shadowLine->setFixedWidth(scaledPx(5));
    shadowLine->setFixedHeight(height() + scaledPx(50));
    shadowLine->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    auto *shadow = new QGraphicsDropShadowEffect(shadowLine);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 80));
    shadow->setBlurRadius(scaledPx(7));
    shadowLine->setGraphicsEffect(shadow);
    shadowLine->move(-(scaledPx(5) - 1) - scaledPx(2), 0);
}

void CurrentTaskBar::connectParts()
{
    CurrentTaskBarForm &ui = *m_ui;
    connect(ui.taskLabel, &ClickableLabel::clicked, this, &CurrentTaskBar::onTaskClicked);
    connect(ui.editNoteButton, &QPushButton::clicked, this, &CurrentTaskBar::startNoteEditing);
    connect(ui.taskEdit, &QuickLineEdit::editCancelled, this, &CurrentTaskBar::endNoteEditing);
    connect(ui.taskEdit, &QuickLineEdit::editFinished, this, &CurrentTaskBar::commitNote);
    connect(m_startStopButton, &QPushButton::clicked, this, &CurrentTaskBar::startStopClicked);
    m_tasksDropDown->setModel(m_tasksModel);
    connect(m_tasksDropDown, &DropDown::currentIndexChanged, this, &CurrentTaskBar::onTaskSelected);
    Globals &globals = Globals::instance();
    connect(globals.projects(), &EntityCollection::entityUpdated, this,
            &CurrentTaskBar::updateTitle);
    connect(globals.tickets(), &EntityCollection::entityUpdated, this,
            &CurrentTaskBar::onTicketUpdated);
    connect(ui.taskNumLabel, &ClickableLabel::clicked, this,
            &CurrentTaskBar::onTicketNumberClicked);
    connect(ui.bugLabel, &ClickableLabel::clicked, this, &CurrentTaskBar::onBugChange);
    if (m_taskManager)
        connect(m_taskManager, &TaskManager::taskUpdated, this, [this](Task *task) {
            if (task && task == m_currentTask) {
                emit currentTaskChanged(task);
                updateUi();
            }
        });
    connect(&globals, &Globals::updateTrackingElementsUI, this,
            &CurrentTaskBar::updateTimeTrackingElements);
    QTimer::singleShot(0, this, &CurrentTaskBar::updateTitle);
}

bool CurrentTaskBar::eventFilter(QObject *watched, QEvent *event)
{
    const CurrentTaskBarForm &ui = *m_ui;
    if (watched == ui.editNoteButton) {
        if (event->type() == QEvent::Enter)
            previewNote();
        else if (event->type() == QEvent::Leave && userNote().isEmpty())
            ui.editNoteButton->setText(QStringLiteral("..."));
    } else if (watched == ui.taskEdit) {
        if (event->type() == QEvent::Leave)
            endNotePreview();
        else if (event->type() == QEvent::MouseButtonPress
                 && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            startNoteEditing();
    } else if (watched == m_startStopButton && event->type() == QEvent::Show) {
        if (m_startStopButton->isEnabled() && ui.stackedWidget->currentWidget() == ui.pageTasks) {
            updateTitle();
            ui.timesHorizontalLayout->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CurrentTaskBar::paintEvent(QPaintEvent *)
{
    paintStyledBackground(this);
}

void CurrentTaskBar::setTimeSpent(TimeSpent *timeSpent)
{
    m_timeSpent = timeSpent;
    if (!timeSpent)
        return;
    connect(timeSpent, &TimeSpent::updated, this, &CurrentTaskBar::updateSpentTimes);
    connect(this, &CurrentTaskBar::currentTaskChanged, timeSpent, &TimeSpent::setCurrentTask);
}

int CurrentTaskBar::currentTicketId() const
{
    return m_currentTask ? m_currentTask->ticketId() : -1;
}

void CurrentTaskBar::alignToViewport(const QRect &r)
{
    const int w = columnWidth();
    const int right = qMax(0, width() - r.width() - (w % 2 == 0 ? 1 : 0));
    if (contentsMargins().right() != right || contentsMargins().left() != 0)
        setContentsMargins(0, 0, right, 0);
    m_ui->stackedWidget->move((r.left() + r.right()) / 2 - (w - 1) / 2, 0);
}

// ---- state ---------------------------------------------------------------

void CurrentTaskBar::updateUi()
{
    updateColors();
    updateTitle();
    updateTicketNumberLink();
}

void CurrentTaskBar::updateTitle()
{
    CurrentTaskBarForm &ui = *m_ui;
    const bool taskPage = m_currentTask && m_currentTask->isTicket()
        && (m_currentProjectId == -1 || m_currentProjectId == m_currentTask->projectId());
    if (taskPage) {
        ui.stackedWidget->setCurrentWidget(ui.pageTasks);
        setTaskPageEnabled(true);
        if (Project *project = Globals::instance().projectById(m_currentTask->projectId())) {
            const qreal ratio = devicePixelRatioF();
            const int side = qRound(scaledPx(22) * ratio);
            QPixmap logo = project->logo(QSize(side, side), false);
            logo.setDevicePixelRatio(ratio);
            ui.projectLogoLabel->setPixmap(logo);
        }
        const int number = m_currentTask->ticketNum();
        ui.taskNumLabel->setVisible(number >= 0);
        ui.taskNumLabel->setText(QString::number(number));
        alignTimesRow();
        updateTaskLabel();
        if (Globals::instance().isTracking())
            emit taskTextUpdated(m_currentTask->ticketNumberPrefix(),
                                 m_currentTask->titleWithUserNote());
    } else {
        setTaskPageEnabled(false);
    }
    updateTimeTrackingElements();
    m_titleShown = titleShown();
}

bool CurrentTaskBar::TitleShown::operator==(const TitleShown &other) const
{
    return ticket == other.ticket && title == other.title && bug == other.bug
        && bugTime == other.bugTime;
}

CurrentTaskBar::TitleShown CurrentTaskBar::titleShown() const
{
    TitleShown shown;
    if (m_currentTask) {
        shown.ticket = m_currentTask->ticket();
        shown.title = m_currentTask->titleWithUserNote();
    }
    shown.bug = shown.ticket && shown.ticket->isBug();
    shown.bugTime = m_timeSpent && m_timeSpent->taskBugTime() > 0;
    return shown;
}

void CurrentTaskBar::onTicketUpdated(int row)
{
    // Only the current task's ticket is shown here, and only some of it.
    if (!m_currentTask || Globals::instance().tickets()->entityAt(row) != m_currentTask->ticket()
        || titleShown() == m_titleShown)
        return;
    updateTitle();
}

void CurrentTaskBar::updateTaskLabel()
{
    if (!m_currentTask || !m_currentTask->ticket())
        return;
    m_ui->taskLabel->setText(m_timerRunning ? m_currentTask->titleWithUserNote()
                                            : m_currentTask->title());
}

void CurrentTaskBar::alignTimesRow()
{
    CurrentTaskBarForm &ui = *m_ui;
    const QFont bugFont = ui.bugLabel->font();
    const int d = advance(ui.taskNumLabel->font(), ui.taskNumLabel->text());
    const int b = qMax(1, advance(bugFont, QStringLiteral(" ")));
    const int g = advance(bugFont, QString(BugGlyph) + QLatin1Char('.')) + 4;
    const int n = (d - g) / b;
    ui.bugLabel->setText(n >= 0 ? QString(n, QLatin1Char(' ')) + BugGlyph
                                : BugGlyph + QString(-n, QLatin1Char(' ')));
    ui.bugLabel->setFixedWidth(ui.taskNumLabel->width());
    const int shift = ui.taskLabel->x() - ui.taskTimeNameLabel->x();
    ui.bugSpacer->changeSize(qMax(0, ui.bugSpacer->geometry().width() + shift), 0,
                             QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui.timesHorizontalLayout->invalidate();
}

void CurrentTaskBar::setTaskPageEnabled(bool on)
{
    if (!on)
        showTaskTimes();
    if (m_currentTask && m_currentTask->ticketId() == -1)
        on = false;
    m_ui->bugLabel->setEnabled(on);
    m_startStopButton->setEnabled(on);
}

void CurrentTaskBar::showTaskTimes()
{
    CurrentTaskBarForm &ui = *m_ui;
    if (m_timeSpent) {
        ui.noPageTimeToday->setText(formatSeconds(m_timeSpent->todaySeconds()));
        const int bug = m_timeSpent->todayBugSeconds();
        ui.noPageBugToday->setText(formatSeconds(bug));
        ui.noPageBugToday->setVisible(bug >= 1);
        ui.noPageSlash2Label->setVisible(bug >= 1);
    }
    ui.stackedWidget->setCurrentWidget(ui.pageNoTasks);
}

void CurrentTaskBar::updateSpentTimes()
{
    if (!m_timeSpent)
        return;
    CurrentTaskBarForm &ui = *m_ui;
    if (!m_currentTask) {
        ui.noPageTimeToday->setText(formatSeconds(m_timeSpent->todaySeconds()));
        return;
    }
    ui.taskTimeLabel->setText(formatSeconds(m_timeSpent->taskSpentTime()));
    ui.bugTimeLabel->setText(formatSeconds(m_timeSpent->taskBugTime()));
    if (ui.stackedWidget->currentWidget() == ui.pageNoTasks) {
        ui.noPageTimeToday->setText(formatSeconds(m_timeSpent->todaySeconds()));
        const int bug = m_timeSpent->todayBugSeconds();
        ui.noPageBugToday->setText(formatSeconds(bug));
        ui.noPageBugToday->setVisible(bug >= 1);
        ui.noPageSlash2Label->setVisible(bug >= 1);
    }
}

void CurrentTaskBar::updateTimeTrackingElements()
{
    CurrentTaskBarForm &ui = *m_ui;
    const bool show = Globals::instance().settings()->showTimeTrackingElements();
    for (QWidget *widget :
         {static_cast<QWidget *>(m_startStopButton), static_cast<QWidget *>(ui.notActiveButton),
          static_cast<QWidget *>(ui.taskTimeNameLabel), static_cast<QWidget *>(ui.taskTimeLabel),
          static_cast<QWidget *>(ui.slashLabel), static_cast<QWidget *>(ui.bugTimeLabel),
          static_cast<QWidget *>(ui.bugLabel)})
        widget->setVisible(show);
    ui.editNoteButton->setVisible(show && !m_timerRunning && !m_noteEditing);
    ui.taskEdit->setVisible(show && m_noteEditing);
    const Ticket *ticket = m_currentTask ? m_currentTask->ticket() : nullptr;
    if (ticket) {
        const bool bugTimes = show
            && (m_currentTask->isBug() || ticket->isBug()
                || (m_timeSpent && m_timeSpent->taskBugTime() > 0));
        ui.bugTimeLabel->setVisible(bugTimes);
        ui.slashLabel->setVisible(bugTimes);
    }
}

void CurrentTaskBar::updateColors()
{
    CurrentTaskBarForm &ui = *m_ui;
    const bool running = m_timerRunning;
    const QColor background = running ? RunningBackground : QColor(Qt::white);
    setStyleSheet(
        QStringLiteral("QWidget { background: %1; color: %2; }")
            .arg(argb(background), argb(running ? QColor(Qt::white) : QColor(Qt::black))));
    ui.editNoteButton->setStyleSheet(
        QStringLiteral("QPushButton { padding: 0px; background-color: white; color: black; "
                       "border-color: %2; border-width: %1px; border-style: solid; }"
                       "QPushButton::hover { background-color: white; color: black; "
                       "border-color: %2; border-width: %1px; }")
            .arg(scaledPx(1))
            .arg(QStringLiteral("#dedede")));
    ui.taskEdit->applyStyleSheet(
        qApp->styleSheet()
        + QStringLiteral("QuickLineEdit { color: black; background-color: white; }"));
    ui.gridWidget->setBackgroundColor(Qt::transparent);
    ui.gridWidget->setClickable(false);
    ui.taskLabel->setTextColor(running ? Qt::white : Qt::black);

    const bool bug = m_currentTask && m_currentTask->isBug();
    if (bug)
        ui.bugLabel->setTextColor(running ? QColor(Qt::white) : QColor(0xc4, 0x45, 0x12));
    else
        ui.bugLabel->setTextColor(running ? QColor(0x63, 0x9b, 0xd1) : QColor(Qt::lightGray));
    ui.bugLabel->setHoverTextColor(running ? Qt::white : Qt::black);

    const QString timeColour
        = running ? QStringLiteral("color: #a0d0fd") : QStringLiteral("color: #808080");
    // The clocks change every second. Filled with the bar's colour (what
    // shows through them anyway) they are opaque, so a new time repaints
    // the clock alone, not the bar and every widget between the two.
    const QString clockFill = QStringLiteral("; background: %1;").arg(argb(background));
    ui.taskTimeNameLabel->setStyleSheet(timeColour);
    ui.taskTimeLabel->setStyleSheet(timeColour + clockFill);
    ui.slashLabel->setStyleSheet(timeColour);
    ui.bugTimeLabel->setStyleSheet(
        (running ? QStringLiteral("color: #a0d0fd") : QStringLiteral("color: #d99f8f"))
        + clockFill);
    ui.noPageBugToday->setStyleSheet(QStringLiteral("color: #d99f8f") + clockFill);
    ui.noPageTimeToday->setStyleSheet(QStringLiteral("color: #808080") + clockFill);
    for (QLabel *label : {ui.noPageTimeTodayLabel, ui.noPageSlash2Label})
        label->setStyleSheet(QStringLiteral("color: #808080;"));
    // Each clock sits alone in its fence: it can put its new time into a
    // window of its own, without the backing store's round trip per tick.
    for (ClockLabel *clock :
         {ui.taskTimeLabel, ui.bugTimeLabel, ui.noPageTimeToday, ui.noPageBugToday}) {
        clock->setAutoFillBackground(true);
        clock->setPaintsOwnWindow(true);
    }
    ui.noTasksLabel->setStyleSheet(QStringLiteral("color: #565656;"));
    m_startStopButton->setStyleSheet(
        running ? QStringLiteral("QPushButton {background-color: %1} "
                                 "QPushButton::hover {background-color: %2}")
                      .arg(StopColor.name(), StopColor.lighter(115).name())
                : qApp->styleSheet());
}

// ---- current task and project --------------------------------------------

void CurrentTaskBar::setCurrentTask(Task *task)
{
    m_currentTask = task;
    emit m_ui->taskEdit->editCancelled();
    updateCurrentTaskFromApi();
    if (task)
        emit taskTextUpdated(task->ticketNumberPrefix(), task->titleWithUserNote());
}

void CurrentTaskBar::updateCurrentTaskFromApi()
{
    if (m_timerRunning)
        return;
    if (m_currentTask)
        m_currentTask->reload();
    emit currentTaskChanged(m_currentTask);
    updateUi();
}

void CurrentTaskBar::setTaskForTicket(const Ticket *ticket)
{
    if (m_timerRunning || !m_taskManager)
        return;
    m_openedTicketId = -1;
    setCurrentTask(m_taskManager->getTaskForTicket(ticket));
}

void CurrentTaskBar::setTaskForTicketId(int ticketId)
{
    if (m_timerRunning || !m_taskManager)
        return;
    m_openedTicketId = -1;
    setCurrentTask(m_taskManager->getTaskForTicketId(ticketId));
}

void CurrentTaskBar::onCurrentProjectChanged(int projectId)
{
    if (m_timerRunning) {
        qInfo() << "m_pendingProjectId, projectId =" << projectId;
        m_pendingProjectId = projectId;
        m_projectChangePending = true;
        return;
    }
    qInfo() << "CurrentTaskBar::onCurrentProjectChanged, projectId =" << projectId;
    setCurrentProject(projectId);
}

void CurrentTaskBar::setCurrentProject(int projectId)
{
    m_currentProjectId = projectId;
    qInfo() << "CurrentTaskBar::setCurrentProject m_projectId =" << projectId;
    Task *task = m_taskManager ? m_taskManager->taskForProject(projectId) : nullptr;
    if (!task && projectId != -1)
        updateUi();
    else if (!m_timerRunning)
        setCurrentTask(task);
}

// ---- timer ---------------------------------------------------------------

void CurrentTaskBar::setStartStopText()
{
    m_startStopButton->setText(m_timerRunning ? tr("Stop working") : tr("Start working"));
}

void CurrentTaskBar::onTimerStarted()
{
    m_timerRunning = true;
    m_ui->taskLabel->setClickable(false);
    setStartStopText();
    updateUi();
}

void CurrentTaskBar::onTimerStopped()
{
    if (m_projectChangePending)
        setCurrentProject(m_pendingProjectId);
    m_timerRunning = false;
    m_ui->taskLabel->setClickable(true);
    setStartStopText();
    const bool projectChanged = m_projectChangePending;
    m_projectChangePending = false;
    updateUi();
    if (m_openedTicketId != -1) {
        setTaskForTicketId(m_openedTicketId);
    } else if (projectChanged && !m_searchingTicket) {
        showTaskTimes();
        Globals::instance().updateFloatingPanel();
    }
    m_searchingTicket = false;
}

// ---- running task link ---------------------------------------------------

void CurrentTaskBar::setOpenedTicketId(int ticketId)
{
    m_openedTicketId = ticketId;
    ClickableLabel *number = m_ui->taskNumLabel;
    const bool link = ticketId != -1 && ticketId != currentTicketId();
    QFont font = number->font();
    font.setUnderline(link);
    number->setFont(font);
    number->setEnabled(link);
}

void CurrentTaskBar::updateTicketNumberLink()
{
    ClickableLabel *number = m_ui->taskNumLabel;
    number->setEnabled(true);
    const QColor colour = m_timerRunning ? Qt::white : Qt::black;
    number->setHoverTextColor(colour);
    number->setDisabledTextColor(colour);
    number->setTextColor(colour);
    const bool link
        = m_timerRunning && m_openedTicketId != -1 && m_openedTicketId != currentTicketId();
    QFont font = number->font();
    font.setUnderline(link);
    number->setFont(font);
    number->setEnabled(link);
}

void CurrentTaskBar::onTicketNumberClicked()
{
    if (!m_timerRunning)
        return;
    if (Ticket *ticket = m_currentTask ? m_currentTask->ticket() : nullptr) {
        m_searchingTicket = false;
        emit enterTicket(ticket);
        return;
    }
    m_searchingTicket = true;
    emit searchTicket(m_ui->taskNumLabel->text().toInt());
}

// ---- task drop-down ------------------------------------------------------

void CurrentTaskBar::onTaskClicked()
{
    if (m_timerRunning)
        return;
    qInfo() << "CurrentTaskBar::onTaskClicked, calling projectTasksList with m_currentProjectId ="
            << m_currentProjectId;
    m_projectTasks
        = m_taskManager ? m_taskManager->projectTasksList(m_currentProjectId) : QList<Task *>();
    if (m_projectTasks.isEmpty())
        return;
    m_tasksModel->setTasks(m_projectTasks);
    const QWidget *grid = m_ui->gridWidget;
    const QPoint bottomLeft = grid->mapToGlobal(QPoint(0, grid->height() - 1));
    const int h = m_ui->stackedWidget->height();
    m_tasksDropDown->showDrop(QPoint(bottomLeft.x(), bottomLeft.y() - h / 2 + scaledPx(5)),
                              grid->width());
}

void CurrentTaskBar::onTaskSelected(int index)
{
    if (index < 0 || index >= m_projectTasks.size())
        return;
    Task *task = m_projectTasks.at(index);
    setCurrentTask(task);
    if (Ticket *ticket = task->ticket())
        emit enterTicket(ticket);
    else
        emit searchTicket(task->ticketNum());
}

// ---- bug time ------------------------------------------------------------

void CurrentTaskBar::onBugChange()
{
    if (!m_currentTask)
        return;
    if (m_timerRunning) {
        const qint64 now = m_clock();
        if (now - m_lastBugToggle < BugToggleSpacingMs)
            return;
        m_lastBugToggle = now;
        emit bugChanged();
    } else {
        m_currentTask->toggleBug();
    }
    updateColors();
    updateTimeTrackingElements();
}

void CurrentTaskBar::setBug(bool bug)
{
    if (m_currentTask && m_currentTask->isBug() != bug)
        onBugChange();
}

// ---- note editing --------------------------------------------------------

QString CurrentTaskBar::userNote() const
{
    return m_currentTask ? m_currentTask->userNote() : QString();
}

void CurrentTaskBar::previewNote()
{
    CurrentTaskBarForm &ui = *m_ui;
    const QString note = userNote();
    if (note.isEmpty()) {
        ui.editNoteButton->setText(QStringLiteral("( )"));
        return;
    }
    ui.editNoteButton->hide();
    ui.taskEdit->hideCheck();
    const QFontMetrics metrics(ui.taskEdit->font());
    const int room = qMax(ui.taskEdit->width() - scaledPx(40), scaledPx(40));
    QString shown = note;
    if (metrics.horizontalAdvance(QStringLiteral("( ") + note + QStringLiteral(" )")) > room)
        shown = elideText(note, room, metrics);
    ui.taskEdit->setText(QStringLiteral("( ") + shown + QStringLiteral(" )"));
    ui.taskEdit->show();
}

void CurrentTaskBar::endNotePreview()
{
    CurrentTaskBarForm &ui = *m_ui;
    if (m_noteEditing || userNote().isEmpty())
        return;
    ui.taskEdit->hide();
    ui.editNoteButton->setText(QStringLiteral("..."));
    ui.editNoteButton->show();
}

void CurrentTaskBar::startNoteEditing()
{
    if (!m_currentTask)
        return;
    CurrentTaskBarForm &ui = *m_ui;
    m_noteEditing = true;
    ui.taskEdit->showCheck();
    ui.taskEdit->setText(userNote());
    ui.taskEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.taskEdit->selectAll();
    ui.taskEdit->show();
    ui.taskEdit->setFocus();
    ui.editNoteButton->hide();
    updateColors();
    updateTitle();
}

void CurrentTaskBar::endNoteEditing()
{
    CurrentTaskBarForm &ui = *m_ui;
    m_noteEditing = false;
    ui.taskEdit->hide();
    ui.editNoteButton->setText(QStringLiteral("..."));
    ui.editNoteButton->show();
    updateColors();
    updateTitle();
}

void CurrentTaskBar::commitNote()
{
    if (m_currentTask)
        m_currentTask->setUserNote(m_ui->taskEdit->text().simplified());
    endNoteEditing();
    updateCurrentTaskFromApi();
}
