#include "../widgets/manualclock.h"
#include "formfixture.h"
#include "formsession.h"
#include "logcapture.h"
#include "servicecall.h"

#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/neweventapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/mainform.h"
#include "pickers/droplist.h"
#include "tasks/combobox.h"
#include "tasks/ticketsmodel.h"
#include "widgets/clickablelabel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedWidget>
#include <QUuid>

#include <memory>

using namespace servicecall;
using namespace FormFixture;
using namespace FormSession;

namespace {

using Query = QMap<QString, QString>;

const QString kSortKeys = QStringLiteral("-is_unread,-is_starred,-priority_weight,-dta_last_event");

const QByteArray kCompanies = R"([
    {"id": 11, "id_user": 101, "uid": "acme-uid", "name": "Acme Works", "is_my": true},
    {"id": 12, "id_user": 102, "uid": "orbit-uid", "name": "Orbit Labs", "is_my": false}
])";
const QByteArray kProjects = R"([
    {"id": 201, "id_company": 11, "name": "Website", "position": 1},
    {"id": 203, "id_company": 11, "name": "Backlog", "position": 3},
    {"id": 204, "id_company": 11, "name": "Design system", "position": 4}
])";

Query queryOf(const QJsonObject &request)
{
    Query query;
    for (const auto &item : queryItems(request))
        query.insert(item.first, item.second);
    return query;
}

} // namespace

// The task list against the fake service: which request each state of the
// filters and the keyword field sends, numbers looked up, the page of a task
// found and opened, and the messages of the list.
class TestMainFormSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listRequest_data();
    void listRequest();
    void keywordSearch_data();
    void keywordSearch();
    void numberLookups_data();
    void numberLookups();
    void pageFinding_data();
    void pageFinding();
    void finderRunsOutOfPages();
    void failedPageIsNotTheFoundOne();
    void filterBurst();
    void countsReloadOnChange();
    void leavingKeywordModeShowsCachedList();
    void networkFailureLeavesKeywordMode();
    void noTicketsMessage();
    void doubleEscapeOnTagManager();

private:
    // A signed-in form showing project 203 of company 11, its first list
    // page loaded.
    void showProject(int projectId);
    // The recorded requests of path, oldest first.
    QList<QJsonObject> requestsTo(const QString &path);
    bool waitIdle();
    // Opens the keyword search, types the text and presses Return; true once
    // the requests that follow are answered.
    bool searchTyped(const QString &text);
    // Clicks into the shown keyword field and types text over what it
    // holds (Return not pressed); empty when it could.
    QString typeKeyword(const QString &text);
    // Picks a row of a filter box as a person does: a click opens its
    // list, a click takes the row. Empty when both clicks could be made.
    QString pickFilter(const char *name, int row);
    template<typename T> T *find(const char *name) { return child<T>(*m_form, name); }

    FakeService m_service;
    std::unique_ptr<MainForm> m_form;
};

void TestMainFormSearch::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo-search-test"));
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    registerFonts();
    useFontPixelSize(15);
}

void TestMainFormSearch::init()
{
    QVERIFY(m_service.clearRequests());
    const QString email = freshAccount(kCompanies, kProjects);
    m_form = std::make_unique<MainForm>(&appInitApi(), &newEventApi(), email);
    m_form->setCurrentCompanyInGui(11);
    QCOMPARE(Globals::instance().companies()->currentId(), 11);
}

void TestMainFormSearch::cleanup()
{
    m_form.reset();
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
}

QList<QJsonObject> TestMainFormSearch::requestsTo(const QString &path)
{
    QList<QJsonObject> found;
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value("path").toString() == path)
            found << request;
    }
    return found;
}

bool TestMainFormSearch::waitIdle()
{
    return waitForRequests(m_form.get());
}

bool TestMainFormSearch::searchTyped(const QString &text)
{
    const QString missed = clickShown(*m_form, "keywordSearchLabel");
    if (!missed.isEmpty()) {
        qWarning("%s", qPrintable(missed));
        return false;
    }
    const QString untyped = typeKeyword(text);
    if (!untyped.isEmpty()) {
        qWarning("%s", qPrintable(untyped));
        return false;
    }
    QTest::keyClick(find<QLineEdit>("keywordLineEdit"), Qt::Key_Return);
    return waitIdle();
}

QString TestMainFormSearch::pickFilter(const char *name, int row)
{
    const QString missed = clickShown(*m_form, name);
    if (!missed.isEmpty())
        return missed;
    DropList *drop = find<ComboBox>(name)->dropList();
    if (!QTest::qWaitFor([drop] { return drop->isVisible(); }, 5000)
        || !QTest::qWaitForWindowExposed(drop))
        return QStringLiteral("the list of %1 did not open").arg(QLatin1String(name));
    QListView *list = drop->listView();
    return ShownWindow::click(list->viewport(),
                              list->visualRect(list->model()->index(row, 0)).center());
}

QString TestMainFormSearch::typeKeyword(const QString &text)
{
    auto *field = find<QLineEdit>("keywordLineEdit");
    const QString missed = ShownWindow::click(field);
    if (!missed.isEmpty())
        return missed;
    if (!field->hasFocus())
        return QStringLiteral("the keyword field took no focus");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    return field->text() == text ? QString()
                                 : QStringLiteral("typed, the field holds ") + field->text();
}

void TestMainFormSearch::showProject(int projectId)
{
    m_form->setCurrentProject(projectId);
    QVERIFY(waitIdle());
    QVERIFY(m_service.clearRequests());
}

void TestMainFormSearch::listRequest_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("assignee");
    QTest::addColumn<Query>("filters");

    QTest::newRow("open, all assignees")
        << 203 << 1 << 0 << Query {{"filters[is_open]", "1"}, {"filters[id_project]", "203"}};
    QTest::newRow("closed, mine") << 203 << 2 << 1
                                  << Query {{"filters[is_open]", "0"},
                                            {"filters[id_assigned_user]", "101"},
                                            {"filters[id_project]", "203"}};
    QTest::newRow("all states") << 203 << 0 << 0 << Query {{"filters[id_project]", "203"}};
    QTest::newRow("all projects, mine")
        << -1 << 1 << 1 << Query {{"filters[is_open]", "1"}, {"filters[id_assigned_user]", "101"}};
}

void TestMainFormSearch::listRequest()
{
    QFETCH(int, project);
    QFETCH(int, state);
    QFETCH(int, assignee);
    QFETCH(Query, filters);
    showProject(project == -1 ? 203 : project);
    if (project == -1)
        showProject(-1);

    // Each pick that changes a filter asks for the list; the last one, of
    // the assignee, is looked at.
    if (find<ComboBox>("assigneeFilter")->currentIndex() == assignee)
        SHOWN_CLICK(pickFilter("assigneeFilter", assignee == 0 ? 1 : 0));
    if (find<ComboBox>("ticketFilter")->currentIndex() != state)
        SHOWN_CLICK(pickFilter("ticketFilter", state));
    QVERIFY(waitIdle());
    QVERIFY(m_service.clearRequests());
    SHOWN_CLICK(pickFilter("assigneeFilter", assignee));
    QVERIFY(waitIdle());

    const QList<QJsonObject> sent = requestsTo("/issues");
    QCOMPARE(sent.size(), 1);
    Query expected = filters;
    expected.insert("per-page", "20");
    expected.insert("page", "1");
    expected.insert("sort", kSortKeys);
    QCOMPARE(queryOf(sent.first()), expected);
}

void TestMainFormSearch::keywordSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("expected");
    QTest::addColumn<QString>("modelSearch");

    const Query sorted {{"per-page", "20"}, {"page", "1"}, {"sort", kSortKeys}};
    auto with = [&sorted](const Query &more) {
        Query query = sorted;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            query.insert(it.key(), it.value());
        return query;
    };
    QTest::newRow("number") << "125"
                            << "/issues/view" << Query {{"number", "125"}} << "";
    QTest::newRow("quoted number")
        << "'125'"
        << "/issues" << with({{"filters[keyword]", "125"}, {"filters[id_project]", "203"}})
        << "125";
    QTest::newRow("double-quoted words")
        << "\"landing page\""
        << "/issues" << with({{"filters[keyword]", "landing page"}, {"filters[id_project]", "203"}})
        << "landing page";
    QTest::newRow("empty") << ""
                           << "/issues"
                           << with({{"filters[keyword]", ""}, {"filters[id_project]", "203"}})
                           << "";
    QTest::newRow("words") << "c++ & a=b"
                           << "/issues"
                           << with({{"filters[keyword]", "c++ & a=b"},
                                    {"filters[id_project]", "203"}})
                           << "c++ & a=b";
}

void TestMainFormSearch::keywordSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, path);
    QFETCH(Query, expected);
    QFETCH(QString, modelSearch);
    showProject(203);

    SHOWN_CLICK(clickShown(*m_form, "keywordSearchLabel"));
    // Switching to the search sends nothing.
    QVERIFY(waitIdle());
    QCOMPARE(m_service.requests().size(), 0);
    auto *pages = find<QStackedWidget>("filtersStackedWidget");
    QCOMPARE(pages->currentWidget()->objectName(), QString("keywordSearchPage"));

    auto *field = find<QLineEdit>("keywordLineEdit");
    SHOWN_CLICK(typeKeyword(typed));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitIdle());
    const QJsonArray sent = m_service.requests();
    // A keyword search is one list request. A number is looked up first;
    // the lists that follow open the task found.
    if (path == QLatin1String("/issues"))
        QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toObject().value("path").toString(), path);
    QCOMPARE(queryOf(sent.first().toObject()), expected);
    if (path == QLatin1String("/issues"))
        QCOMPARE(m_form->findChild<TicketsModel *>()->searchText(), modelSearch);
}

void TestMainFormSearch::numberLookups_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shownNumber");
    QTest::addColumn<int>("project");

    QTest::newRow("no such task") << 4242 << "Ticket with number 4242 does not exist."
                                  << "number" << 203;
    // Task 7 is in project 201: the list follows it there and opens it.
    QTest::newRow("task of another project") << 7 << ""
                                             << "7" << 201;
}

void TestMainFormSearch::numberLookups()
{
    QFETCH(int, number);
    QFETCH(QString, message);
    QFETCH(QString, shownNumber);
    QFETCH(int, project);
    showProject(203);
    QVERIFY(searchTyped(QString::number(number)));
    QCOMPARE(find<QLabel>("messageLabel")->text(), message);
    QCOMPARE(find<QLabel>("number")->text(), shownNumber);
    QCOMPARE(Globals::instance().projects()->currentId(), project);
}

void TestMainFormSearch::pageFinding_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("assignee");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<int>("assigneeAfter");
    QTest::addColumn<int>("projectAfter");
    QTest::addColumn<int>("finderPages");
    QTest::addColumn<int>("listPage"); // 0: any

    // Backlog task i has number 100 + i; every third one is closed, odd
    // ones are Bob's. On "Open" the closed task 102 turns the filter to
    // "Closed", and the finder names the page that holds it.
    QTest::newRow("closed task while open shown")
        << 203 << 1 << 0 << 102 << 2 << 0 << 203 << 1 << 0;
    QTest::newRow("open task while closed shown")
        << 203 << 2 << 0 << 101 << 1 << 0 << 203 << 1 << 0;
    QTest::newRow("someone else's task while mine shown")
        << 203 << 1 << 1 << 101 << 1 << 0 << 203 << 1 << 0;
    // Among all 1030 the task of i = 1028 sorts at the very end: the
    // finder reads a second page of 1000 and the list shows page 52.
    QTest::newRow("second finder page") << 203 << 0 << 0 << 1128 << 0 << 0 << 203 << 2 << 52;
    // "All projects" stays while a task of any project is found.
    QTest::newRow("all projects kept") << -1 << 1 << 0 << 8 << 1 << 0 << -1 << 1 << 0;
    // A task on the page shown opens without the finder.
    QTest::newRow("on the page shown") << 201 << 1 << 0 << 7 << 1 << 0 << 201 << 0 << 1;
}

void TestMainFormSearch::pageFinding()
{
    QFETCH(int, project);
    QFETCH(int, state);
    QFETCH(int, assignee);
    QFETCH(int, number);
    QFETCH(int, stateAfter);
    QFETCH(int, assigneeAfter);
    QFETCH(int, projectAfter);
    QFETCH(int, finderPages);
    QFETCH(int, listPage);
    find<ComboBox>("ticketFilter")->setCurrentIndex(state);
    find<ComboBox>("assigneeFilter")->setCurrentIndex(assignee);
    showProject(project == -1 ? 203 : project);
    if (project == -1)
        showProject(-1);
    LogCapture log;

    QVERIFY(searchTyped(QString::number(number)));
    QTRY_COMPARE(find<QLabel>("number")->text(), QString::number(number));

    QCOMPARE(find<ComboBox>("ticketFilter")->currentIndex(), stateAfter);
    QCOMPARE(find<ComboBox>("assigneeFilter")->currentIndex(), assigneeAfter);
    QCOMPARE(Globals::instance().projects()->currentId(), projectAfter);
    QCOMPARE(find<QStackedWidget>("filtersStackedWidget")->currentWidget()->objectName(),
             QString("filtersPage"));
    int finderRequests = 0;
    QString lastListPage;
    for (const QJsonObject &request : requestsTo("/issues")) {
        const Query query = queryOf(request);
        if (query.value("per-page") == QLatin1String("1000"))
            ++finderRequests;
        else
            lastListPage = query.value("page");
        // Every read of the list has the list's sort keys.
        QCOMPARE(query.value("sort"), kSortKeys);
    }
    QCOMPARE(finderRequests, finderPages);
    if (listPage > 0)
        QCOMPARE(lastListPage, QString::number(listPage));
    // The page loaded last holds the task, opened from it.
    bool onPage = false;
    for (const EntityBase *entity : Globals::instance().tickets()->constList())
        onPage = onPage || static_cast<const Ticket *>(entity)->number() == number;
    QVERIFY(onPage);
    if (finderPages > 1)
        QVERIFY(log.contains("TicketsPageFinderAPI::hasMorePage"));
}

// A task that no list holds: the finder reads to the end and gives up; the
// list stays where it is.
void TestMainFormSearch::finderRunsOutOfPages()
{
    showProject(203);
    const QJsonObject ghost {{"id", 9999},     {"number", 9999},  {"id_project", 203},
                             {"name", "Gone"}, {"is_open", true}, {"priority_weight", 21}};
    QVERIFY(m_service.script(reply("/issues/view", 200, QJsonObject {{"issue", ghost}})));
    LogCapture log;
    QVERIFY(searchTyped("9999"));
    QTRY_VERIFY(log.contains("TicketsPageFinderAPI::NoPage"));
    QVERIFY(waitIdle());
    QCOMPARE(find<QLabel>("number")->text(), QString("number"));
    const QList<QJsonObject> sent = requestsTo("/issues");
    // The list once, the finder once; no page is loaded after it.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(queryOf(sent.last()).value("per-page"), QString("1000"));
    // A later list load opens nothing.
    m_form->updateTickets();
    QVERIFY(waitIdle());
    QCOMPARE(requestsTo("/issues").size(), 3);
    QCOMPARE(find<QLabel>("number")->text(), QString("number"));
}

// The page the finder named fails to load: the next list (here of other
// filters) is no answer to that search, which goes on from it and opens the
// task.
void TestMainFormSearch::failedPageIsNotTheFoundOne()
{
    showProject(203);
    // The list of the lookup and the finder pass; the named page fails.
    QVERIFY(m_service.script(
        QJsonArray {QJsonObject {{"path", "/issues"}, {"pass", true}, {"times", 2}},
                    reply("/issues", 503, QJsonObject {{"message", "busy"}})}));
    LogCapture log;
    QVERIFY(searchTyped("102"));
    QTRY_COMPARE(requestsTo("/issues").size(), 3);
    QVERIFY(waitIdle());
    QCOMPARE(find<QLabel>("number")->text(), QString("number"));

    find<ComboBox>("ticketFilter")->setCurrentIndex(0);
    m_form->onFiltersChanged();
    QVERIFY(waitIdle());
    QTRY_COMPARE(find<QLabel>("number")->text(), QString("102"));
    QVERIFY(!log.contains("is not on its page"));
    int finderRequests = 0;
    for (const QJsonObject &request : requestsTo("/issues"))
        finderRequests += queryOf(request).value("per-page") == QLatin1String("1000");
    QCOMPARE(finderRequests, 2);
}

// Ten quick filter changes: the request in flight and the newest one.
void TestMainFormSearch::filterBurst()
{
    showProject(203);
    QVERIFY(m_service.script(QJsonObject {{"path", "/issues"}, {"pass", true}, {"delayMs", 400}}));
    auto *state = find<ComboBox>("ticketFilter");
    // Faster than a person picks: the changes come before the first reply.
    for (int i = 0; i < 10; ++i) {
        state->setCurrentIndex(i % 3);
        emit state->activated(i % 3);
    }
    QVERIFY(waitIdle());
    const QList<QJsonObject> sent = requestsTo("/issues");
    QCOMPARE(sent.size(), 2);
    QCOMPARE(queryOf(sent.first()).value("filters[is_open]"), QString()); // i = 0: All
    QCOMPARE(queryOf(sent.last()).value("filters[is_open]"), QString()); // i = 9: All
    QVERIFY(!queryOf(sent.last()).contains("filters[is_open]"));
    SHOWN_CLICK(pickFilter("ticketFilter", 2));
    QVERIFY(waitIdle());
    QCOMPARE(queryOf(requestsTo("/issues").last()).value("filters[is_open]"), QString("0"));
}

void TestMainFormSearch::countsReloadOnChange()
{
    showProject(203);
    const int count = 7000 + QRandomGenerator::global()->bounded(1000);
    m_form->updateCounts(count);
    QVERIFY(waitIdle());
    m_form->updateCounts(count);
    QVERIFY(waitIdle());
    QCOMPARE(requestsTo("/issues").size(), 1);
    m_form->updateCounts(count + 1);
    QVERIFY(waitIdle());
    QCOMPARE(requestsTo("/issues").size(), 2);
}

// Back from a keyword search, the last known list of the filters shows at
// once, before the service answers.
void TestMainFormSearch::leavingKeywordModeShowsCachedList()
{
    showProject(203);
    EntityCollection *tickets = Globals::instance().tickets();
    QCOMPARE(tickets->constList().size(), 20);
    const int firstId = tickets->idAt(0);

    SHOWN_CLICK(clickShown(*m_form, "keywordSearchLabel"));
    auto *field = find<QLineEdit>("keywordLineEdit");
    SHOWN_CLICK(typeKeyword("Backlog item 1000"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitIdle());
    QCOMPARE(tickets->constList().size(), 1);

    QVERIFY(m_service.script(QJsonObject {{"path", "/issues"}, {"pass", true}, {"delayMs", 500}}));
    SHOWN_CLICK(clickShown(*m_form, "keywordSearchLabel"));
    QCOMPARE(tickets->constList().size(), 20);
    QCOMPARE(tickets->idAt(0), firstId);
    QCOMPARE(field->text(), QString());
    QCOMPARE(find<QStackedWidget>("filtersStackedWidget")->currentWidget()->objectName(),
             QString("filtersPage"));
    QVERIFY(waitIdle());
    QCOMPARE(queryOf(requestsTo("/issues").last()).value("filters[is_open]"), QString("1"));
}

void TestMainFormSearch::networkFailureLeavesKeywordMode()
{
    showProject(203);
    SHOWN_CLICK(clickShown(*m_form, "keywordSearchLabel"));
    auto *pages = find<QStackedWidget>("filtersStackedWidget");
    QCOMPARE(pages->currentWidget()->objectName(), QString("keywordSearchPage"));
    // A refusal by the service keeps the search; a network failure ends it.
    QVERIFY(m_service.script(reply("/issues", 400, QJsonObject {{"message", "bad"}})));
    auto *field = find<QLineEdit>("keywordLineEdit");
    SHOWN_CLICK(typeKeyword("landing"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitIdle());
    QCOMPARE(pages->currentWidget()->objectName(), QString("keywordSearchPage"));

    QVERIFY(Service::setApiBaseUrl(unreachableUrl()));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitIdle());
    QCOMPARE(pages->currentWidget()->objectName(), QString("filtersPage"));
}

void TestMainFormSearch::noTicketsMessage()
{
    showProject(204);
    QCOMPARE(find<QLabel>("messageLabel")->text(), QString("No tickets found"));
    showProject(203);
    QCOMPARE(find<QLabel>("messageLabel")->text(), QString());
}

// One Escape on the tag manager does nothing; two within 750 ms go back.
void TestMainFormSearch::doubleEscapeOnTagManager()
{
    ManualClock clock;
    m_form->setAnimationClock(&clock);
    const auto unset = qScopeGuard([this] { m_form->setAnimationClock(nullptr); });
    showProject(203);
    auto *stack = find<QStackedWidget>("ticketsStackedWidget");
    QWidget *manager = find<QWidget>("manageCategoriesPage");
    stack->setCurrentWidget(manager);
    QTest::keyClick(manager, Qt::Key_Escape);
    QCOMPARE(stack->currentWidget(), manager);
    clock.advance(750);
    QTest::keyClick(manager, Qt::Key_Escape);
    QCOMPARE(stack->currentWidget(), manager);
    // A first press again: its window starts anew, whole.
    LogCapture log;
    clock.advance(749);
    QTest::keyClick(manager, Qt::Key_Escape);
    QVERIFY(log.contains("Double Esc on manageCategories"));
    // No task open: the list.
    QCOMPARE(stack->currentWidget()->objectName(), QString("ticketsListPage"));
}

QTEST_MAIN(TestMainFormSearch)
#include "tst_mainformsearch.moc"
