#include "entities/imagedownloader.h"
#include "entities/ticket.h"
#include "fakeservice.h"
#include "picturefixture.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <ctime>
#include <functional>

using namespace picturefixture;

namespace {

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

using Getter = std::function<QVariant(const Ticket &)>;

} // namespace

Q_DECLARE_METATYPE(Getter)

class TestTicket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newAndCleared();
    void strictJson_data();
    void strictJson();
    void dates_data();
    void dates();
    void watchersExclude();
    void fromJsonOverwritesWithoutClearing();
    void mapKeys();
    void copyThroughMap();
    void fromVariantOnExisting();
    void fromVariantDefaults();
    void counters();
    void thumbnailDownload();
    void thumbnailAddresses_data();
    void thumbnailAddresses();

private:
    FakeService m_service;
};

void TestTicket::initTestCase()
{
    // A zone with a daylight-saving gap: service times must not move.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestTicket::newAndCleared()
{
    Ticket ticket;
    QCOMPARE(ticket.id(), -1);
    QCOMPARE(ticket.number(), -1);
    QCOMPARE(ticket.priorityWeight(), -1);
    QCOMPARE(ticket.priorityIndex(), -22);
    QCOMPARE(ticket.idProject(), -1);
    QCOMPARE(ticket.thumbSize(), QSize(-1, -1));
    QVERIFY(ticket.thumbPixmap().isNull());
    QCOMPARE(ticket.toVariant().toMap().value("estimatedTime").toInt(), -1);

    ticket.fromJson(parse(R"({"id": 5, "number": 9, "priority_weight": 30, "dta_due_on": "soon",
        "is_block_due_on": true, "estimated_time": 60,
        "watchersExclude": [{"id_user": 4}]})"));
    ticket.clear();
    QCOMPARE(ticket.id(), -1);
    QCOMPARE(ticket.number(), 0);
    QCOMPARE(ticket.priorityIndex(), -21);
    QCOMPARE(ticket.toVariant().toMap().value("estimatedTime").toInt(), 0);
    QVERIFY(ticket.watchersExclude().isEmpty());
    // The due date and its block outlive clear().
    QCOMPARE(ticket.dtaDueOn(), QStringLiteral("soon"));
    QVERIFY(ticket.isBlockDueOn());

    Ticket noWeight;
    noWeight.fromJson(parse(R"({"id": 1})"));
    QCOMPARE(noWeight.priorityIndex(), -21);
}

void TestTicket::strictJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QVariant>("expected");

    const Getter number = [](const Ticket &t) {
        return t.number();
    };
    const Getter id = [](const Ticket &t) {
        return t.id();
    };
    const Getter project = [](const Ticket &t) {
        return t.idProject();
    };
    const Getter isBug = [](const Ticket &t) {
        return t.isBug();
    };
    const Getter name = [](const Ticket &t) {
        return t.name();
    };
    const Getter tag = [](const Ticket &t) {
        return t.tag1();
    };
    const Getter status = [](const Ticket &t) {
        return t.status();
    };
    const Getter spent = [](const Ticket &t) {
        return t.spentTime();
    };
    const Getter map = [](const Ticket &t) {
        return t.toVariant();
    };
    auto mapValue = [map](const char *key) {
        return Getter([map, key](const Ticket &t) { return map(t).toMap().value(key); });
    };

    QTest::newRow("number") << QByteArray(R"({"number": 12})") << number << QVariant(12);
    QTest::newRow("number as text") << QByteArray(R"({"number": "12"})") << number << QVariant(0);
    QTest::newRow("number fraction") << QByteArray(R"({"number": 1.5})") << number << QVariant(0);
    QTest::newRow("id missing") << QByteArray("{}") << id << QVariant(-1);
    QTest::newRow("id null") << QByteArray(R"({"id": null})") << id << QVariant(-1);
    QTest::newRow("id_project text")
        << QByteArray(R"({"id_project": "3"})") << project << QVariant(-1);
    QTest::newRow("priority_name word")
        << QByteArray(R"({"priority_name": "high"})") << mapValue("priorityName") << QVariant(0);
    QTest::newRow("priority_name number")
        << QByteArray(R"({"priority_name": 3})") << mapValue("priorityName") << QVariant(3);
    QTest::newRow("percent_done") << QByteArray(R"({"percent_done": 12.5})")
                                  << mapValue("percentDone") << QVariant(12.5);
    QTest::newRow("percent_done text")
        << QByteArray(R"({"percent_done": "50"})") << mapValue("percentDone") << QVariant(0.0);
    QTest::newRow("is_bug true") << QByteArray(R"({"is_bug": true})") << isBug << QVariant(true);
    QTest::newRow("is_bug 1") << QByteArray(R"({"is_bug": 1})") << isBug << QVariant(false);
    QTest::newRow("is_bug text") << QByteArray(R"({"is_bug": "true"})") << isBug << QVariant(false);
    QTest::newRow("name capitalised")
        << QByteArray(R"({"name": "login page"})") << name << QVariant("Login page");
    QTest::newRow("cached name capitalised")
        << QByteArray(R"({"name": "login"})") << mapValue("name") << QVariant("Login");
    QTest::newRow("tag capitalised")
        << QByteArray(R"({"tag1": "backend"})") << tag << QVariant("Backend");
    QTest::newRow("name number") << QByteArray(R"({"name": 7})") << name << QVariant("");
    QTest::newRow("status kept") << QByteArray(R"({"status": "in progress"})") << status
                                 << QVariant("in progress");
    QTest::newRow("spent_time") << QByteArray(R"({"spent_time": 3600})") << spent << QVariant(3600);
    QTest::newRow("spent_time null")
        << QByteArray(R"({"spent_time": null})") << spent << QVariant(0);
    QTest::newRow("thumb sizes") << QByteArray(
        R"({"thumb": {"url": "", "sizes": {"w": 40, "h": 30}}})")
                                 << Getter([](const Ticket &t) { return t.thumbSize(); })
                                 << QVariant(QSize(40, 30));
    QTest::newRow("thumb without sizes")
        << QByteArray(R"({"thumb": {"url": ""}})")
        << Getter([](const Ticket &t) { return t.thumbSize(); }) << QVariant(QSize(0, 0));
    QTest::newRow("no thumb") << QByteArray("{}")
                              << Getter([](const Ticket &t) { return t.thumbSize(); })
                              << QVariant(QSize(0, 0));
    QTest::newRow("thumb not an object")
        << QByteArray(R"({"thumb": "x.png"})")
        << Getter([](const Ticket &t) { return t.thumbUrl(); }) << QVariant("");
    QTest::newRow("thumb_medium") << QByteArray(
        R"({"thumb_medium": {"url": "", "sizes": {"w": 80, "h": "60"}}})")
                                  << mapValue("thumbMediumSize") << QVariant(QSize(80, 0));
}

void TestTicket::strictJson()
{
    QFETCH(QByteArray, json);
    QFETCH(Getter, getter);
    QFETCH(QVariant, expected);
    Ticket ticket;
    ticket.fromJson(parse(json));
    QCOMPARE(getter(ticket), expected);
}

void TestTicket::dates_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("service form") << QJsonValue("2023-04-05 06:07:08")
                                  << QDateTime({2023, 4, 5}, {6, 7, 8}, Qt::UTC);
    // 02:30 does not exist on that day in Berlin; it does in UTC.
    QTest::newRow("local gap") << QJsonValue("2024-03-31 02:30:00")
                               << QDateTime({2024, 3, 31}, {2, 30}, Qt::UTC);
    QTest::newRow("T form") << QJsonValue("2023-04-05T06:07:08") << QDateTime();
    QTest::newRow("fraction") << QJsonValue("2023-04-05 06:07:08.5") << QDateTime();
    QTest::newRow("zone suffix") << QJsonValue("2023-04-05 06:07:08Z") << QDateTime();
    QTest::newRow("date only") << QJsonValue("2023-04-05") << QDateTime();
    QTest::newRow("leap day, last second")
        << QJsonValue("2024-02-29 23:59:59") << QDateTime({2024, 2, 29}, {23, 59, 59}, Qt::UTC);
    QTest::newRow("bad month") << QJsonValue("2023-13-05 06:07:08") << QDateTime();
    QTest::newRow("no such day") << QJsonValue("2023-02-29 06:07:08") << QDateTime();
    QTest::newRow("hour 24") << QJsonValue("2023-04-05 24:00:00") << QDateTime();
    QTest::newRow("year zero") << QJsonValue("0000-04-05 06:07:08") << QDateTime();
    QTest::newRow("letter") << QJsonValue("2023-04-0x 06:07:08") << QDateTime();
    QTest::newRow("sign") << QJsonValue("+023-04-05 06:07:08") << QDateTime();
    QTest::newRow("other separators") << QJsonValue("2023/04/05 06.07.08") << QDateTime();
    QTest::newRow("other digits") << QJsonValue("٢٠٢٣-04-05 06:07:08") << QDateTime();
    QTest::newRow("number") << QJsonValue(1680674828) << QDateTime();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QDateTime();
}

void TestTicket::dates()
{
    QFETCH(QJsonValue, value);
    QFETCH(QDateTime, expected);
    Ticket ticket;
    ticket.fromJson(QJsonObject {{"dta_create", value}, {"dta_last_event", value}});
    QCOMPARE(ticket.dtaCreate(), expected);
    QCOMPARE(ticket.dtaCreate().isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(ticket.dtaCreate().timeSpec(), Qt::UTC);
        QCOMPARE(ticket.dtaCreate().time(), expected.time());
    }
    QCOMPARE(ticket.toVariant().toMap().value("dtaLastEvent").toDateTime(), expected);
}

void TestTicket::watchersExclude()
{
    Ticket ticket;
    ticket.fromJson(parse(R"({"watchersExclude": [{"id_user": 5}, {}, {"id_user": -1},
        {"id_user": "6"}, 7, {"id_user": 5}, {"id_user": 8}]})"));
    QCOMPARE(ticket.watchersExclude(), (QList<int> {5, 5, 8}));
    ticket.fromJson(parse(R"({"watchersExclude": {"id_user": 5}})"));
    QVERIFY(ticket.watchersExclude().isEmpty());
}

void TestTicket::fromJsonOverwritesWithoutClearing()
{
    Ticket ticket;
    ticket.fromJson(parse(R"({"id": 7, "name": "a", "spent_time": 90, "unread_events": 3,
        "dta_due_on": "2024-01-01", "is_block_due_on": true})"));
    ticket.fromJson(parse(R"({"id": 7})"));
    // Every member of the service is read again: missing ones give defaults.
    QCOMPARE(ticket.name(), QString());
    QCOMPARE(ticket.spentTime(), 0);
    QCOMPARE(ticket.unreadEvents(), 0);
    QCOMPARE(ticket.dtaDueOn(), QString());
    QVERIFY(!ticket.isBlockDueOn());
}

void TestTicket::mapKeys()
{
    const QStringList keys = Ticket().toVariant().toMap().keys();
    QStringList expected {"id",
                          "idCompany",
                          "idProject",
                          "name",
                          "tag1",
                          "idUser",
                          "authorName",
                          "idAssignedUser",
                          "assigneeName",
                          "idCategory",
                          "categoryName",
                          "priorityWeight",
                          "priorityName",
                          "isBug",
                          "dtaCreate",
                          "dtaLastEvent",
                          "status",
                          "isOpen",
                          "isRecentlyResolved",
                          "description",
                          "thumbUrl",
                          "thumbSize",
                          "thumbMediumUrl",
                          "thumbMediumSize",
                          "isStarred",
                          "unreadEvents",
                          "spentTime",
                          "spentTimeBugs",
                          "estimatedTime",
                          "percentDone",
                          "isRead",
                          "number",
                          "device",
                          "thumbPixamp"};
    expected.sort();
    QCOMPARE(keys, expected);
    const QVariantMap map = Ticket().toVariant().toMap();
    QCOMPARE(map.value("thumbPixamp").userType(), int(QMetaType::QPixmap));
    QCOMPARE(map.value("thumbSize").userType(), int(QMetaType::QSize));
    QCOMPARE(map.value("dtaCreate").userType(), int(QMetaType::QDateTime));
    QCOMPARE(map.value("percentDone").userType(), int(QMetaType::Double));
}

void TestTicket::copyThroughMap()
{
    Ticket source;
    source.fromJson(parse(R"({"id": 31, "id_company": 11, "id_project": 201, "name": "login",
        "tag1": "web", "id_user": 101, "author_name": "Ada", "id_assigned_user": 102,
        "assignee_name": "Bob", "id_category": 4, "category_name": "UI", "priority_weight": 23,
        "priority_name": 2, "is_bug": true, "dta_create": "2023-04-05 06:07:08",
        "dta_last_event": "2023-05-06 07:08:09", "status": "open", "is_open": true,
        "is_recently_resolved": true, "description": "Make it work",
        "thumb": {"url": "", "sizes": {"w": 40, "h": 30}},
        "thumb_medium": {"url": "", "sizes": {"w": 80, "h": 60}}, "is_starred": true,
        "unread_events": 4, "spent_time": 3600, "spent_time_bugs": 600, "estimated_time": 7200,
        "percent_done": 50.5, "is_read": true, "number": 17, "device": "Pixel",
        "dta_due_on": "2024-06-01", "is_block_due_on": true,
        "watchersExclude": [{"id_user": 5}]})"));
    const QString url = QStringLiteral("https://example.test/thumb-copy.png");
    QVariantMap map = source.toVariant().toMap();
    map.insert("thumbUrl", url);
    map.insert("thumbPixamp", filled(Qt::magenta));

    Ticket copy;
    QSignalSpy updated(&copy, &EntityBase::dataUpdated);
    copy.fromVariant(map);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(copy.toVariant().toMap().keys(), map.keys());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() != QLatin1String("thumbPixamp"))
            QCOMPARE(copy.toVariant().toMap().value(it.key()), it.value());
    }
    QCOMPARE(copy.thumbPixmap().toImage().pixelColor(0, 0), QColor(Qt::magenta));
    QCOMPARE(copy.priorityIndex(), 2);
    QVERIFY(copy.dtaDueOn().isEmpty());
    QVERIFY(!copy.isBlockDueOn());
    QVERIFY(copy.watchersExclude().isEmpty());
    // The cached thumbnail feeds the shared cache instead of a download.
    QPixmap cached;
    QVERIFY(ImageDownloader::findPixmap(url, cached));
    QCOMPARE(cached.toImage().pixelColor(0, 0), QColor(Qt::magenta));
}

void TestTicket::fromVariantOnExisting()
{
    Ticket ticket;
    ticket.fromJson(parse(R"({"id": 3, "name": "a", "dta_due_on": "2024-06-01",
        "is_block_due_on": true, "watchersExclude": [{"id_user": 5}]})"));
    ticket.fromVariant(QVariantMap {{"id", 4}, {"name", "b"}});
    QCOMPARE(ticket.id(), 4);
    QCOMPARE(ticket.name(), QStringLiteral("B"));
    QCOMPARE(ticket.dtaDueOn(), QStringLiteral("2024-06-01"));
    QVERIFY(ticket.isBlockDueOn());
    QVERIFY(ticket.watchersExclude().isEmpty());

    // An invalid variant changes nothing.
    ticket.fromVariant(QVariant());
    QCOMPARE(ticket.id(), 4);
    QCOMPARE(ticket.name(), QStringLiteral("B"));
}

void TestTicket::fromVariantDefaults()
{
    Ticket ticket;
    ticket.fromVariant(QVariantMap {{"thumbPixamp", QImage(3, 3, QImage::Format_RGB32)}});
    QCOMPARE(ticket.id(), 0);
    QCOMPARE(ticket.number(), 0);
    QCOMPARE(ticket.idProject(), 0);
    QCOMPARE(ticket.priorityIndex(), -21);
    QCOMPARE(ticket.thumbSize(), QSize(-1, -1));
    QVERIFY(!ticket.dtaCreate().isValid());
    // An image converts to a pixmap; text does not.
    QCOMPARE(ticket.thumbPixmap().size(), QSize(3, 3));
    ticket.fromVariant(QVariantMap {{"thumbPixamp", "not a picture"}});
    QVERIFY(ticket.thumbPixmap().isNull());
}

void TestTicket::counters()
{
    Ticket ticket;
    QSignalSpy updated(&ticket, &EntityBase::dataUpdated);
    ticket.decrementUnreadEvents();
    QCOMPARE(ticket.unreadEvents(), 0);
    QCOMPARE(updated.count(), 0);
    ticket.setUnreadEvents(3);
    ticket.setUnreadEvents(3); // unchanged, still announced
    QCOMPARE(updated.count(), 2);
    ticket.decrementUnreadEvents();
    QCOMPARE(ticket.unreadEvents(), 2);
    QCOMPARE(updated.count(), 3);
    ticket.setSpentTime(10);
    ticket.setSpentTimeBugs(10);
    ticket.setSpentTimeBugs(10);
    QCOMPARE(updated.count(), 6);
    QCOMPARE(ticket.spentTime(), 10);
    QCOMPARE(ticket.spentTimeBugs(), 10);
}

void TestTicket::thumbnailDownload()
{
    const QString url
        = serve(m_service, QStringLiteral("/img/ticket-thumb.png"), imageBytes(Qt::green), 100);
    QVERIFY(!url.isEmpty());
    auto *ticket = new Ticket;
    QSignalSpy updated(ticket, &EntityBase::dataUpdated);
    ticket->fromJson(QJsonObject {{"id", 1}, {"thumb", QJsonObject {{"url", url}}}});
    // The refill is announced at once, the picture when it arrives.
    QCOMPARE(updated.count(), 1);
    QVERIFY(ticket->thumbPixmap().isNull());
    QTRY_COMPARE(updated.count(), 2);
    QCOMPARE(ticket->thumbPixmap().toImage().pixelColor(0, 0), QColor(Qt::green));

    // A refill whose thumbnail is cached takes it at once, and is announced:
    // views of a ticket refilled in place must see the new values.
    ticket->fromJson(
        QJsonObject {{"id", 1}, {"name", "renamed"}, {"thumb", QJsonObject {{"url", url}}}});
    QVERIFY(!ticket->thumbPixmap().isNull());
    QCOMPARE(updated.count(), 3);
    QTest::qWait(50);
    QCOMPARE(updated.count(), 3);
    delete ticket;
}

void TestTicket::thumbnailAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA");
    QTest::newRow("no scheme") << QStringLiteral("/img/relative.png");
    QTest::newRow("painter key") << QStringLiteral("rlogo|1|2x2|0");
}

void TestTicket::thumbnailAddresses()
{
    // No web address: no picture at once, nothing fetched or looked up.
    QFETCH(QString, url);
    ImageDownloader::insertPixmap(url, filled(Qt::red));
    Ticket ticket;
    QSignalSpy updated(&ticket, &EntityBase::dataUpdated);
    ticket.fromJson(QJsonObject {{"thumb", QJsonObject {{"url", url}}}});
    QCOMPARE(ticket.thumbUrl(), url);
    QVERIFY(ticket.thumbPixmap().isNull());
    QCOMPARE(updated.count(), 1);
}

QTEST_MAIN(TestTicket)
#include "tst_ticket.moc"
