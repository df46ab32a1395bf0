// The built tavo quit and started again in the same profile: the project,
// the task filters and the page of tasks the person left come back from the
// local cache before the service answers.
#include "artefacts.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <QUrlQuery>

#include <functional>

namespace {

const QString kTest = QStringLiteral("tst_cacherestart");
// The task list's answers wait this long after the restart.
constexpr int kListDelayMs = 20000;

// The GET "issues" requests of the task list (not the unread ones), oldest
// first, as their query items.
QList<QUrlQuery> listRequests(FakeService &service)
{
    QList<QUrlQuery> found;
    for (const QJsonValue &value : service.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value("method").toString() == QLatin1String("GET")
            && request.value("path").toString().endsWith(QLatin1String("/issues")))
            found.append(QUrlQuery(request.value("query").toString()));
    }
    return found;
}

QString filterValue(const QUrlQuery &query, const QString &name)
{
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first.contains(name))
            return item.second;
    }
    return QString();
}

// Each card of the list (from its stripe to the right edge, star margin
// included), cut out of a picture of the window.
QList<QImage> cardPictures(const QImage &window)
{
    QList<QImage> cards;
    for (const QRect &stripe : MainRoad::taskStripes(window)) {
        const QRect card(stripe.left() - 8, stripe.top() - 4, window.width() - stripe.left() - 20,
                         stripe.height() + 8);
        cards.append(window.copy(card));
    }
    return cards;
}

} // namespace

class TestCacheRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void stateComesBack();

private:
    bool wheel(RoadWindow &road, const QPoint &at, int button, int clicks);
    // Waits until the picture grabbed stays the same for a second (the
    // program has taken the input queued for it and painted it) and ready
    // says yes of it; keeps it in image.
    static bool settled(const std::function<QImage()> &grab,
                        const std::function<bool(const QImage &)> &ready, QImage *image);

    FakeService m_service;
    TavoProcess m_tavo;
};

void TestCacheRestart::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, 300));
}

void TestCacheRestart::cleanup()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

bool TestCacheRestart::wheel(RoadWindow &road, const QPoint &at, int button, int clicks)
{
    const QPoint point = road.origin() + at;
    bool ok = false;
    TavoProcess::xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())},
                         &ok);
    for (int i = 0; ok && i < clicks; ++i)
        TavoProcess::xdotool({"click", QString::number(button)}, &ok);
    // Each click is queued for the program once xdotool has returned; the
    // list has scrolled when its picture no longer changes.
    return ok && settled([&] { return road.grab(); }, [](const QImage &) { return true; }, nullptr);
}

bool TestCacheRestart::settled(const std::function<QImage()> &grab,
                               const std::function<bool(const QImage &)> &ready, QImage *image)
{
    QImage last = grab();
    QElapsedTimer same;
    same.start();
    const bool done = QTest::qWaitFor(
        [&] {
            const QImage now = grab();
            if (now != last) {
                last = now;
                same.restart();
            }
            return same.elapsed() >= 1000 && ready(last);
        },
        60000);
    if (image)
        *image = last;
    return done;
}

void TestCacheRestart::stateComesBack()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(road.signIn(m_tavo, kTest), qPrintable(road.errorString()));
    QImage image;
    QVector<QRect> cards;
    QVERIFY2(road.waitForCards(3, "1-main-form.png", &cards, &image),
             qPrintable(road.errorString()));

    // The second project in the pane: the backlog, a page of 20 of its
    // open tasks.
    const QVector<QRect> projects = MainRoad::projectDiscs(image, cards.first());
    QVERIFY2(projects.size() >= 2, "see artefacts/tst_cacherestart/1-main-form.png");
    QVERIFY(road.click(projects.at(1).center()));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QUrlQuery> lists = listRequests(m_service);
            return !lists.isEmpty() && filterValue(lists.last(), "id_project") == "203";
        },
        30000));
    QVERIFY2(road.waitForCards(-1, "2-backlog.png", &cards, &image),
             qPrintable(road.errorString()));

    // The state filter (the first field of the filter row above the cards)
    // from "Open" to "All": its drop list opens below it.
    const QRect filterRow(cards.first().left(), cards.first().top() - 90, 400, 70);
    QVector<QRect> fields;
    for (const QRect &block : MainRoad::blocksOfColour(image, qRgb(255, 255, 255), filterRow)) {
        if (block.width() > 40 && block.height() > 15)
            fields.append(block);
    }
    QVERIFY2(fields.size() >= 2, "see artefacts/tst_cacherestart/2-backlog.png");
    const QRect stateField = fields.first();
    const QRect below(road.origin() + QPoint(stateField.left(), stateField.bottom() + 1),
                      QSize(stateField.width(), 200));
    const auto grabScreen = [] {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    };
    const QImage closed = grabScreen().copy(below);
    QVERIFY(road.click(stateField.center()));
    QImage screen;
    QVector<QRect> lists;
    const bool open = settled(
        grabScreen,
        [&](const QImage &picture) {
            lists = MainRoad::blocksOfColour(picture, qRgb(255, 255, 255), below, Qt::Vertical);
            return picture.copy(below) != closed && !lists.isEmpty();
        },
        &screen);
    screen.save(artefactPath(kTest, QStringLiteral("3-state-list.png")));
    QVERIFY2(open, "see artefacts/tst_cacherestart/3-state-list.png");
    // "All", "Open", "Closed": the first of three rows.
    const QRect list = lists.first();
    QVERIFY(TavoProcess::clickAt(QPoint(list.center().x(), list.top() + list.height() / 6)));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QUrlQuery> requests = listRequests(m_service);
            return !requests.isEmpty() && filterValue(requests.last(), "id_project") == "203"
                && filterValue(requests.last(), "is_open").isEmpty();
        },
        30000));

    // The next page, from the pager under the last card: its right half.
    const QPoint middle(cards.first().center().x() + 200, image.height() - 100);
    QVERIFY(wheel(road, middle, 5, 60));
    QVERIFY(road.lookUntil("4-list-end.png", [&](const QImage &picture) {
        image = picture;
        return !MainRoad::taskStripes(picture).isEmpty();
    }));
    const QRect last = MainRoad::taskStripes(image).last();
    QVector<QRect> halves;
    for (const QRect &block : MainRoad::blocksOfColour(
             image, qRgb(255, 255, 255),
             QRect(last.left(), last.bottom() + 20, image.width() - last.left(), 150))) {
        if (block.width() > 60 && block.width() < 140 && block.height() > 20)
            halves.append(block);
    }
    QVERIFY2(!halves.isEmpty(), "see artefacts/tst_cacherestart/4-list-end.png");
    QVERIFY(road.click(halves.last().center()));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QUrlQuery> requests = listRequests(m_service);
            return !requests.isEmpty() && requests.last().queryItemValue("page") == "2";
        },
        30000));
    // The second page replaces the first in the list.
    const QImage firstPage = image;
    QVERIFY(settled([&] { return road.grab(); },
                    [&](const QImage &picture) {
                        return !MainRoad::taskStripes(picture).isEmpty()
                            && cardPictures(picture) != cardPictures(firstPage);
                    },
                    nullptr));
    QVERIFY(wheel(road, middle, 4, 60));
    QImage before;
    QVERIFY(road.lookUntil("5-before-quit.png", [&](const QImage &picture) {
        before = picture;
        return MainRoad::taskStripes(picture).size() >= 2;
    }));

    // Quit and start again; the list waits for its answers meanwhile.
    m_tavo.stop();
    QVERIFY(m_service.clearRequests());
    QVERIFY(m_service.script(QJsonObject {{"method", "GET"},
                                          {"path", "/issues"},
                                          {"pass", true},
                                          {"delayMs", kListDelayMs},
                                          {"times", 0}}));
    QVERIFY2(m_tavo.restart(), qPrintable(m_tavo.errorString()));
    QVERIFY2(m_tavo.waitForLog("MainForm: cached tasks shown for 11|203|0|0: 20"),
             "see artefacts/tst_cacherestart/logs.txt");
    RoadWindow again;
    QVERIFY2(again.find(m_tavo, kTest), qPrintable(again.errorString()));
    QImage after;
    const bool shown = settled([&] { return again.grab(); },
                               [&](const QImage &picture) {
                                   return MainRoad::taskStripes(picture).size()
                                       == MainRoad::taskStripes(before).size();
                               },
                               &after);
    after.save(artefactPath(kTest, QStringLiteral("6-after-restart.png")));
    QVERIFY2(shown, "see artefacts/tst_cacherestart/6-after-restart.png");

    // The same cards as before the quit (the second page's tasks), and the
    // state filter reads the same; the list's first request asks for the
    // project and filter that came back.
    const QList<QImage> was = cardPictures(before);
    const QList<QImage> is = cardPictures(after);
    QCOMPARE(is.size(), was.size());
    for (int i = 0; i < was.size(); ++i)
        QVERIFY2(is.at(i) == was.at(i), qPrintable(QStringLiteral("card %1").arg(i)));
    QCOMPARE(after.copy(stateField), before.copy(stateField));
    const QList<QUrlQuery> requests = listRequests(m_service);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(filterValue(requests.first(), "id_project"), QStringLiteral("203"));
    QVERIFY(filterValue(requests.first(), "is_open").isEmpty());
}

QTEST_MAIN(TestCacheRestart)
#include "tst_cacherestart.moc"
