// A task's comments in the built tavo against the fake service, driven the
// way a person drives it: xdotool clicks, types and moves the mouse, and
// what to click is found in pictures of the window (kept under
// artefacts/tst_commentsroad/).
//
// The test runs on an X server of its own (started by main() before the
// application, so that the test's own connection and xdotool use it too).
#include "artefacts.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "ownxserver.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

const QString kTest = QStringLiteral("tst_commentsroad");
// Tall enough for the whole seeded thread and the editor below it.
constexpr int kWindowHeight = 1150;

// Colours of the thread, as the comment rows paint them.
constexpr QRgb kFrame = 0xffdedede;
constexpr QRgb kBackdrop = 0xffeeeeee;
constexpr QRgb kCaptionBand = 0xfffbfbfb;
constexpr QRgb kUnreadBand = 0xffe1edfd;
constexpr QRgb kUnreadRow = 0xff69a2ef;
constexpr QRgb kLink = 0xff0000ff;

bool same(QRgb a, QRgb b)
{
    return (a & RGB_MASK) == (b & RGB_MASK);
}

bool isYellow(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) < 20;
}

bool isEdge(QRgb pixel)
{
    return same(pixel, kFrame) || same(pixel, kBackdrop) || same(pixel, kCaptionBand);
}

// The pictures of the test card (a frame of the video, the seeded picture)
// in the thread, top to bottom: each found by the card's yellow bar and
// bounded by what the row draws around it (the frame's border, the
// picture's backdrop or its caption band).
QVector<QRect> testCards(const QImage &window, const QRect &area)
{
    QVector<QRect> cards;
    int bandTop = -1;
    QPoint run;
    const auto finish = [&](int bandBottom) {
        const int x = (run.x() + run.y()) / 2;
        int top = bandTop, bottom = bandBottom, left = run.x(), right = run.y();
        while (top > area.top() && !isEdge(window.pixel(x, top - 1)))
            --top;
        while (bottom < area.bottom() && !isEdge(window.pixel(x, bottom + 1)))
            ++bottom;
        const int y = top + 3;
        while (left > area.left() && !isEdge(window.pixel(left - 1, y)))
            --left;
        while (right < area.right() && !isEdge(window.pixel(right + 1, y)))
            ++right;
        const QRect card(QPoint(left, top), QPoint(right, bottom));
        if (card.height() >= 50 && !cards.contains(card))
            cards.append(card);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The longest yellow run of the line.
        QPoint longest(0, -1);
        for (int x = area.left(), from = -1; x <= area.right() + 1; ++x) {
            const bool on = x <= area.right() && isYellow(window.pixel(x, y));
            if (on && from < 0)
                from = x;
            if (!on && from >= 0) {
                if (x - from > longest.y() - longest.x() + 1)
                    longest = QPoint(from, x - 1);
                from = -1;
            }
        }
        const bool bar = longest.y() - longest.x() + 1 >= 20;
        if (bar && bandTop < 0) {
            bandTop = y;
            run = longest;
        }
        if (!bar && bandTop >= 0) {
            finish(y - 1);
            bandTop = -1;
        }
    }
    return cards;
}

// How far a part of the window is from a picture scaled to it: the mean
// difference of the colour channels, 0..255, over part of the picture
// (fractions of it) or all of it.
double difference(const QImage &window, const QRect &shown, const QImage &picture,
                  const QRectF &part = QRectF(0, 0, 1, 1))
{
    const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                              .scaled(shown.size(), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    // The edges are rounded and blended with the frame.
    const QRect inner = QRect(int(part.x() * shown.width()), int(part.y() * shown.height()),
                              int(part.width() * shown.width()),
                              int(part.height() * shown.height()))
                            .intersected(QRect(QPoint(0, 0), shown.size()).adjusted(4, 4, -4, -4));
    long long sum = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb a = scaled.pixel(x, y);
            const QRgb b = window.pixel(shown.left() + x, shown.top() + y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
        }
    }
    const long long count = qMax(1, inner.width() * inner.height()) * 3LL;
    return double(sum) / double(count);
}

// A file of the session's files route, as the service serves it.
QByteArray fetch(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    return data;
}

QString described(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestCommentsRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void taskThread();

private:
    QStringList openedLinks() const;

    FakeService m_service;
    TavoProcess m_tavo;
    // The program's helpers first on its PATH: an xdg-open that writes down
    // what it was asked to open.
    QTemporaryDir m_tools;
};

QStringList TestCommentsRoad::openedLinks() const
{
    QFile file(m_tools.filePath(QStringLiteral("opened.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestCommentsRoad::initTestCase()
{
    TAVO_NEED(qEnvironmentVariableIsSet("TAVO_COMMENTSROAD_DISPLAY")
                  && QFile::exists("/usr/bin/xdotool"),
              "an X server of its own (Xvfb) and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, 300));
    // The first project keeps task 9 alone, the one whose thread is seeded
    // with every kind of comment.
    QJsonArray tasks;
    for (const QJsonValue &task : m_service.data().value("tasks").toArray()) {
        const int id = task.toObject().value("id").toInt();
        if (id != 301 && id != 302)
            tasks.append(task);
    }
    QVERIFY(m_service.patchData({{"tasks", tasks}}));

    QVERIFY(m_tools.isValid());
    QFile opener(m_tools.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n")
                     .arg(m_tools.filePath(QStringLiteral("opened.txt")))
                     .toUtf8());
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The program's environment is this one's (see TavoProcess::start).
    qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + qgetenv("PATH"));
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
}

void TestCommentsRoad::cleanupTestCase()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

void TestCommentsRoad::taskThread()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(),
                          m_service.socketUrl(), m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(road.signIn(m_tavo, kTest), qPrintable(road.errorString()));
    const QString window = m_tavo.mainWindow();
    TavoProcess::xdotool({"windowmove", "--sync", window, "0", "0"});
    TavoProcess::xdotool({"windowsize", "--sync", window, "963", QString::number(kWindowHeight)});
    QVERIFY(QTest::qWaitFor(
        [&] { return TavoProcess::geometry(window).height() == kWindowHeight; }, 10000));
    QVERIFY2(road.find(m_tavo, kTest), qPrintable(road.errorString()));

    // Task 9 is the project's one task; a click on its card's upper part
    // opens its comments.
    QVector<QRect> stripes;
    QVERIFY2(road.waitForCards(1, "1-task-list.png", &stripes), qPrintable(road.errorString()));
    QVERIFY(road.click(QPoint(stripes.first().left() + 250, stripes.first().top() + 25)));

    // The thread, once both pictures of the test card are in: the video's
    // thumbnail above, the picture below.
    const QImage picture = QImage::fromData(fetch(m_service.baseUrl() + "/files/picture.png"));
    const QImage thumbnail = QImage::fromData(fetch(m_service.baseUrl() + "/files/clip-thumb.png"));
    QVERIFY(!picture.isNull() && !thumbnail.isNull());
    QImage thread;
    QVector<QRect> cards;
    const QRect area(0, RoadWindow::BarHeight + 10, 963, kWindowHeight - RoadWindow::BarHeight - 20);
    QVERIFY2(road.lookUntil("2-thread.png", [&](const QImage &image) {
        cards = testCards(image, area);
        return cards.size() == 2 && difference(image, cards.at(1), picture) < 12;
    }, &thread), "no picture in the thread: see artefacts/tst_commentsroad/2-thread.png");
    const QRect video = cards.at(0);
    const QRect shown = cards.at(1);
    qInfo().noquote() << "thumbnail" << described(video) << "picture" << described(shown)
                      << "differences" << difference(thread, video, thumbnail, QRectF(0, 0, 1, 0.2))
                      << difference(thread, shown, picture);

    // The picture: centred on its backdrop, which spans the frame, with the
    // caption band below and the frame's border around.
    const int middle = shown.center().y();
    QVERIFY(same(thread.pixel(shown.left() - 1, middle), kBackdrop));
    QVERIFY(same(thread.pixel(shown.right() + 1, middle), kBackdrop));
    int frameLeft = shown.left() - 1;
    while (same(thread.pixel(frameLeft, middle), kBackdrop))
        --frameLeft;
    int frameRight = shown.right() + 1;
    while (same(thread.pixel(frameRight, middle), kBackdrop))
        ++frameRight;
    QVERIFY(same(thread.pixel(frameLeft, middle), kFrame));
    QVERIFY(same(thread.pixel(frameRight, middle), kFrame));
    QCOMPARE(shown.center().x(), (frameLeft + frameRight) / 2);
    QVERIFY(same(thread.pixel(shown.center().x(), shown.bottom() + 3), kCaptionBand));
    QVERIFY(same(thread.pixel(shown.center().x(), shown.top() - 1), kFrame));

    // The video's thumbnail (its play icon in the middle): in a frame as wide
    // as the video, narrower than the picture's.
    QVERIFY2(difference(thread, video, thumbnail, QRectF(0, 0, 1, 0.2)) < 12,
             "the thumbnail does not show the video's picture");
    QVERIFY(same(thread.pixel(video.left() - 1, video.center().y()), kFrame));
    QVERIFY(same(thread.pixel(video.right() + 1, video.center().y()), kFrame));
    QVERIFY(same(thread.pixel(video.center().x(), video.top() - 1), kFrame));
    QVERIFY(video.width() < frameRight - frameLeft - 20);
    QCOMPARE(video.center().x(), shown.center().x());

    // The sheet: the unread comments' column band, the rows around it.
    QVERIFY(same(thread.pixel(frameLeft - 2, middle), kUnreadBand));
    QVERIFY(same(thread.pixel(frameLeft - 2, video.center().y()), kUnreadBand));
    QVERIFY(same(thread.pixel(RoadWindow::BarHeight + 15, middle), kUnreadRow));

    // The links of the text between them: the written one and the address
    // made a link, each opened by the desktop's handler as the reader sees it.
    const QRect text(QPoint(frameLeft, video.bottom() + 3), QPoint(frameRight, shown.top() - 3));
    const QVector<QRect> links = MainRoad::blocksOfColour(thread, kLink, text);
    QCOMPARE(links.size(), 2);
    QVERIFY(road.click(links.at(0).center()));
    QVERIFY(QTest::qWaitFor([&] { return openedLinks().size() == 1; }, 15000));
    QVERIFY(road.click(links.at(1).center()));
    QVERIFY(QTest::qWaitFor([&] { return openedLinks().size() == 2; }, 15000));
    QCOMPARE(openedLinks(), QStringList({"https://docs.example.test/draft?a=1&b=2",
                                         "https://notes.example.test/9"}));
}

// An X server with RECORD and XTEST (the program's input hook and xdotool
// need them), without a window manager, for the whole test program.
int main(int argc, char **argv)
{
    OwnXServer server;
    server.start({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1200x24"),
                  QStringLiteral("+extension"), QStringLiteral("RECORD"),
                  QStringLiteral("+extension"), QStringLiteral("XTEST")},
                 "TAVO_COMMENTSROAD_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestCommentsRoad test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commentsroad.moc"
