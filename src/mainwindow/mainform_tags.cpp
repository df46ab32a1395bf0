// The main form's tags: the tag list of the current project (for the name
// field's completer, the tag manager page and its requests) and the tag of
// the task whose comments are open.
#include "mainform.h"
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
#include "widgets/eventfilters.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QCompleter>
#include <QDebug>
#include <QHeaderView>

#include <functional>

namespace {

// One request object per call, a child of the form: its reply goes to the
// handler; a failed call is deleted quietly.
template<typename Api, typename... Args>
void sendOnce(QObject *form, std::function<void(Api *)> onReply, Args... args)
{
    mainform::sendOnce<Api>(form, form, std::move(onReply), nullptr, args...);
}

bool isOwner()
{
    return Globals::instance().options()->currentUser().isOwner();
}

} // namespace

void MainForm::connectTags()
{
    connect(ui->editTags, &ClickableLabel::clicked, this, &MainForm::onManageCategories);
    connect(ui->addTag, &ClickableLabel::clicked, this, &MainForm::addTypedTag);
    connect(ui->tag, &TagLabel::mouseLeaved, this, [this] {
        if (!ui->ticketNameLabel->hasFocus() && ui->ticketNameLabel->text().isEmpty())
            ui->tag->hideArrow();
    });
    connect(ui->ticketNameLabel, &QLineEdit::textEdited, ui->ticketNameLabel, [this] {
        if (isOwner())
            showNumberOrAddTag();
    });
    connect(ui->ticketNameLabel->completer(), qOverload<const QString &>(&QCompleter::activated),
            this, &MainForm::setTagFromCompletion);
    connect(ui->tag, &TagLabel::clicked, this, &MainForm::removeTicketTag);

    ManageCategories *manager = ui->manageCategories;
    connect(manager, &ManageCategories::changeCategory, this,
            [this](int idx, const QString &name, const QString &weight) {
                if (idx < 0 || idx >= categoryIds.size())
                    return;
                sendOnce<CategoriesPutAPI>(this, followManagerChange(), categoryIds.at(idx), name,
                                           weight.toInt());
            });
    connect(manager, &ManageCategories::createCategory, this,
            [this](const QString &name, const QString &weight) {
                const int project = tagRequestProject();
                if (project < 0) {
                    qInfo().noquote() << "MainForm: no project to create the tag in";
                    return;
                }
                sendOnce<TicketCategoryPostAPI>(this, followManagerChange(), project, name,
                                                weight.toInt());
            });
    connect(manager, &ManageCategories::deleteCategories, this,
            [this](const QList<int> &positions) {
                const QStringList ids = categoryIdsAt(positions);
                if (!ids.isEmpty())
                    sendOnce<CategoriesDeletePutAPI>(this, followManagerChange(), ids);
            });
    connect(manager, &ManageCategories::showSuggestedtags, this,
            [this](int show) { onUpdateCategory(show); });
    connect(manager, &ManageCategories::moveSuggested, this, [this](const QList<int> &positions) {
        const QStringList ids = categoryIdsAt(positions);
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

void MainForm::installTagFilters()
{
    const auto watch = [this](QObject *watched, QEvent::Type type, EventFilter::Function handler) {
        auto *filter = new EventFilter(watched, type, std::move(handler));
        watched->installEventFilter(filter);
        tagFilters << filter;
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

// The children go after the form's own part: their last events (a focus
// leaving, a chip hiding) must not reach it.
void MainForm::removeTagFilters()
{
    for (const QPointer<QObject> &filter : qAsConst(tagFilters))
        delete filter.data();
    tagFilters.clear();
}

int MainForm::tagRequestProject() const
{
    if (currentProjectId >= 0)
        return currentProjectId;
    return commentsProjectId >= 0 ? commentsProjectId : -1;
}

QStringList MainForm::categoryIdsAt(const QList<int> &positions) const
{
    QStringList ids;
    for (int position : positions) {
        if (position >= 0 && position < categoryIds.size())
            ids << QString::number(categoryIds.at(position));
        else
            qInfo().noquote() << "MainForm: tag position" << position << "is not listed, left out";
    }
    return ids;
}

std::function<void(BaseAPI *)> MainForm::followManagerChange()
{
    return [this](BaseAPI *) {
        onUpdateCategory(ui->manageCategories->isSuggestedMode() ? 1 : 0);
    };
}

void MainForm::onUpdateCategory(int suggested)
{
    const int project = tagRequestProject();
    if (project < 0)
        return;
    sendOnce<TicketCategoryAPI>(
        this, std::function<void(TicketCategoryAPI *)>([this](TicketCategoryAPI *api) {
            const bool namesChanged = api->names() != categoryNames;
            categoryNames = api->names();
            categoryIds = api->ids();
            categoryUses = api->cntUses();
            if (ui->ticketsStackedWidget->currentWidget() == ui->manageCategoriesPage)
                ui->manageCategories->setCategories(categoryNames, categoryUses, categoryIds);
            if (namesChanged)
                ui->ticketNameLabel->setCompletionList(categoryNames);
            if (ticketCreator)
                ticketCreator->setCategories(categoryNames, categoryIds);
        }),
        project, suggested != 0);
}

void MainForm::onManageCategories()
{
    ui->manageCategories->setCategories(categoryNames, categoryUses, categoryIds);
    ui->ticketsStackedWidget->setCurrentWidget(ui->manageCategoriesPage);
}

void MainForm::onReturnFromManageCategories(int id)
{
    if (ui->ticketsStackedWidget->currentWidget() == ui->manageCategoriesPage) {
        ui->manageCategories->reset();
        onLeaveTicketComments();
        ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
        return;
    }
    if (id == -1 || id != currentProjectId) {
        if (!Globals::instance().isTracking())
            Globals::instance().updateFloatingPanel();
    }
    if (id == currentProjectId && ticketsApi->currentPage() != 1)
        ticketsApi->sendFirstPage();
}

// --- The open task's tag -----------------------------------------------------

void MainForm::sendTicketCategory(int categoryId)
{
    const int ticketId = commentsTicketId;
    sendOnce<TicketChangeCategoryAPI>(this,
                                      std::function<void(TicketChangeCategoryAPI *)>(
                                          [this, ticketId](TicketChangeCategoryAPI *api) {
                                              if (!api->isInProgress()
                                                  && ticketId == commentsTicketId)
                                                  onEnterTicketCommentsById(commentsTicketId);
                                          }),
                                      commentsTicketId, categoryId);
}

void MainForm::addTypedTag()
{
    if (!isOwner())
        return;
    const QString name = ui->ticketNameLabel->text();
    const int project = tagRequestProject();
    if (name.isEmpty() || project < 0)
        return;
    sendOnce<TicketCategoryPostAPI>(
        this, std::function<void(TicketCategoryPostAPI *)>([this](TicketCategoryPostAPI *api) {
            onUpdateCategory(0);
            if (!api->name().isEmpty() && commentsTicketId >= 0)
                sendTicketCategory(api->idCategory());
        }),
        project, name, 0);
}

void MainForm::setTagFromCompletion(const QString &text)
{
    if (categoryNames.size() == categoryIds.size()) {
        const int position = categoryNames.indexOf(text);
        if (position < 0)
            return;
        if (commentsTicketId >= 0)
            sendTicketCategory(categoryIds.at(position));
    }
    ui->ticketNameLabel->setTagMode(true);
}

void MainForm::removeTicketTag()
{
    if (commentsTicketId >= 1)
        sendTicketCategory(-1);
}

// While the name field has the focus an owner sees the tag buttons: the
// number gives way to the add-tag button unless the task has a tag or tag
// suggestions are open.
void MainForm::showNumberOrAddTag()
{
    const bool number = ui->tag->isVisible() || ui->ticketNameLabel->isPopupVisible();
    ui->number->setVisible(number);
    ui->addTag->setVisible(!number);
}

void MainForm::onNameFieldFocusIn()
{
    if (!isOwner())
        return;
    ui->editTags->show();
    ui->projectLogo->hide();
    showNumberOrAddTag();
    if (ui->ticketNameLabel->text().isEmpty())
        ui->tag->showArrow();
}

void MainForm::onNameFieldFocusOut()
{
    ui->editTags->hide();
    ui->projectLogo->show();
    ui->number->show();
    ui->addTag->hide();
    if (ui->ticketNameLabel->text().isEmpty())
        ui->tag->hideArrow();
}
