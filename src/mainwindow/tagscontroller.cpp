#include "tagscontroller.h"

#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/requests/categoriesdeleteputapi.h"
#include "entities/requests/categorieslivenupputapi.h"
#include "entities/requests/categoriesputapi.h"
#include "entities/requests/ticketcategoryapi.h"
#include "entities/requests/ticketcategorypostapi.h"
#include "entities/requests/ticketchangecategoryapi.h"
#include "entities/user.h"
#include "mainwindow/mainformrequests.h"
#include "tasks/managecategories.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketcategorytableview.h"
#include "tasks/ticketcreator.h"
#include "widgets/doublepress.h"
#include "widgets/eventfilters.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QCompleter>
#include <QDebug>
#include <QKeyEvent>

namespace {

// How long a second Escape on the tag manager may follow the first.
constexpr int doubleEscapeMs = 750;

// One request object per call, a child of the owner: its reply goes to the
// handler; a failed call is deleted quietly.
template<typename Api, typename... Args>
void sendOnce(QObject *owner, std::function<void(Api *)> onReply, Args... args)
{
    mainform::sendOnce<Api>(owner, owner, std::move(onReply), nullptr, args...);
}

bool isOwner()
{
    return Globals::instance().options()->currentUser().isOwner();
}

} // namespace

TagsController::TagsController(Ui::MainForm *ui, TicketsAPI *ticketsApi, TicketCreator *creator,
                               Form form, QObject *parent)
    : QObject(parent)
    , ui(ui)
    , m_ticketsApi(ticketsApi)
    , m_creator(creator)
    , m_form(std::move(form))
    , m_managerEscape(new DoublePress(doubleEscapeMs, this))
{ }

void TagsController::connectPage()
{
    connectWidgets();
    connectManager();
    installFilters();
    ui->manageCategoriesPage->installEventFilter(this);
}

TagsController::~TagsController()
{
    removeFilters();
}

void TagsController::setClock(AnimationClock *clock)
{
    m_managerEscape->setClock(clock);
}

void TagsController::connectWidgets()
{
    connect(ui->editTags, &ClickableLabel::clicked, this, &TagsController::onManageCategories);
    connect(ui->addTag, &ClickableLabel::clicked, this, &TagsController::addTypedTag);
    connect(ui->tag, &TagLabel::mouseLeaved, this, [this] {
        if (!ui->ticketNameLabel->hasFocus() && ui->ticketNameLabel->text().isEmpty())
            ui->tag->hideArrow();
    });
    connect(ui->ticketNameLabel, &QLineEdit::textEdited, ui->ticketNameLabel, [this] {
        if (isOwner())
            showNumberOrAddTag();
    });
    connect(ui->ticketNameLabel->completer(), qOverload<const QString &>(&QCompleter::activated),
            this, &TagsController::setTagFromCompletion);
    connect(ui->tag, &TagLabel::clicked, this, &TagsController::removeTicketTag);
}

void TagsController::connectManager()
{
    ManageCategories *manager = ui->manageCategories;
    connect(manager, &ManageCategories::changeCategory, this,
            [this](int idx, const QString &name, const QString &weight) {
                if (idx < 0 || idx >= m_ids.size())
                    return;
                sendOnce<CategoriesPutAPI>(this, followManagerChange(), m_ids.at(idx), name,
                                           weight.toInt());
            });
    connect(manager, &ManageCategories::createCategory, this,
            [this](const QString &name, const QString &weight) {
                const int project = requestProject();
                if (project < 0) {
                    qInfo().noquote() << "MainForm: no project to create the tag in";
                    return;
                }
                sendOnce<TicketCategoryPostAPI>(this, followManagerChange(), project, name,
                                                weight.toInt());
            });
    connect(manager, &ManageCategories::deleteCategories, this,
            [this](const QList<int> &positions) {
                const QStringList ids = idsAt(positions);
                if (!ids.isEmpty())
                    sendOnce<CategoriesDeletePutAPI>(this, followManagerChange(), ids);
            });
    connect(manager, &ManageCategories::showSuggestedtags, this,
            [this](int show) { onUpdateCategory(show); });
    connect(manager, &ManageCategories::moveSuggested, this, [this](const QList<int> &positions) {
        const QStringList ids = idsAt(positions);
        if (ids.isEmpty())
            return;
        sendOnce<CategoriesLivenUpPutAPI>(
            this, std::function<void(CategoriesLivenUpPutAPI *)>([this](CategoriesLivenUpPutAPI *) {
                ui->manageCategories->reset();
                onUpdateCategory(0);
            }),
            ids);
    });
}

void TagsController::installFilters()
{
    const auto watch = [this](QObject *watched, QEvent::Type type, EventFilter::Function handler) {
        auto *filter = new EventFilter(watched, type, std::move(handler));
        watched->installEventFilter(filter);
        m_filters << filter;
    };
    watch(ui->tag, QEvent::Hide, [this](QEvent *) {
        ui->ticketNameLabel->setTagMode(false);
        return false;
    });
    TicketNameEditCompleter *name = ui->ticketNameLabel;
    watch(name, QEvent::FocusIn, [this](QEvent *) {
        onNameFieldFocusIn();
        return false;
    });
    watch(name, QEvent::FocusOut, [this](QEvent *) {
        onNameFieldFocusOut();
        return false;
    });
    TicketCategoryTableView *popup = name->popupView();
    watch(popup, QEvent::Move, [this, popup](QEvent *event) {
        event->ignore();
        const QRect button = ui->editTags->geometry();
        popup->move(ui->editTags->mapToGlobal(QPoint(button.x(), button.bottom() + px10)));
        return true;
    });
    watch(popup, QEvent::Show, [popup](QEvent *) {
        popup->fitToContents();
        return true;
    });
}

void TagsController::removeFilters()
{
    for (const QPointer<QObject> &filter : qAsConst(m_filters))
        delete filter.data();
    m_filters.clear();
}

void TagsController::forgetTags()
{
    m_names.clear();
    m_ids.clear();
    m_uses.clear();
}

int TagsController::requestProject() const
{
    const int current = m_form.currentProject();
    if (current >= 0)
        return current;
    const int open = m_form.openTaskProject();
    return open >= 0 ? open : -1;
}

QStringList TagsController::idsAt(const QList<int> &positions) const
{
    QStringList ids;
    for (int position : positions) {
        if (position >= 0 && position < m_ids.size())
            ids << QString::number(m_ids.at(position));
        else
            qInfo().noquote() << "MainForm: tag position" << position << "is not listed, left out";
    }
    return ids;
}

std::function<void(BaseAPI *)> TagsController::followManagerChange()
{
    return [this](BaseAPI *) {
        onUpdateCategory(ui->manageCategories->isSuggestedMode() ? 1 : 0);
    };
}

void TagsController::onUpdateCategory(int suggested)
{
    const int project = requestProject();
    if (project < 0)
        return;
    sendOnce<TicketCategoryAPI>(
        this, std::function<void(TicketCategoryAPI *)>([this](TicketCategoryAPI *api) {
            const bool namesChanged = api->names() != m_names;
            m_names = api->names();
            m_ids = api->ids();
            m_uses = api->cntUses();
            if (ui->ticketsStackedWidget->currentWidget() == ui->manageCategoriesPage)
                ui->manageCategories->setCategories(m_names, m_uses, m_ids);
            if (namesChanged)
                ui->ticketNameLabel->setCompletionList(m_names);
            if (m_creator)
                m_creator->setCategories(m_names, m_ids);
        }),
        project, suggested != 0);
}

void TagsController::onManageCategories()
{
    ui->manageCategories->setCategories(m_names, m_uses, m_ids);
    ui->ticketsStackedWidget->setCurrentWidget(ui->manageCategoriesPage);
}

void TagsController::onReturnFromManageCategories(int id)
{
    if (ui->ticketsStackedWidget->currentWidget() == ui->manageCategoriesPage) {
        ui->manageCategories->reset();
        m_form.leaveTask();
        ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
        return;
    }
    const int current = m_form.currentProject();
    if (id == -1 || id != current) {
        if (!Globals::instance().isTracking())
            Globals::instance().updateFloatingPanel();
    }
    if (id == current && m_ticketsApi->currentPage() != 1)
        m_ticketsApi->sendFirstPage();
}

// --- The open task's tag -----------------------------------------------------

void TagsController::sendTicketCategory(int categoryId)
{
    const int ticketId = m_form.openTask();
    sendOnce<TicketChangeCategoryAPI>(this,
                                      std::function<void(TicketChangeCategoryAPI *)>(
                                          [this, ticketId](TicketChangeCategoryAPI *api) {
                                              if (!api->isInProgress()
                                                  && ticketId == m_form.openTask())
                                                  m_form.enterTask(ticketId);
                                          }),
                                      ticketId, categoryId);
}

void TagsController::addTypedTag()
{
    if (!isOwner())
        return;
    const QString name = ui->ticketNameLabel->text();
    const int project = requestProject();
    if (name.isEmpty() || project < 0)
        return;
    sendOnce<TicketCategoryPostAPI>(
        this, std::function<void(TicketCategoryPostAPI *)>([this](TicketCategoryPostAPI *api) {
            onUpdateCategory(0);
            if (!api->name().isEmpty() && m_form.openTask() >= 0)
                sendTicketCategory(api->idCategory());
        }),
        project, name, 0);
}

void TagsController::setTagFromCompletion(const QString &text)
{
    if (m_names.size() == m_ids.size()) {
        const int position = m_names.indexOf(text);
        if (position < 0)
            return;
        if (m_form.openTask() >= 0)
            sendTicketCategory(m_ids.at(position));
    }
    ui->ticketNameLabel->setTagMode(true);
}

void TagsController::removeTicketTag()
{
    if (m_form.openTask() >= 1)
        sendTicketCategory(-1);
}

// While the name field has the focus an owner sees the tag buttons: the
// number gives way to the add-tag button unless the task has a tag or tag
// suggestions are open.
void TagsController::showNumberOrAddTag()
{
    const bool number = ui->tag->isVisible() || ui->ticketNameLabel->isPopupVisible();
    ui->number->setVisible(number);
    ui->addTag->setVisible(!number);
}

void TagsController::onNameFieldFocusIn()
{
    if (!isOwner())
        return;
    ui->editTags->show();
    ui->projectLogo->hide();
    showNumberOrAddTag();
    if (ui->ticketNameLabel->text().isEmpty())
        ui->tag->showArrow();
}

void TagsController::onNameFieldFocusOut()
{
    ui->editTags->hide();
    ui->projectLogo->show();
    ui->number->show();
    ui->addTag->hide();
    if (ui->ticketNameLabel->text().isEmpty())
        ui->tag->hideArrow();
}

// --- The tag manager page ------------------------------------------------------

bool TagsController::eventFilter(QObject *watched, QEvent *event)
{
    filterManagerKey(watched, event);
    return QObject::eventFilter(watched, event);
}

// Two Escapes within a moment leave the tag manager: back to the open task,
// or to the list. The key always goes on to the page.
bool TagsController::filterManagerKey(QObject *watched, QEvent *event)
{
    if (watched != ui->manageCategoriesPage || event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    if (!m_managerEscape->isArmed()) {
        m_managerEscape->arm();
        return false;
    }
    m_managerEscape->reset();
    qDebug() << "Double Esc on manageCategories";
    const int open = m_form.openTask();
    if (open < 0)
        m_form.leaveTask();
    else
        m_form.enterTask(open);
    return false;
}
