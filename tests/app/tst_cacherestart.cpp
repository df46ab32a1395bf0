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
#include <QTimer>
#include <QUrlQuery>

#include <csignal>
#include <functional>

namespace {

const QString kTest = QStringLiteral("tst_cacherestart");
// The task list's answers wait this long after the restart.
constexpr int kListDelayMs = 20000;
// How long the program is stopped while the wheel turns (see stall()).
constexpr int kStallMs = 1500;
// The task list's scroll bar, at the window's right edge: its thumb and the
// track it moves in.
constexpr QRgb kThumb = qRgb(0xa0, 0xa0, 0xa0);
constexpr QRgb kTrack = qRgb(0xf4, 0xf4, 0xf4);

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

bool isColour(const QImage &image, int x, int y, QRgb colour)
{
    return (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
}

// The list shows its top: down the scroll bar's column from the current-task
// bar (whose shadow tints what lies below it), the thumb comes before any of
// the track.
bool listAtTop(const QImage &window)
{
    const int x = window.width() - 4;
    for (int y = RoadWindow::BarHeight; y < window.height(); ++y) {
        if (isColour(window, x, y, kThumb))
            return true;
        if (isColour(window, x, y, kTrack))
            return false;
    }
    return false;
}

// The list shows its end: the thumb reaches the window's bottom.
bool listAtEnd(const QImage &window)
{
    return isColour(window, window.width() - 4, window.height() - 1, kThumb);
}

// The halves of the pager under the last card that take a click ("<" and
// ">" are white then; the first page greys its "<" out), left to right.
QVector<QRect> pagerHalves(const QImage &window)
{
    const QVector<QRect> stripes = MainRoad::taskStripes(window);
    if (stripes.isEmpty())
        return {};
    const QRect last = stripes.last();
    QVector<QRect> halves;
    for (const QRect &block : MainRoad::blocksOfColour(
             window, qRgb(255, 255, 255),
             QRect(last.left(), last.bottom() + 20, window.width() - last.left(), 150))) {
        if (block.width() > 60 && block.width() < 140 && block.height() > 20)
            halves.append(block);
    }
    return halves;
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
    // Turns the wheel over a point of the window while the program is
    // stalled, then waits until the picture shows there and stays so (the
    // program has taken every click); keeps it as the artefact name.
    bool wheel(RoadWindow &road, const QPoint &at, int button, int clicks,
               const std::function<bool(const QImage &)> &there, const QString &name,
               QImage *image);
    // A busy machine, made on purpose: the program gets no processor time
    // while send runs and for kStallMs after it (it is stopped, then
    // continued), while the test goes on. What is sent to it meanwhile
    // waits in its queue: a step that takes an unchanged picture for a
    // finished one fails.
    bool stall(const std::function<bool()> &send);
    // Waits until ready says yes of the picture grabbed and it has stayed
    // the same for a second (the program has painted what it took); keeps
    // it in image. A picture that only stays the same says nothing: a busy
    // program may not have taken its input yet.
    static bool settled(const std::function<QImage()> &grab,
                        const std::function<bool(const QImage &)> &ready, QImage *image);

    FakeService m_service;
    TavoProcess m_tavo;
    qint64 m_stalled = 0;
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
    if (m_stalled > 0)
        ::kill(pid_t(m_stalled), SIGCONT);
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

bool TestCacheRestart::stall(const std::function<bool()> &send)
{
    m_stalled = m_tavo.mainPid();
    if (m_stalled <= 0 || ::kill(pid_t(m_stalled), SIGSTOP) != 0)
        return false;
    const bool sent = send();
    QTimer::singleShot(kStallMs, this, [this] {
        ::kill(pid_t(m_stalled), SIGCONT);
        m_stalled = 0;
    });
    return sent;
}

bool TestCacheRestart::wheel(RoadWindow &road, const QPoint &at, int button, int clicks,
                             const std::function<bool(const QImage &)> &there, const QString &name,
                             QImage *image)
{
    const QPoint point = road.origin() + at;
    const bool sent = stall([&] {
        bool ok = false;
        TavoProcess::xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())},
                             &ok);
        for (int i = 0; ok && i < clicks; ++i)
            TavoProcess::xdotool({"click", QString::number(button)}, &ok);
        return ok;
    });
    // Each click is queued for the program once xdotool has returned; the
    // list stays as it was until the program runs again.
    const bool done = sent && settled([&] { return road.grab(); }, there, image);
    image->save(artefactPath(kTest, name));
    return done;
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
    // "All", "Open", "Closed": the first of three rows. The list shows what
    // it kept of "All" at once and the answer when it comes: the wheel waits
    // for that, or it turns a list that is then filled again.
    const QRect list = lists.first();
    const auto answered = [this] {
        return m_tavo.log().count("TicketsAPI Finished");
    };
    const int answeredBefore = answered();
    QVERIFY(TavoProcess::clickAt(QPoint(list.center().x(), list.top() + list.height() / 6)));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QUrlQuery> requests = listRequests(m_service);
            return !requests.isEmpty() && filterValue(requests.last(), "id_project") == "203"
                && filterValue(requests.last(), "is_open").isEmpty();
        },
        30000));
    QVERIFY2(QTest::qWaitFor([&] { return answered() > answeredBefore; }, 30000),
             "see artefacts/tst_cacherestart/logs.txt");

    // The next page, from the pager under the last card: its right half
    // (the only one the first page lets be clicked).
    const QPoint middle(cards.first().center().x() + 200, image.height() - 100);
    QVERIFY2(wheel(
                 road, middle, 5, 60,
                 [](const QImage &picture) {
                     return listAtEnd(picture) && pagerHalves(picture).size() == 1;
                 },
                 "4-list-end.png", &image),
             "see artefacts/tst_cacherestart/4-list-end.png");
    const QRect next = pagerHalves(image).last();
    QVERIFY(road.click(next.center()));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QUrlQuery> requests = listRequests(m_service);
            return !requests.isEmpty() && requests.last().queryItemValue("page") == "2";
        },
        30000));
    // The second page replaces the first in the list, at its end, where
    // the pager's "<" takes a click now (">" shows the pointer over it).
    const QImage firstPage = image;
    const bool secondPage = settled([&] { return road.grab(); },
                                    [&](const QImage &picture) {
                                        const QVector<QRect> halves = pagerHalves(picture);
                                        return listAtEnd(picture) && !halves.isEmpty()
                                            && halves.first().right() < next.left()
                                            && cardPictures(picture) != cardPictures(firstPage);
                                    },
                                    &image);
    image.save(artefactPath(kTest, QStringLiteral("4-second-page.png")));
    QVERIFY2(secondPage, "see artefacts/tst_cacherestart/4-second-page.png");
    // Back to the top of the second page, where the list shows again after
    // a start.
    QImage before;
    QVERIFY2(wheel(
                 road, middle, 4, 60,
                 [](const QImage &picture) {
                     return listAtTop(picture) && MainRoad::taskStripes(picture).size() >= 2;
                 },
                 "5-before-quit.png", &before),
             "see artefacts/tst_cacherestart/5-before-quit.png");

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
                                       == MainRoad::taskStripes(before).size()
                                       && picture.copy(stateField) == before.copy(stateField);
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
