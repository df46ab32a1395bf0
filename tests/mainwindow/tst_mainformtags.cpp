#include "formfixture.h"
#include "formonservice.h"

#include "comments/commenttextedit.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/user.h"
#include "mainwindow/mainform.h"
#include "tasks/managecategories.h"
#include "tasks/managecategoriesmodel.h"
#include "tasks/managecategoriesview.h"
#include "tasks/ticketcategorytableview.h"
#include "tasks/ticketcreator.h"
#include "tasks/ticketnameeditcompleter.h"
#include "widgets/categorydialogconfirm.h"
#include "widgets/checkboxlabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/taglabel.h"

#include <QCompleter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QSettings>
#include <QStackedWidget>
#include <QUrlQuery>

#include <memory>

using namespace FormFixture;

namespace {

const QString kEmail = QStringLiteral("anna@example.com");

// "METHOD path" of the requests the service recorded since the last clear,
// with the category filters of a listing.
QStringList calls(FakeService &service)
{
    return requestLines(
        service,
        [](const QJsonObject &request) {
            const QString path = request.value("path").toString();
            return path.startsWith(QLatin1String("/categories")) || path.startsWith("/issues/");
        },
        [](const QJsonObject &request) -> QString {
            const QUrlQuery query(request.value("query").toString());
            if (!query.hasQueryItem("filters[is_auto]"))
                return QString();
            return QStringLiteral(" project=%1 auto=%2")
                .arg(query.queryItemValue("filters[id_project]"),
                     query.queryItemValue("filters[is_auto]"));
        });
}

QModelIndex cellOf(const QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == name)
                return model->index(row, column);
    return QModelIndex();
}

QStringList tagNames(const QAbstractItemModel *model)
{
    QStringList names;
    for (int column = 0; column < model->columnCount(); ++column)
        for (int row = 0; row < model->rowCount(); ++row)
            if (!model->index(row, column).data().toString().isEmpty())
                names << model->index(row, column).data().toString();
    return names;
}

} // namespace

class TestMainFormTags : public QObject, private FormOnService
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsTheProjectsTags();
    void managerRequests();
    void deleteAfterReloadDeletesTheCheckedTags();
    void suggestedTagsAreMoved();
    void noProjectNoListRequest();
    void openTaskTags();
    void headerButtonsFollowTheNameField_data();
    void headerButtonsFollowTheNameField();
    void completerPopupPlacement();
    void ticketCreatorFollowsTheProjectAndOpensItsTask();

private:
    void selectProject(int id);
    ManageCategories *manager() const;
    void waitForCalls(int count);
};

void TestMainFormTags::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
}

void TestMainFormTags::init()
{
    QVERIFY2(openService(), qPrintable(m_service.errorString()));
    User &user = Globals::instance().options()->currentUser();
    user.fromJson(QJsonObject {{"id", 1}, {"name", "Anna"}, {"email", kEmail}, {"role", "owner"}});
    Globals::instance().projects()->setFromJsonArray(QJsonDocument::fromJson(R"([
        {"id": 201, "id_company": 11, "name": "Website", "position": 1},
        {"id": 202, "id_company": 11, "name": "Mobile app", "position": 2}])")
                                                         .array());
    QSettings().setValue(QStringLiteral("Authentication/last_email"), kEmail);
    makeForm(kEmail);
}

void TestMainFormTags::cleanup()
{
    closeForm();
}

ManageCategories *TestMainFormTags::manager() const
{
    return m_form->findChild<ManageCategories *>(QStringLiteral("manageCategories"));
}

void TestMainFormTags::waitForCalls(int count)
{
    QTRY_VERIFY_WITH_TIMEOUT(calls(m_service).size() >= count, 10000);
    // Let the reply of the last call arrive and be handled.
    QTest::qWait(150);
}

void TestMainFormTags::selectProject(int id)
{
    m_service.clearRequests();
    m_form->setCurrentProjectInGui(id);
    waitForCalls(1);
}

void TestMainFormTags::listsTheProjectsTags()
{
    selectProject(201);
    QCOMPARE(calls(m_service), QStringList {"GET /categories project=201 auto=0"});
    // The name field completes the project's tags.
    auto *name = m_form->findChild<TicketNameEditCompleter *>("ticketNameLabel");
    QVERIFY(name);
    QCOMPARE(tagNames(name->completer()->model()), (QStringList {"Frontend", "Backend"}));

    // The page shows them with their use counts.
    auto *pages = m_form->findChild<QStackedWidget *>("ticketsStackedWidget");
    m_form->onManageCategories();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("manageCategoriesPage"));
    const QAbstractItemModel *model = manager()->form().tableView->model();
    QCOMPARE(tagNames(model), (QStringList {"Frontend", "Backend"}));
    QCOMPARE(cellOf(model, "Frontend").data(ManageCategoriesModel::TagWeightRole).toString(),
             QStringLiteral("3"));
    QVERIFY(showWindow());
    keepPicture(*m_window, QStringLiteral("tst_mainformtags"), QStringLiteral("manager-page"));

    // Another project's tags replace them; pressing out of the page resets it.
    selectProject(202);
    QCOMPARE(calls(m_service), QStringList {"GET /categories project=202 auto=0"});
    QCOMPARE(tagNames(name->completer()->model()), QStringList {"Design"});
    m_form->onReturnFromManageCategories(202);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("ticketsListPage"));
}

void TestMainFormTags::managerRequests()
{
    selectProject(201);
    m_form->onManageCategories();
    m_service.clearRequests();
    emit manager()->changeCategory(1, "Server", "4");
    waitForCalls(2);
    emit manager()->createCategory("Docs", "x7");
    waitForCalls(4);
    // Positions outside the list go nowhere.
    emit manager()->changeCategory(-1, "Nothing", "1");
    emit manager()->changeCategory(9, "Nothing", "1");
    emit manager()->deleteCategories({7, -1});
    QTest::qWait(200);
    QCOMPARE(calls(m_service),
             (QStringList {R"(PUT /categories/502 {"cnt_use":4,"name":"Server"})",
                           "GET /categories project=201 auto=0",
                           R"(POST /categories {"cnt_use":0,"id_project":201,"name":"Docs"})",
                           "GET /categories project=201 auto=0"}));
    QCOMPARE(tagNames(manager()->form().tableView->model()),
             (QStringList {"Frontend", "Server", "Docs"}));
}

void TestMainFormTags::deleteAfterReloadDeletesTheCheckedTags()
{
    selectProject(201);
    m_form->onManageCategories();
    ManageCategoriesModel *model = manager()->form().tableView->categoriesModel();
    model->setData(cellOf(model, "Frontend"), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(manager()->form().removeselected, Qt::LeftButton);
    auto *confirm = m_window->findChild<CategoryDialogConfirm *>();
    QVERIFY(confirm);

    // The service now lists the tags in another order and the table reloads
    // while the question is open.
    QJsonObject data = m_service.data();
    QJsonArray categories;
    for (const QJsonValue &category : data.value("categories").toArray())
        categories.prepend(category);
    QVERIFY(m_service.patchData(QJsonObject {{"categories", categories}}));
    m_service.clearRequests();
    m_form->onUpdateCategory(0);
    waitForCalls(1);
    QCOMPARE(tagNames(model), (QStringList {"Backend", "Frontend"}));

    m_service.clearRequests();
    for (ClickableLabel *label : confirm->findChildren<ClickableLabel *>())
        if (label->text() == QLatin1String("YES"))
            QTest::mouseClick(label, Qt::LeftButton);
    waitForCalls(2);
    QCOMPARE(calls(m_service),
             (QStringList {R"(PUT /categories/delete {"ids":["501"]})",
                           "GET /categories project=201 auto=0"}));
    QCOMPARE(tagNames(model), QStringList {"Backend"});
}

void TestMainFormTags::suggestedTagsAreMoved()
{
    selectProject(201);
    m_form->onManageCategories();
    const ManageCategories::Form &form = manager()->form();
    m_service.clearRequests();
    QTest::mouseClick(form.suggested, Qt::LeftButton);
    waitForCalls(1);
    ManageCategoriesModel *model = form.tableView->categoriesModel();
    QCOMPARE(tagNames(model), QStringList {"Accessibility"});
    model->setData(cellOf(model, "Accessibility"), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(form.move->isEnabled());
    QTest::mouseClick(form.move, Qt::LeftButton);
    waitForCalls(4);
    QCOMPARE(calls(m_service),
             (QStringList {"GET /categories project=201 auto=1",
                           R"(PUT /categories/liven-up {"ids":["503"]})",
                           "GET /categories project=201 auto=0"})
                 + QStringList {"GET /categories project=201 auto=0"});
    QVERIFY(!manager()->isSuggestedMode());
    QCOMPARE(tagNames(model), (QStringList {"Frontend", "Backend", "Accessibility"}));
}

void TestMainFormTags::noProjectNoListRequest()
{
    // "All projects" with no task open: no tag list, no tag from the header
    // and none from the manager.
    selectProject(201);
    m_service.clearRequests();
    m_form->setCurrentProjectInGui(-1);
    auto *name = m_form->findChild<TicketNameEditCompleter *>("ticketNameLabel");
    name->setText("ops");
    QTest::mouseClick(m_form->findChild<ClickableLabel *>("addTag"), Qt::LeftButton);
    m_form->onUpdateCategory(0);
    emit manager()->createCategory("ops", "1");
    QTest::qWait(500);
    QCOMPARE(calls(m_service), QStringList());
}

void TestMainFormTags::ticketCreatorFollowsTheProjectAndOpensItsTask()
{
    QVERIFY(connectSocket());
    QVERIFY(showWindow());
    auto *creator = qobject_cast<TicketCreator *>(Globals::instance().ticketCreator());
    QVERIFY(creator);
    auto *list = m_form->findChild<QListView *>("ticketsListView");
    QCOMPARE(creator->parentWidget(), list->viewport());
    QVERIFY(creator->isHidden());

    selectProject(201);
    QTRY_VERIFY(creator->isVisible());
    QCOMPARE(creator->projectId(), 201);
    QTRY_COMPARE(creator->categoryIds(), (QList<int> {501, 502}));
    // Row 0 of the list keeps the creator's place.
    QTRY_COMPARE(list->visualRect(list->model()->index(0, 0)).height(), creator->height());
    keepPicture(*m_window, QStringLiteral("tst_mainformtags"), QStringLiteral("task-creator"));
    // It grows as a person writes in it, and row 0 grows with it.
    const int before = creator->height();
    creator->input()->setFocus();
    QTest::keyClicks(creator->input(),
                     QStringLiteral("a first comment that goes on ").repeated(40));
    QTRY_VERIFY(creator->height() > before);
    QTRY_COMPARE(list->visualRect(list->model()->index(0, 0)).height(), creator->height());
    creator->input()->clear();

    selectProject(202);
    QCOMPARE(creator->projectId(), 202);
    QTRY_COMPARE(creator->categoryIds(), QList<int> {504});

    // The created task opens: its comments are asked for.
    m_service.clearRequests();
    creator->input()->setPlainText(QStringLiteral("The splash screen flickers"));
    creator->onSend();
    const auto commentsAskedFor = [this] {
        QString number;
        for (const QJsonValue &value : m_service.requests()) {
            const QJsonObject request = value.toObject();
            if (request.value("path").toString() == QLatin1String("/comments/index"))
                number = QUrlQuery(request.value("query").toString()).queryItemValue("number");
        }
        return number;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!commentsAskedFor().isEmpty(), 10000);
    const QJsonObject created = m_service.data().value("tasks").toArray().last().toObject();
    QCOMPARE(created.value("description").toString().contains("The splash screen flickers"), true);
    QCOMPARE(commentsAskedFor(), QString::number(created.value("number").toInt()));

    // Hiding the form keeps an owner's creator; a member's goes.
    m_form->hide();
    QVERIFY(!creator->isHidden());
    m_form->show();
    Globals::instance().options()->currentUser().fromJson(
        QJsonObject {{"id", 1}, {"name", "Anna"}, {"email", kEmail}, {"role", "member"}});
    m_form->hide();
    QVERIFY(creator->isHidden());
    QVERIFY(creator->input()->toPlainText().isEmpty());
}

void TestMainFormTags::openTaskTags()
{
    QVERIFY(connectSocket());
    selectProject(201);
    Globals::instance().tickets()->setFromJsonArray(QJsonDocument::fromJson(R"([
        {"id": 301, "number": 7, "name": "Fix login", "id_project": 201}])")
                                                        .array());
    m_form->onEnterTicketCommentsById(301);
    auto *name = m_form->findChild<TicketNameEditCompleter *>("ticketNameLabel");
    auto *tag = m_form->findChild<TagLabel *>("tag");

    // A completion that names a tag puts the task into it; one that does not
    // sends nothing and leaves the tag mode alone.
    m_service.clearRequests();
    emit name->completer()->activated(QStringLiteral("Nothing like it"));
    QVERIFY(!name->isTagMode());
    emit name->completer()->activated(QStringLiteral("Backend"));
    QVERIFY(name->isTagMode());
    waitForCalls(1);
    QVERIFY2(calls(m_service).first().startsWith("PUT /issues/301 "),
             qPrintable(calls(m_service).first()));
    QVERIFY(calls(m_service).first().contains(QStringLiteral("\"id_category\":502")));

    // A typed tag is created, listed again and given to the task.
    m_service.clearRequests();
    name->setText(QStringLiteral("Urgent"));
    SHOWN_CLICK(FormFixture::clickShown(*m_form, "addTag"));
    waitForCalls(3);
    const QStringList created = calls(m_service);
    QCOMPARE(created.at(0),
             QStringLiteral(R"(POST /categories {"cnt_use":0,"id_project":201,"name":"Urgent"})"));
    QCOMPARE(created.at(1), QStringLiteral("GET /categories project=201 auto=0"));
    QVERIFY2(created.at(2).startsWith("PUT /issues/301 ")
                 && created.at(2).contains("\"id_category\":5"),
             qPrintable(created.at(2)));

    // The task comes back in its new tag, shown on the chip; a click on the
    // chip takes the tag away.
    QTRY_VERIFY_WITH_TIMEOUT(tag->isVisible() && tag->text() == QLatin1String("Urgent"), 10000);
    m_service.clearRequests();
    SHOWN_CLICK(FormFixture::clickShown(*m_form, "tag"));
    waitForCalls(1);
    // The service takes 0 for "no tag".
    QVERIFY2(calls(m_service).first().contains("\"id_category\":0"),
             qPrintable(calls(m_service).first()));
}

void TestMainFormTags::headerButtonsFollowTheNameField_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("tagShown");
    QTest::addColumn<QString>("text");
    // Visible header buttons after the focus came in.
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("owner, no tag") << "owner" << false << "" << QStringList {"editTags", "addTag"};
    QTest::newRow("owner, tagged")
        << "owner" << true << "Fix" << QStringList {"editTags", "number"};
    QTest::newRow("not an owner") << "coder" << false << ""
                                  << QStringList {"number", "projectLogo"};
}

void TestMainFormTags::headerButtonsFollowTheNameField()
{
    QFETCH(QString, role);
    QFETCH(bool, tagShown);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    Globals::instance().options()->currentUser().fromJson(QJsonObject {{"role", role}});
    QVERIFY(showWindow());
    auto *pages = m_form->findChild<QStackedWidget *>("ticketsStackedWidget");
    pages->setCurrentWidget(m_form->findChild<QWidget *>("ticketCommentsPage"));
    auto *name = m_form->findChild<TicketNameEditCompleter *>("ticketNameLabel");
    auto *tag = m_form->findChild<TagLabel *>("tag");
    tag->setVisible(tagShown);
    name->setText(text);
    const QStringList buttons = {"editTags", "addTag", "number", "projectLogo"};
    const auto visible = [&] {
        QStringList names;
        for (const QString &button : buttons)
            if (m_form->findChild<QWidget *>(button)->isVisible())
                names << button;
        return names;
    };
    m_form->findChild<QWidget *>("editTags")->hide();
    m_form->findChild<QWidget *>("addTag")->hide();
    m_form->findChild<QWidget *>("number")->show();
    m_form->findChild<QWidget *>("projectLogo")->show();

    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(name, &in);
    QCOMPARE(visible(), shown);
    // Typing keeps the choice while no suggestions are open.
    QTest::keyClick(name, Qt::Key_A);
    QCOMPARE(visible(), shown);

    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(name, &out);
    QCOMPARE(visible(), (QStringList {"number", "projectLogo"}));
}

void TestMainFormTags::completerPopupPlacement()
{
    QVERIFY(showWindow());
    auto *pages = m_form->findChild<QStackedWidget *>("ticketsStackedWidget");
    pages->setCurrentWidget(m_form->findChild<QWidget *>("ticketCommentsPage"));
    auto *name = m_form->findChild<TicketNameEditCompleter *>("ticketNameLabel");
    QStringList tags;
    for (int i = 0; i < 25; ++i)
        tags << QStringLiteral("tag%1").arg(i, 2, 10, QLatin1Char('0'));
    name->setCompletionList(tags);
    name->completer()->setCompletionPrefix(QString());
    TicketCategoryTableView *popup = name->popupView();
    QVERIFY(popup->model()->columnCount() >= 3);
    popup->show();
    QCOMPARE(popup->width(), 3 * TicketCategoryTableView::cellWidth());
    popup->hide();
    name->setCompletionList(tags.mid(0, 7));
    name->completer()->setCompletionPrefix(QString());
    popup->show();
    QCOMPARE(popup->width(), 2 * TicketCategoryTableView::cellWidth());

    QWidget *editTags = m_form->findChild<QWidget *>("editTags");
    const QRect button = editTags->geometry();
    const QPoint below = editTags->mapToGlobal(QPoint(button.x(), button.bottom() + px10));
    popup->move(0, 0);
    QTRY_COMPARE(popup->pos(), below);
    popup->hide();
}

QTEST_MAIN(TestMainFormTags)
#include "tst_mainformtags.moc"
