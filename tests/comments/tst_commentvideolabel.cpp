#include "../widgets/widgetfixtures.h"
#include "fakeplayer.h"

#include "comments/commentplayer.h"
#include "comments/commentvideolabel.h"
#include "comments/inlinevideo.h"
#include "comments/roundedmasktable.h"
#include "gallery/displayvideo.h"
#include "gallery/videoplayercontrols.h"
#include "platform/media/mediarenderer.h"
#include "platform/widgets/busyspinner.h"
#include "widgets/uimetrics.h"

#include "fakeservice.h"
#include "logcapture.h"
#include "mediafixtures.h"

#include <QApplication>
#include <QBitmap>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace MediaFixtures;
using namespace WidgetFixtures;

namespace {

constexpr int Wait = 30000;

QPixmap thumbnail(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(0x20, 0x50, 0x90));
    return pixmap;
}

// A label of a video in a shown host, with its thumbnail, at that width.
struct Shown
{
    explicit Shown(int width = 400, const QString &url = QStringLiteral("https://127.0.0.1/v.mp4"))
    {
        host.resize(width + 40, width + 40);
        label = new CommentVideoLabel(url, 102, QDateTime(QDate(2024, 3, 5), QTime(11, 0)), &host);
        label->setImage(thumbnail(QSize(width, width * 3 / 4)));
        label->setDurationText(QStringLiteral("00:02"));
        label->setFileName(QStringLiteral("clip.mp4"));
        label->setPlayIconSize(scaledPx(60));
        label->move(20, 20);
        label->resize(width, width * 3 / 4);
        host.show();
    }
    QWidget host;
    CommentVideoLabel *label;
};

// Fake players for the labels it serves; the players it makes already have
// a local file, so nothing is fetched.
struct FakePlayers
{
    void serve(CommentVideoLabel *label)
    {
        label->setPlayerFactory([this](QObject *parent) {
            last = new FakePlayer(parent, &calls);
            last->setFile(QStringLiteral("/fetched/clip.mp4"));
            calls.clear();
            return last;
        });
    }
    QStringList calls;
    FakePlayer *last = nullptr;
};

} // namespace

class TestCommentVideoLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stateMachine_data();
    void stateMachine();
    void durationBadgeBeforeTheFirstPlay();
    void roundedMask_data();
    void roundedMask();
    void masksFollowSizeAndCorners();
    void barInsets_data();
    void barInsets();
    void barTimerRunsOnlyWhileTheBarShows();
    void fullScreenSharesThePlayer();
    void labelGoneWhileFullScreen_data();
    void labelGoneWhileFullScreen();
    void playsFromTheService();
    void corruptVideoReturnsToTheThumbnail();

private:
    FakeService m_service;
};

void TestCommentVideoLabel::initTestCase()
{
    setUpInterface(15);
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/tavo-font.ttf") >= 0);
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

// A script of clicks, bar presses and player reports, and what the player
// was asked to do and what shows afterwards.
void TestCommentVideoLabel::stateMachine_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shows"); // busy, video or thumbnail
    const int stopped = int(PlayerState::Stopped), playing = int(PlayerState::Playing),
              paused = int(PlayerState::Paused);
    QTest::newRow("click loads under the busy overlay")
        << QStringList {"click"} << QStringList {"play"} << stopped << "busy";
    QTest::newRow("started shows the video and the bar")
        << QStringList {"click", "begin"} << QStringList {"play"} << playing << "video";
    QTest::newRow("click pauses a playing video")
        << QStringList {"click", "begin", "clear", "click"} << QStringList {"pause"} << paused
        << "video";
    QTest::newRow("next click resumes") << QStringList {"click", "begin", "click", "clear", "click"}
                                        << QStringList {"resume"} << playing << "video";
    QTest::newRow("bar button pauses") << QStringList {"click", "begin", "clear", "bar"}
                                       << QStringList {"togglePause"} << paused << "video";
    QTest::newRow("end brings the thumbnail back")
        << QStringList {"click", "begin", "end"} << QStringList {"play"} << stopped << "thumbnail";
    QTest::newRow("bar button restarts a stopped video")
        << QStringList {"click", "begin", "end", "clear", "bar"}
        << QStringList {"togglePause", "play"} << stopped << "busy";
    QTest::newRow("an error goes back to the thumbnail")
        << QStringList {"click", "clear", "fail"} << QStringList {"stop"} << stopped << "thumbnail";
    QTest::newRow("a click after an error loads again")
        << QStringList {"click", "fail", "clear", "click"} << QStringList {"play"} << stopped
        << "busy";
}

void TestCommentVideoLabel::stateMachine()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, log);
    QFETCH(int, state);
    QFETCH(QString, shows);
    FakePlayers players;
    Shown shown;
    CommentVideoLabel *label = shown.label;
    players.serve(label);
    InlineVideo *video = label->video();
    QVERIFY(!video->player());
    LogCapture capture;
    for (const QString &step : qAsConst(script)) {
        if (step == "click")
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
        else if (step == "bar")
            emit video->controls()->playStopRequested();
        else if (step == "begin")
            players.last->begin();
        else if (step == "end")
            players.last->end();
        else if (step == "fail")
            players.last->fail();
        else if (step == "clear")
            players.calls.clear();
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(players.calls, log);
    QCOMPARE(int(players.last->state()), state);
    QCOMPARE(video->player(), players.last);
    const bool busy = shows == "busy", playingView = shows == "video";
    QCOMPARE(!video->busyOverlay()->isHidden(), busy);
    QCOMPARE(video->spinner()->isSpinning(), busy);
    QCOMPARE(!video->playIcon()->isHidden(), shows == "thumbnail");
    QCOMPARE(!video->renderer()->isHidden(), playingView);
    QCOMPARE(!video->controls()->isHidden(), playingView);
    QCOMPARE(video->hideTimer()->isActive(), playingView);
    if (script.contains("fail"))
        QVERIFY(capture.contains("CommentVideoLabel QtAV error cannot decode"));
    QString name = QStringLiteral("state-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    keepArtefact(shown.host, name);
}

void TestCommentVideoLabel::durationBadgeBeforeTheFirstPlay()
{
    FakePlayers players;
    Shown shown;
    CommentVideoLabel *label = shown.label;
    players.serve(label);
    const QRect badge = label->badgeRect(label->rect());
    const QSize size = label->durationLabel()->sizeHint();
    QCOMPARE(badge.topLeft(), QPoint(8, int(size.height() * 0.5)));
    QCOMPARE(badge.size(), size);
    // The badge's grey left of its text, just inside its rounded edge.
    const QPoint probe(badge.left() + 2, badge.center().y());
    const QColor grey(150, 150, 150);
    QVERIFY(!near(render(label).pixelColor(probe), grey, 8));
    enter(label);
    QVERIFY(label->isHovered());
    const QImage hovered = render(label);
    keepArtefact(hovered, QStringLiteral("badge-hovered"));
    QVERIFY2(near(hovered.pixelColor(probe), grey, 8),
             qPrintable(hovered.pixelColor(probe).name()));
    // White text inside it.
    bool white = false;
    for (int x = badge.left(); x <= badge.right() && !white; ++x)
        white = near(hovered.pixelColor(x, badge.center().y()), Qt::white, 60);
    QVERIFY(white);
    leave(label);
    QVERIFY(!near(render(label).pixelColor(probe), grey, 8));
    // Once the bar exists the pointer no longer moves the badge.
    enter(label);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    players.last->begin();
    leave(label);
    QVERIFY(label->isHovered());
    players.last->end();
    QVERIFY(near(render(label).pixelColor(probe), grey, 8));
}

void TestCommentVideoLabel::roundedMask_data()
{
    QTest::addColumn<int>("corners");
    QTest::addColumn<bool>("topLeft");
    QTest::addColumn<bool>("bottomLeft");
    QTest::newRow("none: no mask") << 0 << true << true;
    QTest::newRow("top corners") << 3 << false << true;
    QTest::newRow("all corners") << 15 << false << false;
}

// The mask is built at the next paint after setRoundedCorners(), also
// when the size stays; without corners there is none.
void TestCommentVideoLabel::roundedMask()
{
    QFETCH(int, corners);
    QFETCH(bool, topLeft);
    QFETCH(bool, bottomLeft);
    Shown shown;
    CommentVideoLabel *label = shown.label;
    const QRect r = label->rect();
    // A grab paints the label.
    label->setRoundedCorners(corners == 15 ? 3 : 15); // an earlier mask of the other kind
    label->grab();
    label->setRoundedCorners(corners);
    label->grab();
    if (corners == 0) {
        // A label that never had corners keeps no mask.
        Shown plain;
        plain.label->grab();
        QVERIFY(plain.label->mask().isEmpty());
        return;
    }
    const QRegion mask = label->mask();
    QVERIFY(!mask.isEmpty());
    QVERIFY(mask.contains(r.center()));
    // A square corner holds its pixel two in; a rounded one leaves out the
    // pixel one in, which the curve passes inside of.
    const auto corner = [&mask](int x, int y, int dx, int dy, bool square) {
        return square ? mask.contains(QPoint(x + 2 * dx, y + 2 * dy))
                      : !mask.contains(QPoint(x + dx, y + dy));
    };
    QVERIFY(corner(0, 0, 1, 1, topLeft));
    QVERIFY(corner(r.right(), 0, -1, 1, topLeft));
    QVERIFY(corner(0, r.bottom(), 1, -1, bottomLeft));
    QVERIFY(corner(r.right(), r.bottom(), -1, -1, bottomLeft));
    QVERIFY(mask.contains(QPoint(2, r.center().y())));
    // The edge lies 1.5 pixels in; along the middle of the sides it is in.
    QVERIFY(mask.contains(QPoint(r.center().x(), 3)));
    QVERIFY(!mask.contains(QPoint(r.center().x(), 0)));
    keepArtefact(shown.host, QStringLiteral("mask-%1").arg(corners));
}

// Each label's mask has its own size and corners, whatever labels came
// before it; a shown label has it from its resize on, before it paints.
void TestCommentVideoLabel::masksFollowSizeAndCorners()
{
    struct Case
    {
        int width;
        int corners;
        int resizedTo; // 0: stays at its width
    };
    const Case cases[] = {{400, 15, 0},   {300, 15, 0}, {400, 3, 300}, {300, 3, 0},
                          {400, 15, 320}, {400, 15, 0}, {240, 3, 0}};
    // The labels share their masks, as the rows of one list do.
    const auto masks = std::make_shared<RoundedMaskTable>();
    for (const Case &c : cases) {
        const QString which = QStringLiteral("%1 px, corners %2, resized to %3")
                                  .arg(c.width)
                                  .arg(c.corners)
                                  .arg(c.resizedTo);
        Shown shown(c.width);
        CommentVideoLabel *label = shown.label;
        label->setMaskTable(masks);
        label->setRoundedCorners(c.corners);
        if (c.resizedTo)
            label->resize(c.resizedTo, c.resizedTo * 3 / 4);
        else
            label->grab();
        const QRect r = label->rect();
        QCOMPARE(r.width(), c.resizedTo ? c.resizedTo : c.width);
        const QRegion mask = label->mask();
        const QRect box = mask.boundingRect();
        QVERIFY2(r.contains(box) && box.left() <= 2 && box.top() <= 2
                     && box.right() >= r.right() - 2 && box.bottom() >= r.bottom() - 2,
                 qPrintable(which));
        QVERIFY2(!mask.contains(QPoint(1, 1)) && !mask.contains(QPoint(r.right() - 1, 1)),
                 qPrintable(which));
        // A rounded corner leaves out the pixel one in, a square one holds
        // the pixel two in.
        const bool bottomRounded = c.corners & 4;
        QVERIFY2(bottomRounded ? !mask.contains(QPoint(1, r.bottom() - 1))
                               : mask.contains(QPoint(2, r.bottom() - 2)),
                 qPrintable(which));
    }
}

void TestCommentVideoLabel::barInsets_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("barWidth");
    QTest::newRow("300 wide, bar 280: a tenth would be too narrow") << 300 << 280 << 10 << 280;
    QTest::newRow("1000 wide, bar 280: a tenth") << 1000 << 280 << 100 << 800;
    QTest::newRow("bar wider than the label") << 250 << 280 << -15 << 280;
}

// Placed by the label when it plays, then checked in an offscreen grab.
void TestCommentVideoLabel::barInsets()
{
    QFETCH(int, width);
    QFETCH(int, minimum);
    QFETCH(int, x);
    QFETCH(int, barWidth);
    FakePlayers players;
    Shown shown(width);
    CommentVideoLabel *label = shown.label;
    players.serve(label);
    label->resize(width, 300);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    VideoPlayerControls *bar = label->video()->controls();
    bar->setMinimumWidth(minimum);
    players.last->begin();
    const int height = bar->height();
    QCOMPARE(bar->geometry(), QRect(x, label->height() - scaledPx(5) - height, barWidth, height));
    QCOMPARE(InlineVideo::controlsGeometry(label->size(), height, minimum), bar->geometry());
    // A resize places it again.
    label->resize(width - 20, label->height());
    QCOMPARE(bar->geometry(), InlineVideo::controlsGeometry(label->size(), height, minimum));
    if (width <= 1000)
        keepArtefact(shown.host, QStringLiteral("bar-%1").arg(width));
}

// The bar hides at a tick when the pointer is outside it, and its timer
// then stops: a label that is not played wakes nothing.
void TestCommentVideoLabel::barTimerRunsOnlyWhileTheBarShows()
{
    FakePlayers players;
    Shown shown;
    CommentVideoLabel *label = shown.label;
    players.serve(label);
    InlineVideo *video = label->video();
    QCOMPARE(video->hideTimer()->interval(), 3000);
    QVERIFY(!video->hideTimer()->isActive());
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    players.last->begin();
    VideoPlayerControls *bar = video->controls();
    QVERIFY(!bar->isHidden());
    QVERIFY(video->hideTimer()->isActive());
    QCursor::setPos(bar->controlsWidget()->mapToGlobal(bar->controlsWidget()->rect().center()));
    QVERIFY(!bar->isCursorOutside());
    label->hidePlayerControls();
    QVERIFY(!bar->isHidden());
    QVERIFY(video->hideTimer()->isActive());
    QCursor::setPos(shown.host.mapToGlobal(QPoint(1, 1)));
    label->hidePlayerControls();
    QVERIFY(bar->isHidden());
    QVERIFY(!video->hideTimer()->isActive());
    // Movement over the label brings it back with its timer.
    QMouseEvent move(QEvent::MouseMove, QPointF(label->rect().center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QVERIFY(!bar->isHidden());
    QVERIFY(video->hideTimer()->isActive());
    players.last->end();
    QVERIFY(!video->hideTimer()->isActive());
}

// The viewer plays the label's own player and hands the picture back when
// it closes; resetOnUpdate releases it.
void TestCommentVideoLabel::fullScreenSharesThePlayer()
{
    FakePlayers players;
    Shown shown;
    CommentVideoLabel *label = shown.label;
    players.serve(label);
    label->displayFullScreen(); // before any play: nothing to show
    QVERIFY(!label->findChild<DisplayVideo *>());
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    players.last->begin();
    MediaPlayer *player = players.last;
    QCOMPARE(player->renderer(), label->video()->renderer());
    emit label->video()->controls()->fullScreenRequested();
    const auto viewers = [] {
        QList<DisplayVideo *> found;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *viewer = qobject_cast<DisplayVideo *>(widget))
                found.append(viewer);
        }
        return found;
    };
    QCOMPARE(viewers().size(), 1);
    QPointer<DisplayVideo> viewer = viewers().first();
    QCOMPARE(viewer->player(), player);
    QCOMPARE(player->renderer(), viewer->renderer());
    viewer->close();
    QTRY_VERIFY(!viewer);
    QCOMPARE(player->renderer(), label->video()->renderer());

    // Before the players are reset, an open viewer lets go of the player.
    emit label->video()->controls()->fullScreenRequested();
    viewer = viewers().first();
    players.last->begin();
    players.calls.clear();
    LogCapture log;
    emit label->resetOnUpdate();
    QVERIFY(players.calls.contains("stop"));
    QVERIFY(log.contains("CommentVideoLabel::resetOnUpdate"));
    QCOMPARE(player->renderer(), label->video()->renderer());
    QVERIFY(!viewer->player());
    QTRY_VERIFY(!viewer);
}

void TestCommentVideoLabel::labelGoneWhileFullScreen_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("playing") << false;
    QTest::newRow("paused") << true;
}

// The label and its player go while the viewer shows them: the viewer lets
// go of the player first and goes too (run under the address sanitizer).
void TestCommentVideoLabel::labelGoneWhileFullScreen()
{
    QFETCH(bool, paused);
    FakePlayers players;
    auto shown = std::make_unique<Shown>();
    players.serve(shown->label);
    QTest::mouseClick(shown->label, Qt::LeftButton, Qt::NoModifier, shown->label->rect().center());
    players.last->begin();
    if (paused)
        players.last->pause(true);
    shown->label->displayFullScreen();
    QPointer<DisplayVideo> viewer;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<DisplayVideo *>(widget))
            viewer = found;
    }
    QVERIFY(viewer);
    shown.reset();
    QVERIFY(!viewer || !viewer->player());
    QTRY_VERIFY(!viewer);
}

// The real player on the seeded video: fetched once, started with a picture
// and the bar, advancing, seeking back, stopped at the end with the
// thumbnail again, and played a second time from the local copy.
void TestCommentVideoLabel::playsFromTheService()
{
    const QJsonObject json = seededFile(m_service, 906);
    const QString url
        = json.value("info").toObject().value("file").toObject().value("url").toString();
    QVERIFY(url.endsWith("/files/clip.mp4"));
    QVERIFY(m_service.clearRequests());
    Shown shown(320, url);
    CommentVideoLabel *label = shown.label;
    label->setRoundedCorners(15);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    InlineVideo *video = label->video();
    MediaPlayer *player = video->player();
    QVERIFY(player);
    QVERIFY(video->spinner()->isSpinning());
    QSignalSpy started(player, &MediaPlayer::started);
    QSignalSpy stopped(player, &MediaPlayer::stopped);
    QVERIFY(started.count() > 0 || started.wait(Wait));
    QVERIFY(QFileInfo(player->file()).isFile());
    QCOMPARE(fetchesOf(m_service, "/files/clip.mp4"), 1);
    QVERIFY(!video->spinner()->isSpinning());
    QTRY_VERIFY_WITH_TIMEOUT(!video->renderer()->frame().isNull(), Wait);
    QVERIFY(!video->controls()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 1000, Wait);
    keepArtefact(shown.host, QStringLiteral("playing"));
    // Back to 200 ms: playback alone never goes backwards.
    emit video->controls()->currentPositionChanged(200);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->position() - 200) <= 200, 5000);
    QVERIFY(stopped.count() > 0 || stopped.wait(Wait));
    QVERIFY(!video->playIcon()->isHidden());
    QVERIFY(video->renderer()->isHidden());

    QVERIFY(m_service.clearRequests());
    started.clear();
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    QVERIFY(started.count() > 0 || started.wait(Wait));
    QVERIFY(player->isPlaying());
    QTest::qWait(100);
    QCOMPARE(fetchesOf(m_service, "/files/clip.mp4"), 0);
    player->stop();
}

void TestCommentVideoLabel::corruptVideoReturnsToTheThumbnail()
{
    const QJsonObject json = seededFile(m_service, 907);
    const QString url
        = json.value("info").toObject().value("file").toObject().value("url").toString();
    QVERIFY(url.endsWith("/files/corrupt.mp4"));
    Shown shown(320, url);
    CommentVideoLabel *label = shown.label;
    LogCapture log;
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    InlineVideo *video = label->video();
    QVERIFY(video->spinner()->isSpinning());
    QTRY_VERIFY_WITH_TIMEOUT(!video->spinner()->isSpinning(), Wait);
    QVERIFY(!video->playIcon()->isHidden());
    QVERIFY(video->busyOverlay()->isHidden());
    QVERIFY(!video->player()->isPlaying());
    QVERIFY2(log.contains("CommentVideoLabel QtAV error"), qPrintable(log.lines().join('\n')));
    keepArtefact(shown.host, QStringLiteral("corrupt"));
}

int main(int argc, char **argv)
{
    // No sound device in the tests.
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    QApplication app(argc, argv);
    TestCommentVideoLabel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commentvideolabel.moc"
