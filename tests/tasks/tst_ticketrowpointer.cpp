#include "../widgets/widgetfixtures.h"

#include "api/enqueueapirequest.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "servicecall.h"
#include "tasks/hoveringlistview.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketitemdelegate.h"
#include "tasks/ticketsmodel.h"
#include "widgets/formmetrics.h"
#include "widgets/smoothscrollbar.h"

#include <QTest>

using namespace servicecall;
using WidgetFixtures::near;

class TestTicketRowPointer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void populatedList();
    void enterTicket_data();
    void enterTicket();
    void starToggles();
    void pager();
    void hostRowsAndScrollingIgnored();
    void eachListKeepsItsOwnState();

private:
    bool load(const Filters &filters, int page = 1);
    QRect card(int task) const;
    QRect pagerRect() const;
    void send(QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::LeftButton);

    FakeService m_service;
    HoveringListView *m_view = nullptr;
    TicketItemDelegate *m_delegate = nullptr;
    TicketsAPI *m_api = nullptr;
    TicketsModel *m_model = nullptr;
    qint64 m_now = 1000;
};

void TestTicketRowPointer::initTestCase()
{
    WidgetFixtures::setUpInterface();
}

void TestTicketRowPointer::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    m_view = new HoveringListView;
    m_view->setStyleSheet(QStringLiteral("QListView { background: white; border: none; }"));
    m_view->setClock([this] { return m_now; });
    m_delegate = new TicketItemDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setCursorRole(TicketsModel::CursorShapeRole);
    connect(m_delegate, &TicketItemDelegate::hoverChanged, m_view,
            &HoveringListView::onHoverChanged);
    connect(m_delegate, &TicketItemDelegate::hoverButtonChanged, m_view,
            &HoveringListView::onButtonHoverChanged);
    m_api = new TicketsAPI(Globals::instance().tickets(), m_view);
    m_api->setSmallPage(true);
    m_model = new TicketsModel(Globals::instance().tickets(), m_api, m_view);
    connect(m_model, &TicketsModel::moveToEnd, m_view, &QListView::scrollToBottom);
    m_view->setModel(m_model);
    m_view->resize(TicketCard::imageWidth() + 40, 1000);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestTicketRowPointer::cleanup()
{
    delete m_view;
    Globals::instance().tickets()->reset();
    Globals::instance().tickets()->setCurrentId(-1);
    Globals::instance().setTracking(false);
}

bool TestTicketRowPointer::load(const Filters &filters, int page)
{
    Outcome outcome(m_api);
    m_api->setParams(filters, {"-is_unread", "-is_starred", "-priority_weight", "-dta_last_event"});
    m_api->setCurrentPage(page);
    m_api->sendRequest();
    const bool done = outcome.wait() && outcome.finished.count() == 1;
    m_view->doItemsLayout();
    return done;
}

QRect TestTicketRowPointer::card(int task) const
{
    const QRect row = m_view->visualRect(m_model->index(TicketsModel::LeadingRows + task, 0));
    const QRect column((row.left() + row.right()) / 2 - (columnWidth() - 1) / 2, row.top(),
                       columnWidth(), row.height());
    return m_delegate->splitCard(column).card;
}

QRect TestTicketRowPointer::pagerRect() const
{
    return m_view->visualRect(m_model->index(m_model->pagerRow(), 0));
}

void TestTicketRowPointer::send(QEvent::Type type, const QPoint &at, Qt::MouseButton button)
{
    const Qt::MouseButton pressed = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, at, m_view->viewport()->mapToGlobal(at), pressed, pressed,
                      Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &event);
    if (type == QEvent::MouseButtonPress) {
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_view->viewport()->mapToGlobal(at),
                            button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &release);
    }
}

void TestTicketRowPointer::populatedList()
{
    // Project 203's first page, with search words highlighted.
    m_model->setSearchText(QStringLiteral("backlog item"));
    QVERIFY(load({{"id_project", "203"}}));
    QCOMPARE(m_model->rowCount(), 24);
    m_view->resize(TicketCard::imageWidth() + 40, 1400);
    m_view->doItemsLayout();
    const QImage image = WidgetFixtures::keepArtefact(*m_view->viewport(), "task-list");
    // Every card painted: each has its white fill and its outline.
    for (int task = 0; task < 5; ++task)
        QVERIFY(
            near(image.pixelColor(card(task).right() - 30, card(task).bottom() - 3), Qt::white));
}

void TestTicketRowPointer::enterTicket_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("entered");

    QTest::newRow("upper part") << true << false << false << int(Qt::LeftButton) << true;
    QTest::newRow("upper part, right button")
        << true << false << false << int(Qt::RightButton) << false;
    QTest::newRow("footer of another task")
        << false << false << true << int(Qt::LeftButton) << false;
    QTest::newRow("footer of the current task, not tracking")
        << false << true << false << int(Qt::LeftButton) << false;
    QTest::newRow("footer of the current task while tracking")
        << false << true << true << int(Qt::LeftButton) << true;
}

void TestTicketRowPointer::enterTicket()
{
    QFETCH(bool, upper);
    QFETCH(bool, current);
    QFETCH(bool, tracking);
    QFETCH(int, button);
    QFETCH(bool, entered);

    QVERIFY(load({{"id_project", "201"}}));
    auto *ticket = m_model->index(4).data(TicketsModel::TicketRole).value<Ticket *>();
    QVERIFY(ticket);
    if (current)
        Globals::instance().tickets()->setCurrentId(ticket->id());
    Globals::instance().setTracking(tracking);
    QSignalSpy enter(m_delegate, &TicketItemDelegate::enterTicket);
    const QRect box = card(1);
    const QPoint at(box.center().x(), upper ? box.top() + 10 : box.bottom() - 5);
    send(QEvent::MouseMove, at);
    send(QEvent::MouseButtonPress, at, Qt::MouseButton(button));
    QCOMPARE(enter.count(), entered ? 1 : 0);
    if (entered)
        QCOMPARE(enter.at(0).at(0).toInt(), ticket->id());
}

void TestTicketRowPointer::starToggles()
{
    QVERIFY(load({{"id_project", "201"}}));
    // Sorted by star first: task 302 (starred) is the first card.
    auto *starred = m_model->index(3).data(TicketsModel::TicketRole).value<Ticket *>();
    QCOMPARE(starred->id(), 302);
    QVERIFY(starred->isStarred());
    m_service.clearRequests();
    QVERIFY(m_service.script(
        QJsonObject {{"path", "/issues/starred"}, {"pass", true}, {"delayMs", 300}}));
    const QRect box = card(0);
    const QPoint star(box.right() + scaledPx(10) + scaledPx(10), box.top() + scaledPx(13));
    QSignalSpy hover(m_delegate, &TicketItemDelegate::hoverChanged);
    send(QEvent::MouseMove, star);
    QVERIFY(!hover.isEmpty());
    QCOMPARE(hover.last().at(0).toBool(), true);
    send(QEvent::MouseButtonPress, star);
    send(QEvent::MouseButtonPress, star); // pending: nothing more
    QTRY_VERIFY(!starred->isStarred());
    QTest::qWait(100);
    const QJsonArray requests = m_service.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(jsonBody(requests.at(0).toObject()), (QJsonObject {{"is_starred", false}}));
    // The card is rendered again with the grey star.
    const QImage image = m_view->viewport()->grab().toImage();
    const QRect starBox(QPoint(box.right() + scaledPx(10), box.top() + scaledPx(3)),
                        QSize(scaledPx(20), scaledPx(20)));
    int grey = 0;
    for (int y = starBox.top(); y <= starBox.bottom(); ++y)
        for (int x = starBox.left(); x <= starBox.right(); ++x)
            grey += near(image.pixelColor(x, y), QColor(0xc8, 0xc9, 0xc9), 8) ? 1 : 0;
    QVERIFY(grey > 20);
    // Idle again: the next press sends again.
    send(QEvent::MouseButtonPress, star);
    QTRY_COMPARE(m_service.requests().size(), 2);
}

void TestTicketRowPointer::pager()
{
    QVERIFY(load({{"id_project", "203"}}));
    QCOMPARE(m_model->pageState(), int(TicketsModel::FirstPage));
    const QRect pager = pagerRect();
    const QRect column((pager.left() + pager.right()) / 2 - (columnWidth() - 1) / 2, pager.top(),
                       columnWidth(), pager.height());
    const int buttonTop = pager.top() + pager.height() / 2 + scaledPx(20);
    const QPoint next(column.right() - scaledPx(50), buttonTop);
    const QPoint previous(column.right() - scaledPx(150), buttonTop);
    QSignalSpy buttons(m_delegate, &TicketItemDelegate::hoverButtonChanged);

    // On the first page the previous button is inactive.
    send(QEvent::MouseMove, previous);
    QCOMPARE(buttons.last().at(0).toInt(), 2);
    QVERIFY(m_delegate->isPrevHovered());
    send(QEvent::MouseButtonPress, previous);
    QVERIFY(!m_api->isBusy());
    send(QEvent::MouseMove, next);
    QCOMPARE(buttons.last().at(0).toInt(), 1);
    QVERIFY(m_delegate->isNextHovered());
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor); // follows at the next move
    send(QEvent::MouseMove, next + QPoint(1, 0));
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);

    // A task row clears the arrows' hover once.
    const int before = buttons.count();
    send(QEvent::MouseMove, card(0).center());
    QCOMPARE(buttons.count(), before + 1);
    QCOMPARE(buttons.last().at(0).toInt(), 0);
    QVERIFY(!m_delegate->isNextHovered());
    send(QEvent::MouseMove, card(0).center() + QPoint(2, 0));
    QCOMPARE(buttons.count(), before + 1);

    // Next page: requested, then the list scrolls to its end.
    Outcome outcome(m_api);
    send(QEvent::MouseMove, next);
    send(QEvent::MouseButtonPress, next);
    QVERIFY(outcome.wait());
    QCOMPARE(m_api->currentPage(), 2);
    QCOMPARE(m_model->pageState(), int(TicketsModel::MiddlePage));
}

void TestTicketRowPointer::hostRowsAndScrollingIgnored()
{
    QVERIFY(load({{"id_project", "201"}}));
    QSignalSpy hover(m_delegate, &TicketItemDelegate::hoverChanged);
    QSignalSpy enter(m_delegate, &TicketItemDelegate::enterTicket);
    // Row 0 (the creator's place) takes nothing.
    const QRect host = m_view->visualRect(m_model->index(0, 0));
    send(QEvent::MouseButtonPress, host.center());
    QCOMPARE(hover.count(), 0);
    // During a scroll step the cards take nothing either.
    emit m_view->smoothScrollBar()->scrollAnimation();
    const QPoint at(card(0).center().x(), card(0).top() + 10);
    send(QEvent::MouseMove, at);
    send(QEvent::MouseButtonPress, at);
    QCOMPARE(hover.count(), 0);
    QCOMPARE(enter.count(), 0);
    m_now += HoveringListView::ScrollingMs;
    send(QEvent::MouseButtonPress, at);
    QCOMPARE(enter.count(), 1);
}

// The list of the next sign-in gets a delegate of its own: what the last
// one left (a pager arrow hovered, a star change on its way) must not hold
// it back.
void TestTicketRowPointer::eachListKeepsItsOwnState()
{
    QVERIFY(load({{"id_project", "203"}}));
    const QRect pager = pagerRect();
    const QRect column((pager.left() + pager.right()) / 2 - (columnWidth() - 1) / 2, pager.top(),
                       columnWidth(), pager.height());
    const QPoint next(column.right() - scaledPx(50),
                      pager.top() + pager.height() / 2 + scaledPx(20));
    const QRect box = card(0);
    const QPoint star(box.right() + scaledPx(10) + scaledPx(10), box.top() + scaledPx(13));

    QSignalSpy firstButtons(m_delegate, &TicketItemDelegate::hoverButtonChanged);
    send(QEvent::MouseMove, next);
    QCOMPARE(firstButtons.last().at(0).toInt(), 1);
    m_service.clearRequests();
    QVERIFY(m_service.script(
        QJsonObject {{"path", "/issues/starred"}, {"pass", true}, {"delayMs", 2000}}));
    send(QEvent::MouseMove, star);
    send(QEvent::MouseButtonPress, star);
    QTRY_COMPARE(m_service.requests().size(), 1);

    // The first list's star change is still on its way.
    auto *second = new TicketItemDelegate(m_view);
    m_view->setItemDelegate(second);
    QSignalSpy buttons(second, &TicketItemDelegate::hoverButtonChanged);
    send(QEvent::MouseMove, next);
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.last().at(0).toInt(), 1);
    send(QEvent::MouseMove, star);
    send(QEvent::MouseButtonPress, star);
    QTRY_COMPARE(m_service.requests().size(), 2);
}

QTEST_MAIN(TestTicketRowPointer)
#include "tst_ticketrowpointer.moc"
