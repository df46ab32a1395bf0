#include "mainform.h"
#include "ui_mainform.h"

#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentslist.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"
#include "comments/sendbuttontooltip.h"
#include "comments/syncbutton.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "entities/cachestorage.h"
#include "entities/comment.h"
#include "entities/entitycollection.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/ticketinfoapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/commentspage.h"
#include "mainwindow/sessioncache.h"
#include "mainwindow/tagscontroller.h"
#include "mainwindow/tasklists.h"
#include "platform/iconfont/iconfontkit.h"
#include "tasks/hintwidget.h"
#include "tasks/projectsmodel.h"
#include "tasks/projectsmodelproxy.h"
#include "tasks/requests/projectsapi.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketsmodel.h"
#include "tracking/idledialog.h"
#include "tracking/timemanager.h"
#include "tracking/timespent.h"
#include "widgets/clickablelabel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/tooltip.h"
#include "widgets/tooltipwidget.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

namespace {

// Glyphs of the program's icon font on the comments page's header.
constexpr ushort editTagsGlyph = 0xe828;
constexpr ushort addTagGlyph = 0xe86f;
const QColor tagButtonColor(0x58, 0x58, 0x58);
// Font Awesome glyphs of the search switch.
constexpr int searchGlyph = 0xf002;
constexpr int closeSearchGlyph = 0xf00d;
constexpr int boldWeight = 75;

// Separator lines are one pixel thick, or vanish with the smallest fonts.
int lineThickness()
{
    return px1 > 0 ? 1 : 0;
}

// Height of the comments page's header: one icon row with a margin above and
// below.
int commentsHeaderHeight()
{
    return commentsBarHeight() + 2 * px10;
}

} // namespace

MainForm::MainForm(AppInitAPI *appInitApi, NewEventAPI *newEventApi, QString userEmail,
                   QWidget *parent, EngineClockFactory engineClocks)
    : QWidget(parent)
    , ui(new Ui::MainForm)
    , companies(Globals::instance().companies())
    , projects(Globals::instance().projects())
    , tickets(Globals::instance().tickets())
    , projectsApi(new ProjectsAPI(projects, this))
    , projectsModel(new ProjectsModel(projects, this))
    , projectsProxy(new ProjectsModelProxy(projectsModel, this))
    , lists(createTaskLists())
    , appInitApi(appInitApi)
    , taskManager(companies, projects, tickets)
    , userEmail(std::move(userEmail))
    , unreadTicketCommentsApi(new UnreadTicketCommentsAPI(tickets, this))
    , newEventApi(newEventApi)
    , comments(new EntityCollection(newComment, this))
    , commentsApi(new CommentsAPI(comments, this))
{
    projectsProxy->setDynamicSortFilter(true);

    ui->setupUi(this);
    sessionCache = std::make_unique<SessionCache>(
        companies, projects, tickets, &taskManager, ui->ticketFilter, ui->assigneeFilter, [this] {
            return SessionCache::Shown {currentCompanyId, currentProjectId, lists->isSearching()};
        });
    applyAppearance();
    createTags();
    createLists();
    connectLists();
    lists->connectSearch();
    ui->projectsListView->viewport()->installEventFilter(this);
    // The project's name beside the narrow pane, in a label of the form.
    ui->projectsListView->viewport()->installEventFilter(new ToolTip(this, this));

    Globals &globals = Globals::instance();
    globals.setControlBar(ui->controlBarWidget);
    globals.setHintWidget(ui->hintWidget);

    CacheStorage::instance().initDb();
    showStoreNotice();
    loadCachedData();

    // Nothing before this point may use the engine.
    createEngine(engineClocks);
    connectEngine();
    connectNotices();

    updateAvatar();
    updateCompanyChangeIcon();
    connect(Globals::instance().settings(), &Settings::hotkeysUpdated, this,
            &MainForm::updateAvatar);
    connect(companies, &EntityCollection::allUpdated, this,
            [this] { ui->companyChangeLabel->setVisible(companies->constList().size() > 1); });
    connectAccount();
    updateFiltersPage();
    updateStartStopActionName();
    syncCurrentTaskAndTimers();
    setUpCommentsPage();
    commentsPage->connectPage();
    globals.setCommentsControlBar(ui->commentsControlBarWidget);
    selectFirstProjectPending = true;
    connect(this, &MainForm::projectLoaded, this, &MainForm::onProjectLoaded);
    tags->connectPage();
    ui->ticketsWidget->createShadows();
}

MainForm::~MainForm()
{
    tags->removeFilters();
    // Hidden while its parts still exist: the hide events of a form that is
    // shown would otherwise reach its handlers after the widgets are gone.
    hide();
    // A timer that runs until sign-out ends now, before its task is stored.
    stopTimerAt();
    storeAllCaches();
    // The engine stops a running timer as it goes, while its queue can still
    // write to the cache.
    delete timeSpent;
    delete timeManager;
    CacheStorage::instance().close();
    // The parts that watch the form's widgets and read its widget table go
    // before the table does.
    delete commentsPage;
    delete tags;
    delete ui;
}

int MainForm::projectInset()
{
    return (projectCellSize() / 2 - projectIconSize() / 2) / 2;
}

void MainForm::setSettingsPage(QWidget *page)
{
    settingsPage = page;
    ui->horizontalLayout_3->insertWidget(2, page, 1);
}

void MainForm::setListsHidden(bool hidden)
{
    ui->splitter->setHidden(hidden);
}

// --- Appearance ------------------------------------------------------------

void MainForm::applyAppearance()
{
    setMinimumSize(formMinimumSize());
    ui->leftPaneVerticalLayout->setContentsMargins(0, px2, 0, px10);

    ui->projectsListView->setFixedWidth(projectsPaneWidth());
    ui->projectsListView->verticalScrollBar()->setSingleStep(px6);
    ui->projectsListView->setIconSize(QSize(projectIconSize(), projectIconSize()));
    ui->avatarLabel->setMinimumSize(projectCellSize(), projectCellSize());

    ui->verticalLine->setFixedWidth(lineThickness());
    ui->verticalLine->setLineWidth(lineThickness());
    ui->horizontalLine->setFixedHeight(lineThickness());
    ui->horizontalLine->setLineWidth(lineThickness());
    ui->splitter->setStretchFactor(0, 1);

    auto *taskbarLayout = new QHBoxLayout(ui->taskbarContainerWidget);
    taskbarLayout->setContentsMargins(0, 0, 0, 0);

    ui->ticketsStackedWidget->setMinimumWidth(px20 + columnWidth());
    QListView *list = ui->ticketsListView;
    list->verticalScrollBar()->setSingleStep(px35);
    list->verticalScrollBar()->setStyleSheet(QStringLiteral("background-color: transparent; "));
    list->setMinimumWidth(px10 + columnWidth());

    // The hint bubble and the control bar float over the list's first rows.
    HintWidget *hint = ui->hintWidget;
    hint->setParent(list->viewport());
    hint->setFixedWidth(columnWidth());
    hint->setCursor(Qt::ArrowCursor);

    QWidget *bar = ui->controlBarWidget;
    bar->setParent(list->viewport());
    bar->setFixedWidth(columnWidth());
    bar->setFixedHeight(bar->sizeHint().height() + px35);
    bar->setCursor(Qt::ArrowCursor);
    setControlBarRightMargin(list->verticalScrollBar()->isVisible(),
                             list->verticalScrollBar()->width());
    // Until the list lays out its rows, the bubble heads the list and the
    // bar follows it.
    hint->move(0, 0);
    bar->move(0, hint->sizeHint().height());
    setUpTicketCreator();
    ui->keywordSearchLabel->setBackgroundColor(Qt::transparent);
    // The form description's word gives way to the indicator's arrows.
    ui->syncLabel->refreshIcon();

    ui->ticketFilter->setItems({tr("All"), tr("Open"), tr("Closed")});
    ui->assigneeFilter->setItems({tr("All assignees"), tr("Assigned to me")});
    const int iconHeight = QFontMetrics(ui->ticketFilter->font()).height();
    const qreal filterRatio = devicePixelRatioF();
    const struct
    {
        ComboBox *box;
        const char *icon;
    } filterIcons[] = {{ui->ticketFilter, ":/assets/images/tag.svg"},
                       {ui->assigneeFilter, ":/assets/images/user.svg"}};
    for (const auto &filter : filterIcons)
        filter.box->setIcon(PixmapUtils::svgIcon(QString::fromLatin1(filter.icon),
                                                 QSize(-1, iconHeight), false, filterRatio));
    ui->keywordLineEdit->setPlaceholderText(tr("Search tickets"));
    ui->keywordLineEdit->setStyleSheet(
        QStringLiteral("border-radius: %2px; padding-left: %1px; padding-right: %1px;")
            .arg(ui->keywordLineEdit->sizeHint().height() / 2)
            .arg(px3));

    ui->joinProject->setFixedSize(scaledPx(743), scaledPx(622));

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, Qt::black);
    QApplication::setPalette(palette);
}

// The bar's row lines up with the task cards beneath it, which leave room
// for the list's scroll bar when it shows. Widgets take no negative margins:
// without a scroll bar the right margin is 0.
void MainForm::setControlBarRightMargin(bool scrollBarShown, int scrollBarWidth)
{
    QMargins margins = ui->controlBarWidget->contentsMargins();
    margins.setLeft(projectInset());
    margins.setRight(qMax(0, (scrollBarShown ? scrollBarWidth : 0) - projectInset()));
    ui->controlBarWidget->setContentsMargins(margins);
}

// The header and the editor of the comments page float over the comments,
// which scroll beneath them.
void MainForm::floatOverCommentsView(QWidget *widget, const QSize &size)
{
    const QPoint topLeft = widget->geometry().topLeft();
    ui->verticalLayout_3->removeWidget(widget);
    widget->setGeometry(QRect(topLeft, size));
    // Out of the layout it floats over the list, which would otherwise lie
    // on top of a widget made before it and take its clicks.
    widget->raise();
}

void MainForm::setUpCommentsPage()
{
    const qreal ratio = devicePixelRatioF();
    const int iconSide = static_cast<int>(std::lround(scaledPx(32) * ratio));

    QFont glyphFont = ui->number->font();
    glyphFont.setFamily(QStringLiteral("Fontello"));
    const struct
    {
        ClickableLabel *button;
        ushort glyph;
        QSize size;
    } tagButtons[] = {
        {ui->editTags, editTagsGlyph, QSize(iconSide, iconSide)},
        {ui->addTag, addTagGlyph, QSize(px80, iconSide)},
    };
    for (const auto &tagButton : tagButtons) {
        tagButton.button->setFont(glyphFont);
        tagButton.button->setText(QString(QChar(tagButton.glyph)));
        tagButton.button->setTextColor(tagButtonColor);
        tagButton.button->setHoverTextColor(tagButtonColor);
        tagButton.button->setBackgroundColor(Qt::transparent);
        tagButton.button->setFixedSize(tagButton.size);
    }

    QFont boldFont = ui->number->font();
    boldFont.setWeight(boldWeight);
    ui->number->setFont(boldFont);
    ui->number->setAlignment(Qt::AlignCenter);
    ui->number->setMinimumWidth(px80);

    const QFontMetrics numberMetrics(ui->number->font());
    ui->commentsControlBarWidgetLayout->setSpacing(
        numberMetrics.horizontalAdvance(QLatin1Char(' ')));

    ui->ticketNameLabel->setFont(boldFont);
    ui->ticketNameLabel->setReadOnly(true);
    ui->ticketNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int namePadding
        = QFontMetrics(ui->ticketNameLabel->font()).horizontalAdvance(QStringLiteral("  ")) - 2;
    QString nameSheet = ui->ticketNameLabel->styleSheet();
    const QString zeroPadding = QStringLiteral("padding-left: 0px;");
    nameSheet.replace(nameSheet.indexOf(zeroPadding), zeroPadding.size(),
                      QStringLiteral("padding-left: %1px;").arg(namePadding));
    ui->ticketNameLabel->setStyleSheet(nameSheet);

    ui->priorityLabel->setAlignment(Qt::AlignCenter);
    ui->priorityLabel->setStyleSheet(
        QStringLiteral("padding-left: %1px; padding-right: %1px;").arg(0));

    commentsModel = new CommentsModel(comments, this);
    commentsDelegate = new CommentItemCacheDelegate(ui->commentsView);
    connectCommentsList(commentsModel, ui->commentsView, commentsDelegate);
    connect(ui->commentEditor, &BaseEditor::heightTextChanged, commentsModel,
            &CommentsModel::updateLastRow);
    ui->commentsView->setMinimumWidth(px50 + columnWidth());
    ui->commentsView->setStyleSheet(
        QStringLiteral("background-color: transparent; font-size: %1px").arg(px16));

    QWidget *bar = ui->commentsControlBarWidget;
    bar->setMinimumHeight(roundHalfAway(commentsHeaderHeight() * baseFontPixelSize / 15.0));
    floatOverCommentsView(bar, QSize(columnWidth(), commentsHeaderHeight()));

    QWidget *editor = ui->commentEditor;
    editor->setMinimumHeight(scaledPx(240));
    editor->setFixedWidth(columnWidth());
    floatOverCommentsView(editor, editor->sizeHint());

    createCommentsPage();
    setUpCommentEditor();
}

void MainForm::setUpCommentEditor()
{
    CommentEditor *editor = ui->commentEditor;
    Globals::instance().setCommentEditor(editor);
    // Hovering the send button offers the two keys that may send.
    QPushButton *send = editor->sendButton();
    send->installEventFilter(new SendButtonToolTip(this, send, this));
    // The task as the service now has it replaces the hub's copy; for the
    // open task the list then shows the page that holds it, whose reply
    // opens it again.
    connect(editor, &CommentEditor::statusChanged, this, [this](Ticket *changed) {
        std::unique_ptr<Ticket> owned(changed);
        owned->setParent(nullptr);
        if (Ticket *ticket = Globals::instance().ticketById(owned->id()))
            ticket->fromVariant(owned->toVariant());
        if (commentsPage->isCurrent() && owned->id() == commentsTicketId)
            findPagesByTicket(std::move(owned));
    });
}

// --- Filters -------------------------------------------------------------

// The state and assignee filters, or the keyword search with its field
// focused; the switch beside them shows what a click turns to.
void MainForm::updateFiltersPage()
{
    const bool searching = lists->isSearching();
    if (searching) {
        ui->filtersStackedWidget->setCurrentWidget(ui->keywordSearchPage);
        ui->keywordLineEdit->setFocus(Qt::OtherFocusReason);
    } else {
        ui->filtersStackedWidget->setCurrentWidget(ui->filtersPage);
        ui->keywordLineEdit->clear();
        lists->model()->setSearchText(QString());
    }
    const qreal ratio = devicePixelRatioF();
    const int side = roundHalfAway(roundHalfAway(projectIconSize() / 2.0) * ratio);
    const QPixmap glyph = Globals::instance()
                              .awesome()
                              ->icon(searching ? closeSearchGlyph : searchGlyph)
                              .pixmap(side, side);
    const int shown = roundHalfAway(projectCellSize() / 2.0);
    ui->keywordSearchLabel->setIcon(glyph, QSize(shown, shown));

    QWidget *window = Globals::instance().mainWindow();
    QScreen *screen = window ? window->screen() : this->screen();
    qInfo() << "MainForm::updateFiltersPage mwScreenScale" << screenScaleFactor(screen) << "dpr"
            << ratio << "iconSize" << glyph.size();
}

// --- Local cache -----------------------------------------------------------

// The user's data file cannot be written where it belongs: said once, without
// holding up the start.
void MainForm::showStoreNotice()
{
    const QString notice = CacheStorage::instance().notice();
    if (notice.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Tavo"), notice, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainForm::loadCachedData()
{
    qInfo() << "MainForm: loading cached data";
    QElapsedTimer loading;
    loading.start();
    restoreSession();
    restoreCompanies();
    restoreFilterIndexes();
    restoreProjects();
    restoreTickets();
    sessionCache->restoreTaskRegistry();
    qInfo() << "MainForm: cached data loaded in" << loading.elapsed() << "ms";
}

void MainForm::storeAllCaches()
{
    storeSession();
    storeCompanies();
    storeProjects();
    storeTickets();
    sessionCache->storeTaskRegistry();
}

void MainForm::restoreSession()
{
    sessionCache->restoreSession();
}

void MainForm::restoreCurrentUser()
{
    sessionCache->restoreCurrentUser();
}

void MainForm::restoreFilterIndexes()
{
    sessionCache->restoreFilterIndexes();
}

void MainForm::storeSession()
{
    sessionCache->storeSession();
}

void MainForm::storeCurrentUser()
{
    sessionCache->storeCurrentUser();
}
