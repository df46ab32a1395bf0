// A task's comments in the built tavo against the fake service, driven the
// way a person drives it: xdotool clicks, types and moves the mouse, and
// what to click is found in pictures of the window (kept under
// artefacts/tst_commentsroad/).
//
// The test runs on an X server of its own (started by main() before the
// application, so that the test's own connection and xdotool use it too).
#include "artefacts.h"
#include "comments/commentsview.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "ownxserver.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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
constexpr QRgb kReplyButton = 0xffececec;
constexpr QRgb kSendButton = 0xff386ab3;
constexpr QRgb kEditorIcon = 0xff666576;
constexpr QRgb kInitials = 0xffed874f;
constexpr QRgb kBadge = 0xff969696;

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
    const QImage scaled
        = picture.convertToFormat(QImage::Format_RGB32)
              .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The edges are rounded and blended with the frame.
    const QRect inner
        = QRect(int(part.x() * shown.width()), int(part.y() * shown.height()),
                int(part.width() * shown.width()), int(part.height() * shown.height()))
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
    const QByteArray data
        = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    return data;
}

QString described(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

class TestCommentsRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void threadShowsItsMedia();
    void linksReachTheDesktop();
    void voiceMessageAndVideoPlay();
    void replyWithAFile();

private:
    // A click of the window; one that follows another within the list's
    // double-press time (which selects all the text) waits that time out
    // first, as two separate clicks of a person do.
    bool click(const QPoint &inWindow);
    QStringList openedLinks() const;
    // GET requests of path (below the session) the service recorded.
    int fetchesOf(const QString &path);

    FakeService m_service;
    QString m_socketUrl;
    TavoProcess m_tavo;
    RoadWindow m_road;
    // The program's helpers first on its PATH (an xdg-open that writes down
    // what it was asked to open) and the file a reply attaches.
    QTemporaryDir m_tools;
    QImage m_thumbnail;
    // Where the thread shows the video's thumbnail and the picture, the
    // picture's frame and the links.
    QRect m_video;
    QRect m_picture;
    int m_frameLeft = 0;
    int m_frameRight = 0;
    QVector<QRect> m_links;
    QElapsedTimer m_lastClick;
};

bool TestCommentsRoad::click(const QPoint &inWindow)
{
    constexpr qint64 separateMs = CommentsView::QuickPressMaxMs + 100;
    if (m_lastClick.isValid() && m_lastClick.elapsed() < separateMs)
        QTest::qWait(int(separateMs - m_lastClick.elapsed()));
    const bool done = m_road.click(inWindow);
    m_lastClick.start();
    return done;
}

QStringList TestCommentsRoad::openedLinks() const
{
    QFile file(m_tools.filePath(QStringLiteral("opened.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int TestCommentsRoad::fetchesOf(const QString &path)
{
    int count = 0;
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject request = value.toObject();
        count += request.value("method").toString() == QLatin1String("GET")
            && request.value("path").toString() == path;
    }
    return count;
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
    // The service tells the program of new comments (its own reply among
    // them) through the session's own socket server.
    QVERIFY(m_service.patchData({{"tasks", tasks}, {"announceComments", true}}));
    m_socketUrl = m_service.openSocketServer(25000, 20000);
    QVERIFY(!m_socketUrl.isEmpty());

    QVERIFY(m_tools.isValid());
    QFile opener(m_tools.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n")
                     .arg(m_tools.filePath(QStringLiteral("opened.txt")))
                     .toUtf8());
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile pdf(m_tools.filePath(QStringLiteral("signed-copy.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
              "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
              "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
              "trailer<</Root 1 0 R>>\n%%EOF\n");
    pdf.close();
    // The program's environment is this one's (see TavoProcess::start).
    qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + qgetenv("PATH"));
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
}

void TestCommentsRoad::cleanupTestCase()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

void TestCommentsRoad::threadShowsItsMedia()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_socketUrl,
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    QVERIFY2(m_road.signIn(m_tavo, kTest), qPrintable(m_road.errorString()));
    const QString window = m_tavo.mainWindow();
    TavoProcess::xdotool({"windowmove", "--sync", window, "0", "0"});
    TavoProcess::xdotool({"windowsize", "--sync", window, "963", QString::number(kWindowHeight)});
    QVERIFY(QTest::qWaitFor([&] { return TavoProcess::geometry(window).height() == kWindowHeight; },
                            10000));
    QVERIFY2(m_road.find(m_tavo, kTest), qPrintable(m_road.errorString()));

    // Task 9 is the project's one task; a click on its card's upper part
    // opens its comments.
    QVector<QRect> stripes;
    QVERIFY2(m_road.waitForCards(1, "1-task-list.png", &stripes), qPrintable(m_road.errorString()));
    QVERIFY(click(QPoint(stripes.first().left() + 250, stripes.first().top() + 25)));

    // The thread, once both pictures of the test card are in: the video's
    // thumbnail above, the picture below.
    const QImage picture = QImage::fromData(fetch(m_service.baseUrl() + "/files/picture.png"));
    m_thumbnail = QImage::fromData(fetch(m_service.baseUrl() + "/files/clip-thumb.png"));
    QVERIFY(!picture.isNull() && !m_thumbnail.isNull());
    QImage thread;
    QVector<QRect> cards;
    const QRect area(0, RoadWindow::BarHeight + 10, 963,
                     kWindowHeight - RoadWindow::BarHeight - 20);
    QVERIFY2(m_road.lookUntil(
                 "2-thread.png",
                 [&](const QImage &image) {
                     cards = testCards(image, area);
                     return cards.size() == 2 && difference(image, cards.at(1), picture) < 12
                         && difference(image, cards.at(0), m_thumbnail, QRectF(0, 0, 1, 0.2)) < 12;
                 },
                 &thread),
             "no picture or thumbnail in the thread: see artefacts/tst_commentsroad/2-thread.png");
    m_video = cards.at(0);
    m_picture = cards.at(1);
    qInfo().noquote() << "thumbnail" << described(m_video) << "picture" << described(m_picture);

    // The picture: centred on its backdrop, which spans the frame, with the
    // caption band below and the frame's border around.
    const QRect &shown = m_picture;
    const int middle = shown.center().y();
    QVERIFY(same(thread.pixel(shown.left() - 1, middle), kBackdrop));
    QVERIFY(same(thread.pixel(shown.right() + 1, middle), kBackdrop));
    m_frameLeft = shown.left() - 1;
    while (same(thread.pixel(m_frameLeft, middle), kBackdrop))
        --m_frameLeft;
    m_frameRight = shown.right() + 1;
    while (same(thread.pixel(m_frameRight, middle), kBackdrop))
        ++m_frameRight;
    QVERIFY(same(thread.pixel(m_frameLeft, middle), kFrame));
    QVERIFY(same(thread.pixel(m_frameRight, middle), kFrame));
    QCOMPARE(shown.center().x(), (m_frameLeft + m_frameRight) / 2);
    QVERIFY(same(thread.pixel(shown.center().x(), shown.bottom() + 3), kCaptionBand));
    QVERIFY(same(thread.pixel(shown.center().x(), shown.top() - 1), kFrame));

    // The video's thumbnail (its play icon in the middle, so only its top
    // is compared): in a frame as wide as the video, narrower than the
    // picture's.
    QVERIFY(same(thread.pixel(m_video.left() - 1, m_video.center().y()), kFrame));
    QVERIFY(same(thread.pixel(m_video.right() + 1, m_video.center().y()), kFrame));
    QVERIFY(same(thread.pixel(m_video.center().x(), m_video.top() - 1), kFrame));
    QVERIFY(m_video.width() < m_frameRight - m_frameLeft - 20);
    QCOMPARE(m_video.center().x(), shown.center().x());

    // The sheet: the unread comments' column band, the rows around it.
    QVERIFY(same(thread.pixel(m_frameLeft - 2, middle), kUnreadBand));
    QVERIFY(same(thread.pixel(m_frameLeft - 2, m_video.center().y()), kUnreadBand));
    QVERIFY(same(thread.pixel(RoadWindow::BarHeight + 15, middle), kUnreadRow));

    // The links of the text between the video and the picture.
    const QRect text(QPoint(m_frameLeft, m_video.bottom() + 3),
                     QPoint(m_frameRight, m_picture.top() - 3));
    m_links = MainRoad::blocksOfColour(thread, kLink, text);
    QCOMPARE(m_links.size(), 2);
}

// The written link and the address made a link: each opened by the
// desktop's handler as the reader sees it (entities decoded).
void TestCommentsRoad::linksReachTheDesktop()
{
    QCOMPARE(m_links.size(), 2);
    QVERIFY(click(m_links.at(0).center()));
    QVERIFY(QTest::qWaitFor([&] { return openedLinks().size() == 1; }, 15000));
    QVERIFY(click(m_links.at(1).center()));
    QVERIFY(QTest::qWaitFor([&] { return openedLinks().size() == 2; }, 15000));
    QCOMPARE(
        openedLinks(),
        QStringList({"https://docs.example.test/draft?a=1&b=2", "https://notes.example.test/9"}));
    // Clicking the comment read it: the service was told, and its row lost
    // the unread band once the answer came.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_service.data()
                .value("stored")
                .toObject()
                .value("readComments")
                .toArray()
                .contains(471);
        },
        15000));
    const QPoint band(m_frameLeft - 2, m_links.at(0).center().y());
    QVERIFY2(m_road.lookUntil(
                 "3-link-read.png",
                 [&](const QImage &image) { return same(image.pixel(band), qRgb(255, 255, 255)); }),
             "the comment stays unread: see artefacts/tst_commentsroad/3-link-read.png");
}

void TestCommentsRoad::voiceMessageAndVideoPlay()
{
    QVERIFY(m_video.isValid());
    // The voice message's play button: the black disc above the video.
    const QImage before = m_road.grab();
    QRect button;
    const QRect above(m_frameLeft, RoadWindow::BarHeight + 10, m_frameRight - m_frameLeft,
                      m_video.top() - RoadWindow::BarHeight - 20);
    // (Row by row: the disc is alone on its lines.)
    for (const QRect &block :
         MainRoad::blocksOfColour(before, qRgb(0, 0, 0), above, Qt::Vertical)) {
        if (block.height() >= 25 && block.width() >= 25 && block.width() <= 60)
            button = block;
    }
    QVERIFY2(button.isValid(), "no play button on the voice message");
    // Its wave form right of it: the part played is drawn in black.
    const QRect wave(button.right() + 10, button.top(), 200, button.height());
    const auto played = [&](const QImage &image) {
        return MainRoad::blocksOfColour(image, qRgb(0, 0, 0), wave).size();
    };
    QCOMPARE(played(before), 0);
    QVERIFY(click(button.center()));
    QVERIFY2(m_road.lookUntil("4-voice-playing.png",
                              [&](const QImage &image) { return played(image) > 0; }),
             "the voice message does not play: see artefacts/tst_commentsroad/4-voice-playing.png");
    QVERIFY(fetchesOf("/files/voice.ogg") > 0);

    // The video plays in its row: its frames replace the thumbnail and its
    // play icon.
    const auto playing = [&](const QImage &image) {
        return difference(image, m_video, m_thumbnail, QRectF(0, 0, 1, 0.6)) < 12;
    };
    QVERIFY(!playing(before));
    QVERIFY(click(m_video.center()));
    QVERIFY2(m_road.lookUntil("5-video-playing.png", playing),
             "the video does not play: see artefacts/tst_commentsroad/5-video-playing.png");
    QVERIFY(fetchesOf("/files/clip.mp4") > 0);
    // At its end the thumbnail and the icon come back.
    QVERIFY2(m_road.lookUntil(
                 "6-video-ended.png",
                 [&](const QImage &image) {
                     return !playing(image)
                         && difference(image, m_video, m_thumbnail, QRectF(0, 0, 1, 0.2)) < 12;
                 }),
             "the video does not end: see artefacts/tst_commentsroad/6-video-ended.png");
    // The pointer was on the video when it started, so its duration badge
    // stays: grey, with the duration in white.
    const QImage ended = m_road.grab();
    QRect badge;
    for (const QRect &block : MainRoad::blocksOfColour(
             ended, kBadge, QRect(m_video.topLeft(), QSize(m_video.width() / 2, 60)))) {
        if (block.width() > badge.width())
            badge = block;
    }
    QVERIFY2(badge.width() >= 20,
             "no duration badge: see artefacts/tst_commentsroad/6-video-ended.png");
    int white = 0;
    for (int y = badge.top(); y <= badge.bottom(); ++y) {
        for (int x = badge.left(); x <= badge.right(); ++x)
            white += qMin(qMin(qRed(ended.pixel(x, y)), qGreen(ended.pixel(x, y))),
                          qBlue(ended.pixel(x, y)))
                > 230;
    }
    QVERIFY2(white >= 10,
             "the duration badge shows no text: see artefacts/tst_commentsroad/6-video-ended.png");
}

void TestCommentsRoad::replyWithAFile()
{
    QCOMPARE(m_links.size(), 2);
    // The mouse on the text with the links shows the comment's reply button
    // left of it.
    const QPoint onText(m_frameRight - 60, m_links.at(0).center().y());
    const QRect left(RoadWindow::BarHeight + 40, m_links.at(0).top() - 30,
                     m_frameLeft - RoadWindow::BarHeight - 40, 60);
    QRect reply;
    // The first move over a row only makes it the hovered one.
    for (const int dx : {0, 1}) {
        TavoProcess::xdotool({"mousemove", "--sync",
                              QString::number(m_road.origin().x() + onText.x() + dx),
                              QString::number(m_road.origin().y() + onText.y())});
    }
    QVERIFY2(m_road.lookUntil("7-reply-button.png",
                              [&](const QImage &image) {
                                  // The largest block: the sheet's shadow passes through that grey
                                  // too.
                                  reply = QRect();
                                  for (const QRect &block :
                                       MainRoad::blocksOfColour(image, kReplyButton, left)) {
                                      if (block.width() > reply.width())
                                          reply = block;
                                  }
                                  return reply.width() >= 20 && reply.height() >= 20;
                              }),
             "no reply button: see artefacts/tst_commentsroad/7-reply-button.png");
    QVERIFY(click(reply.center()));

    // The editor opens under the comment answered, with its send button
    // below the links and its attach button left of it (the second of the
    // icons: microphone, attach, separator).
    QRect send;
    QRect attach;
    const QRect below(0, m_links.at(0).bottom() + 10, 963,
                      kWindowHeight - m_links.at(0).bottom() - 10);
    // The send button, and the attach button while the mouse is not on it.
    const auto findControls = [&](const QImage &image) {
        send = QRect();
        attach = QRect();
        for (const QRect &block : MainRoad::blocksOfColour(image, kSendButton, below)) {
            if (block.width() * block.height() > send.width() * send.height())
                send = block;
        }
        if (send.width() < 40 || send.top() > m_picture.bottom())
            return false;
        // A glyph's strokes a few pixels apart are one icon.
        QVector<QRect> icons;
        for (const QRect &block : MainRoad::blocksOfColour(
                 image, kEditorIcon, QRect(0, send.top(), send.left(), send.height()))) {
            if (!icons.isEmpty() && block.left() - icons.last().right() <= 3)
                icons.last() = icons.last().united(block);
            else
                icons.append(block);
        }
        attach = icons.size() == 3 ? icons.at(1) : QRect();
        return attach.isValid();
    };
    QVERIFY2(m_road.lookUntil("8-replying.png", findControls),
             "the editor does not reply inline: see artefacts/tst_commentsroad/8-replying.png");

    const QString window = m_tavo.mainWindow();
    QVERIFY(m_tavo.focus(window));
    const QString text = QStringLiteral("Signed copy attached.");
    bool typed = false;
    TavoProcess::xdotool({"type", "--delay", "20", text}, &typed);
    QVERIFY(typed);

    // The file through the file dialog: its path typed into the name field.
    QVERIFY(click(attach.center()));
    const QString dialog = m_tavo.visibleWindow(QStringLiteral("Select file(s)"));
    QVERIFY2(!dialog.isEmpty(), "no file dialog");
    QVERIFY(m_tavo.focus(dialog));
    const QString pdf = m_tools.filePath(QStringLiteral("signed-copy.pdf"));
    TavoProcess::xdotool({"type", "--delay", "20", pdf}, &typed);
    QVERIFY(typed);
    QGuiApplication::primaryScreen()
        ->grabWindow(dialog.toULongLong())
        .save(artefactPath(kTest, QStringLiteral("9-file-dialog.png")));
    TavoProcess::xdotool({"key", "Return"});
    QVERIFY2(m_tavo.waitForLog("File successfully attached " + QFile::encodeName(pdf).prepend('"')),
             "the file was not uploaded: see artefacts/tst_commentsroad/logs.txt");
    QVERIFY(m_tavo.focus(window));
    // The file's tile above the text: the editor and its controls grew.
    const int sendBefore = send.top();
    QVERIFY2(m_road.lookUntil("10-attached.png",
                              [&](const QImage &image) {
                                  findControls(image);
                                  return send.top() > sendBefore;
                              }),
             "no tile for the file: see artefacts/tst_commentsroad/10-attached.png");

    // The service keeps the upload as it was sent.
    const QJsonArray uploads
        = m_service.data().value("stored").toObject().value("commentUploads").toArray();
    QCOMPARE(uploads.size(), 1);
    QJsonObject part;
    for (const QJsonValue &value : uploads.first().toArray()) {
        if (value.toObject().value("name").toString() == QLatin1String("files[]"))
            part = value.toObject();
    }
    QCOMPARE(part.value("filename").toString(), QStringLiteral("signed-copy.pdf"));
    QFile sent(pdf);
    QVERIFY(sent.open(QIODevice::ReadOnly));
    QCOMPARE(QByteArray::fromBase64(part.value("dataBase64").toString().toLatin1()),
             sent.readAll());
    const int fileId = part.value("fileId").toInt();
    QVERIFY(fileId > 0);

    // Send: the service answers the comment with the text and the file's
    // fragment.
    QVERIFY(click(send.center()));
    QJsonObject answer;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QJsonValue &value : m_service.data().value("comments").toArray()) {
                         if (value.toObject().value("reply_to").toInt() == 471)
                             answer = value.toObject();
                     }
                     return !answer.isEmpty();
                 },
                 30000),
             "no reply reached the service");
    const QString html = answer.value("text").toString();
    QVERIFY2(html.contains(text), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("class=\"bu-file\" data-id=\"%1\"").arg(fileId)),
             qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("/files/u/%1/signed-copy.pdf\"").arg(fileId)),
             qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral(">signed-copy.pdf</a>")), qPrintable(html));
    QCOMPARE(answer.value("id_issue").toInt(), 304);
    QCOMPARE(answer.value("depth").toInt(), 2);

    // The list shows the reply below the picture: its author's header and
    // the file's link.
    QVERIFY2(m_road.lookUntil(
                 "11-reply-shown.png",
                 [&](const QImage &image) {
                     const QVector<QRect> cards
                         = testCards(image,
                                     QRect(0, RoadWindow::BarHeight + 10, 963,
                                           kWindowHeight - RoadWindow::BarHeight - 20));
                     if (cards.isEmpty())
                         return false;
                     const QRect after(m_frameLeft, cards.last().bottom() + 40,
                                       m_frameRight - m_frameLeft,
                                       kWindowHeight - cards.last().bottom() - 50);
                     bool avatar = false;
                     for (const QRect &block :
                          MainRoad::blocksOfColour(image, kInitials, after, Qt::Vertical))
                         avatar = avatar || block.height() >= 20;
                     return avatar && !MainRoad::blocksOfColour(image, kLink, after).isEmpty();
                 }),
             "the reply does not show: see artefacts/tst_commentsroad/11-reply-shown.png");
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
