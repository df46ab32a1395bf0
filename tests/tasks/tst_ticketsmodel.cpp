#include "api/enqueueapirequest.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "servicecall.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketsmodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace servicecall;

namespace {

// One snapshot of what the model shows.
struct Shown
{
    int rows = 0;
    QStringList texts;
    QString pageText;
    int pageState = -1;
    bool operator==(const Shown &other) const
    {
        return rows == other.rows && texts == other.texts && pageText == other.pageText
            && pageState == other.pageState;
    }
};

Shown shown(const TicketsModel &model)
{
    Shown result;
    result.rows = model.rowCount();
    for (int row = TicketsModel::LeadingRows; row < model.pagerRow(); ++row)
        result.texts.append(model.index(row).data().toString());
    const QModelIndex pager = model.index(model.pagerRow());
    result.pageText = pager.data(TicketsModel::PageTextRole).toString();
    result.pageState = pager.data(TicketsModel::PageStateRole).toInt();
    return result;
}

// The page the last request asked for.
int requestedPage(FakeService &service)
{
    for (const auto &item : queryItems(lastRequest(service))) {
        if (item.first == QLatin1String("page"))
            return item.second.toInt();
    }
    return -1;
}

} // namespace

class TestTicketsModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageStates_data();
    void pageStates();
    void rowsAndRoles();
    void pagerRequests_data();
    void pagerRequests();
    void clicksWhileBusyAreIgnored();
    void changedTaskRepaintsItsRow();
    void failuresKeepThePage_data();
    void failuresKeepThePage();

private:
    // Loads page `page` of the filter set and waits for it.
    bool load(const Filters &filters, int page = 1);

    FakeService m_service;
    QObject *m_parent = nullptr;
    EntityCollection *m_tickets = nullptr;
    TicketsAPI *m_api = nullptr;
    TicketsModel *m_model = nullptr;
};

void TestTicketsModel::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    m_parent = new QObject(this);
    m_tickets = new EntityCollection(newTicket, m_parent);
    m_api = new TicketsAPI(m_tickets, m_parent);
    m_api->setSmallPage(true);
    m_model = new TicketsModel(m_tickets, m_api, m_parent);
    new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_model);
}

void TestTicketsModel::cleanup()
{
    delete m_parent;
}

bool TestTicketsModel::load(const Filters &filters, int page)
{
    Outcome outcome(m_api);
    m_api->setParams(filters, Sortings());
    m_api->setCurrentPage(page);
    m_api->sendRequest();
    return outcome.wait() && outcome.finished.count() == 1;
}

void TestTicketsModel::pageStates_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rows");

    QTest::newRow("single page") << "201" << 1 << "Page 1 of 1" << int(TicketsModel::SinglePage)
                                 << 3 + 4;
    QTest::newRow("first of several")
        << "203" << 1 << "Page 1 of 52" << int(TicketsModel::FirstPage) << 20 + 4;
    QTest::newRow("middle") << "203" << 3 << "Page 3 of 52" << int(TicketsModel::MiddlePage)
                            << 20 + 4;
    QTest::newRow("last") << "203" << 52 << "Page 52 of 52" << int(TicketsModel::LastPage)
                          << 10 + 4;
    QTest::newRow("empty list") << "205" << 1 << "Page 1 of 0" << int(TicketsModel::SinglePage)
                                << 4;
}

void TestTicketsModel::pageStates()
{
    QFETCH(QString, project);
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(int, rows);

    QVERIFY(load({{"id_project", project}}, page));
    QCOMPARE(m_model->rowCount(), rows);
    QCOMPARE(m_model->pagerRow(), rows - 1);
    const QModelIndex pager = m_model->index(rows - 1);
    QCOMPARE(pager.data(TicketsModel::PageTextRole).toString(), text);
    QCOMPARE(pager.data(TicketsModel::PageStateRole).toInt(), state);
    QVERIFY(!pager.data().isValid());
    QVERIFY(!pager.data(TicketsModel::TicketRole).isValid());
}

void TestTicketsModel::rowsAndRoles()
{
    // A reply without paging headers counts as page 1 of 0.
    QVERIFY(m_service.script(
        reply("/issues", 200,
              QJsonObject {
                  {"issues",
                   QJsonArray {
                       QJsonObject {
                           {"id", 5}, {"number", 12}, {"name", "Fix"}, {"description", "Fix it"}},
                   }}})));
    m_model->setSearchText(QStringLiteral("fix"));
    QVERIFY(load({}));
    QCOMPARE(shown(*m_model).pageText, QStringLiteral("Page 1 of 0"));
    QCOMPARE(shown(*m_model).pageState, int(TicketsModel::SinglePage));

    for (int row = 0; row < TicketsModel::LeadingRows; ++row) {
        for (int role : {int(Qt::DisplayRole), int(TicketsModel::TicketRole),
                         int(TicketsModel::CursorShapeRole), int(TicketsModel::PageTextRole)})
            QVERIFY(!m_model->index(row).data(role).isValid());
    }
    const QModelIndex task = m_model->index(3);
    QCOMPARE(task.data().toString(), QStringLiteral("12: Fix it"));
    QCOMPARE(task.data(TicketsModel::TicketRole).value<Ticket *>(), m_tickets->entityAt(0));
    QCOMPARE(task.data(TicketsModel::TicketRole).typeName(), "Ticket*");
    QCOMPARE(task.data(TicketsModel::CursorShapeRole).toInt(), int(Qt::PointingHandCursor));
    QCOMPARE(task.data(TicketsModel::SearchTextRole).toString(), QStringLiteral("fix"));
    QVERIFY(!task.data(TicketsModel::PageStateRole).isValid());
    QVERIFY(!m_model->index(5).isValid());
    QCOMPARE(m_model->rowCount(task), 0);
    QVERIFY(!m_model->canFetchMore(QModelIndex()));

    // A task appended without a signal appears with the next load only.
    m_tickets->list().append(new Ticket);
    QCOMPARE(m_model->rowCount(), 5);
    QCOMPARE(m_model->index(4).data(TicketsModel::PageStateRole).toInt(),
             int(TicketsModel::SinglePage));
}

void TestTicketsModel::pagerRequests_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("movesToEnd");

    QTest::newRow("next from page 1") << 1 << true << 2 << true;
    QTest::newRow("previous from page 3") << 3 << false << 2 << true;
    QTest::newRow("previous from page 2") << 2 << false << 1 << false;
    QTest::newRow("next from the last page") << 52 << true << 52 << false;
    QTest::newRow("previous from page 1") << 1 << false << 1 << false;
}

void TestTicketsModel::pagerRequests()
{
    QFETCH(int, from);
    QFETCH(bool, next);
    QFETCH(int, to);
    QFETCH(bool, movesToEnd);

    QVERIFY(load({{"id_project", "203"}}, from));
    QSignalSpy end(m_model, &TicketsModel::moveToEnd);
    QSignalSpy reset(m_model, &QAbstractItemModel::modelReset);
    Outcome outcome(m_api);
    next ? m_model->nextPage() : m_model->previousPage();
    if (to == from) {
        QVERIFY(!m_api->isBusy());
        QCOMPARE(m_service.requests().size(), 1);
        return;
    }
    QVERIFY(outcome.wait());
    QCOMPARE(m_api->currentPage(), to);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(end.count(), movesToEnd ? 1 : 0);
    QCOMPARE(shown(*m_model).pageText, QStringLiteral("Page %1 of 52").arg(to));
    QCOMPARE(requestedPage(m_service), to);
}

void TestTicketsModel::clicksWhileBusyAreIgnored()
{
    QVERIFY(load({{"id_project", "203"}}, 3));
    QVERIFY(m_service.script(QJsonObject {{"path", "/issues"}, {"pass", true}, {"delayMs", 300}}));
    Outcome outcome(m_api);
    m_model->nextPage();
    m_model->nextPage();
    m_model->previousPage();
    QVERIFY(outcome.wait());
    QTest::qWait(100);
    QCOMPARE(outcome.ends(), 1);
    QCOMPARE(m_service.requests().size(), 2);
    QCOMPARE(m_api->currentPage(), 4);
}

void TestTicketsModel::changedTaskRepaintsItsRow()
{
    QVERIFY(load({{"id_project", "203"}}));
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
    static_cast<Ticket *>(m_tickets->entityAt(4))->setUnreadEvents(3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), m_model->index(7));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), m_model->index(7));
}

void TestTicketsModel::failuresKeepThePage_data()
{
    QTest::addColumn<QJsonObject>("scripted");

    QTest::newRow("500") << reply("/issues", 500, QJsonObject {{"message", "down"}});
    // No progress for longer than the request's time-out.
    QTest::newRow("time-out") << QJsonObject {
        {"path", "/issues"}, {"pass", true}, {"delayMs", BaseAPI::TimeoutMs + 1500}};
}

void TestTicketsModel::failuresKeepThePage()
{
    QFETCH(QJsonObject, scripted);

    QVERIFY(load({{"id_project", "203"}}, 3));
    const Shown before = shown(*m_model);
    const EntityBase *first = m_tickets->entityAt(0);
    QVERIFY(m_service.script(scripted));
    QSignalSpy reset(m_model, &QAbstractItemModel::modelReset);
    QSignalSpy end(m_model, &TicketsModel::moveToEnd);
    Outcome outcome(m_api);
    m_model->nextPage();
    QVERIFY(outcome.wait(1, BaseAPI::TimeoutMs + 5000));
    QCOMPARE(outcome.error.count(), 1);
    QCOMPARE(reset.count(), 0);
    QVERIFY(shown(*m_model) == before);
    QCOMPARE(m_tickets->entityAt(0), first);
    QCOMPARE(m_api->currentPage(), 3);

    // The failed click is forgotten: a reload of another page that does not
    // come from the pager keeps the list at its top.
    m_api->setCurrentPage(5);
    m_api->sendRequest();
    QVERIFY(outcome.wait(2));
    QCOMPARE(m_api->currentPage(), 5);
    QCOMPARE(end.count(), 0);
}

QTEST_MAIN(TestTicketsModel)
#include "tst_ticketsmodel.moc"
