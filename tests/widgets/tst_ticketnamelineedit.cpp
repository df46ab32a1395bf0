// The inline task-name editor against the fake service: a changed name is
// sent when editing ends, and the old name comes back when the service does
// not take the new one.
#include "widgetfixtures.h"

#include "entities/entitycollection.h"
#include "servicecall.h"
#include "tasks/ticketnamelineedit.h"

#include <QSignalSpy>

using namespace servicecall;
using namespace WidgetFixtures;

namespace {

// Task 301 is in the hub's collection; 303 is not.
const QByteArray kSharedTasks = R"([
    {"id": 301, "id_project": 201, "number": 7, "name": "Landing page"}
])";

} // namespace

class TestTicketNameLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rename_data();
    void rename();
    void presses_data();
    void presses();

private:
    FakeService m_service;
};

void TestTicketNameLineEdit::initTestCase()
{
    setUpInterface(15);
}

void TestTicketNameLineEdit::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    Globals::instance().tickets()->setFromJsonArray(QJsonDocument::fromJson(kSharedTasks).array());
}

void TestTicketNameLineEdit::rename_data()
{
    QTest::addColumn<int>("ticketId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("shown"); // after the reply
    QTest::addColumn<int>("requests");

    QTest::newRow("taken") << 301 << "Landing page v2" << QJsonObject() << "Landing page v2" << 1;
    QTest::newRow("HTTP error restores")
        << 301 << "Landing page v2" << reply("/issues/301", 400, QJsonObject {}) << "Landing page"
        << 1;
    QTest::newRow("reply that is no JSON restores")
        << 301 << "Landing page v2" << htmlReply("/issues/301", 200) << "Landing page" << 1;
    QTest::newRow("task outside the collection restores")
        << 303 << "Landing page v2" << QJsonObject() << "Landing page" << 1;
    QTest::newRow("same name sends nothing")
        << 301 << "Landing page" << QJsonObject() << "Landing page" << 0;
}

void TestTicketNameLineEdit::rename()
{
    QFETCH(int, ticketId);
    QFETCH(QString, typed);
    QFETCH(QJsonObject, script);
    QFETCH(QString, shown);
    QFETCH(int, requests);

    if (!script.isEmpty())
        QVERIFY(m_service.script(script));
    TicketNameLineEdit field;
    field.setTicketId(ticketId);
    field.setName("Landing page");
    QCOMPARE(field.cursorPosition(), 0);
    QSignalSpy settled(&field, &TicketNameLineEdit::textAfterElide);
    field.setText(typed);
    emit field.editingFinished();
    QCOMPARE(field.cursorPosition(), 0);
    if (requests > 0) {
        QCOMPARE(field.text(), typed); // shown at once, before the reply
        QVERIFY(settled.wait(10000));
        const QJsonObject request = lastRequest(m_service);
        QCOMPARE(request.value("method").toString(), QStringLiteral("PUT"));
        QCOMPARE(request.value("path").toString(), QString("/issues/%1").arg(ticketId));
        QCOMPARE(jsonBody(request).value("name").toString(), typed);
    }
    QCOMPARE(field.text(), shown);
    QCOMPARE(field.name(), shown);
    QCOMPARE(settled.size(), requests);
    QCOMPARE(m_service.requests().size(), requests);
    QTRY_COMPARE(field.findChildren<BaseAPI *>().size(), 0);
}

void TestTicketNameLineEdit::presses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("categoryAsked");

    QTest::newRow("a press shows the full name again")
        << "Landing" << int(Qt::RightButton) << false << "Landing page" << 0;
    QTest::newRow("left press on the empty field asks for the category")
        << "" << int(Qt::LeftButton) << false << "" << 1;
    QTest::newRow("right press on the empty field does not")
        << "" << int(Qt::RightButton) << false << "" << 0;
    QTest::newRow("read-only field keeps its text")
        << "Landing" << int(Qt::LeftButton) << true << "Landing" << 0;
}

void TestTicketNameLineEdit::presses()
{
    QFETCH(QString, text);
    QFETCH(int, button);
    QFETCH(bool, readOnly);
    QFETCH(QString, shown);
    QFETCH(int, categoryAsked);

    TicketNameLineEdit field;
    field.setName("Landing page");
    field.setText(text);
    field.setReadOnly(readOnly);
    QSignalSpy category(&field, &TicketNameLineEdit::showCategory);
    QTest::mousePress(&field, Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(field.text(), shown);
    QCOMPARE(category.size(), categoryAsked);
    QCOMPARE(field.maxLength(), TicketNameLineEdit::kMaxLength);
}

QTEST_MAIN(TestTicketNameLineEdit)
#include "tst_ticketnamelineedit.moc"
