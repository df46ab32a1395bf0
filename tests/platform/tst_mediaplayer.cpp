#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"

#include "mediatools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int Wait = 30000;

bool isRed(const QColor &c)
{
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}

bool isBlue(const QColor &c)
{
    return c.blue() > 180 && c.red() < 80 && c.green() < 80;
}

QColor centreOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestMediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playsToTheEnd();
    void seekShowsTheSecondHalf();
    void pauseAndResume();
    void timeRangeEndsWithStoppedAt();
    void repeatLoopsTheRange();
    void unplayableFiles_data();
    void unplayableFiles();
    void rendererGoesFirst();
    void switchingWhileLoading();

private:
    bool waitStarted();

    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<MediaPlayer> m_player;
    std::unique_ptr<MediaRenderer> m_renderer;
};

void TestMediaPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath("redblue.mp4");
    // 2 s of 64 x 64 H.264 with AAC sound: red for the first second, blue for
    // the second.
    QVERIFY(mediatools::makeClip(m_clip,
                                 "color=c=red:s=64x64:r=25:d=1[a];color=c=blue:s=64x64:r=25:d=1[b];"
                                 "[a][b]concat=n=2:v=1:a=0",
                                 {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v",
                                  "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-c:a", "aac",
                                  "-shortest"}));
}

void TestMediaPlayer::init()
{
    // The player's own start watch: a good file that starts late on a busy
    // machine still starts.
    m_player = std::make_unique<MediaPlayer>();
    m_renderer = std::make_unique<MediaRenderer>();
    m_renderer->resize(64, 64);
    m_player->setRenderer(m_renderer.get());
    m_player->setNotifyInterval(50);
    m_player->setFile(m_clip);
}

void TestMediaPlayer::cleanup()
{
    m_player.reset();
    m_renderer.reset();
}

bool TestMediaPlayer::waitStarted()
{
    QSignalSpy started(m_player.get(), &MediaPlayer::started);
    m_player->play();
    return started.count() > 0 || started.wait(Wait);
}

void TestMediaPlayer::playsToTheEnd()
{
    QSignalSpy positions(m_player.get(), &MediaPlayer::positionChanged);
    QSignalSpy durations(m_player.get(), &MediaPlayer::durationChanged);
    QSignalSpy states(m_player.get(), &MediaPlayer::stateChanged);
    QSignalSpy stoppedAt(m_player.get(), &MediaPlayer::stoppedAt);
    QSignalSpy stopped(m_player.get(), &MediaPlayer::stopped);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitStarted());
    QVERIFY(m_player->isPlaying());
    QVERIFY(!m_player->isPaused());
    QCOMPARE(m_player->state(), PlayerState::Playing);
    QVERIFY(QTest::qWaitFor([&] { return isRed(centreOf(m_renderer->frame())); }, Wait));
    QVERIFY(stopped.wait(Wait));
    QCOMPARE(stoppedAt.count(), 1);
    // The picture plays in real time, whatever the sound sink does.
    QVERIFY2(clock.elapsed() >= 1800, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(stoppedAt[0][0].toLongLong() > 1500, qPrintable(stoppedAt[0][0].toString()));
    QVERIFY(!m_player->isPlaying());
    QVERIFY(qAbs(m_player->duration() - 2000) < 150);
    QVERIFY(!durations.isEmpty());
    QVERIFY(positions.count() > 5);
    qint64 last = -1, rising = 0;
    for (const auto &p : positions) {
        rising += p[0].toLongLong() >= last ? 1 : 0;
        last = p[0].toLongLong();
    }
    QVERIFY(rising >= positions.count() - 1);
    QCOMPARE(states.first()[0].value<PlayerState>(), PlayerState::Playing);
    QCOMPARE(states.last()[0].value<PlayerState>(), PlayerState::Stopped);
}

void TestMediaPlayer::seekShowsTheSecondHalf()
{
    QVERIFY(waitStarted());
    m_player->pause(true);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPaused(); }, Wait));
    m_player->setPosition(1500);
    QVERIFY(QTest::qWaitFor([&] { return isBlue(centreOf(m_renderer->frame())); }, Wait));
    QVERIFY(qAbs(m_player->position() - 1500) < 100);
    // What the widget paints, not only what it was handed.
    const QImage painted = m_renderer->grab().toImage();
    QVERIFY(isBlue(painted.pixelColor(32, 32)));
}

void TestMediaPlayer::pauseAndResume()
{
    QSignalSpy paused(m_player.get(), &MediaPlayer::paused);
    QVERIFY(waitStarted());
    QTest::qWait(200);
    m_player->togglePause();
    QVERIFY(QTest::qWaitFor([&] { return paused.count() == 1; }, Wait));
    QCOMPARE(paused[0][0].toBool(), true);
    QVERIFY(m_player->isPaused());
    QVERIFY(m_player->isPlaying());
    QTest::qWait(150);
    const qint64 at = m_player->position();
    QTest::qWait(400);
    QVERIFY(qAbs(m_player->position() - at) < 60);
    m_player->pause(false);
    QVERIFY(QTest::qWaitFor([&] { return paused.count() == 2; }, Wait));
    QCOMPARE(paused[1][0].toBool(), false);
    QVERIFY(QTest::qWaitFor([&] { return m_player->position() > at + 150; }, Wait));
    // A stopped player is not started by a toggle.
    m_player->stop();
    QVERIFY(QTest::qWaitFor([&] { return !m_player->isPlaying(); }, Wait));
    QSignalSpy started(m_player.get(), &MediaPlayer::started);
    m_player->togglePause();
    QTest::qWait(300);
    QCOMPARE(started.count(), 0);
}

void TestMediaPlayer::timeRangeEndsWithStoppedAt()
{
    m_player->setTimeRange(300, 900);
    QSignalSpy positions(m_player.get(), &MediaPlayer::positionChanged);
    QSignalSpy stoppedAt(m_player.get(), &MediaPlayer::stoppedAt);
    QVERIFY(waitStarted());
    QVERIFY(stoppedAt.wait(Wait));
    const qint64 end = stoppedAt[0][0].toLongLong();
    QVERIFY2(end >= 900 && end < 1100, qPrintable(QString::number(end)));
    QVERIFY(!m_player->isPlaying());
    qint64 highest = 0;
    for (const auto &p : positions)
        highest = qMax(highest, p[0].toLongLong());
    QVERIFY2(highest < 1100, qPrintable(QString::number(highest)));
    // The range stays for the next play.
    QCOMPARE(m_player->startPosition(), 300);
    QCOMPARE(m_player->stopPosition(), 900);
    m_player->setTimeRange(0, MediaPlayer::WholeFile);
    QCOMPARE(m_player->stopPosition(), MediaPlayer::WholeFile);
}

void TestMediaPlayer::repeatLoopsTheRange()
{
    m_player->setTimeRange(1200, 1600);
    m_player->setRepeat(2);
    QSignalSpy positions(m_player.get(), &MediaPlayer::positionChanged);
    QSignalSpy stoppedAt(m_player.get(), &MediaPlayer::stoppedAt);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitStarted());
    QVERIFY(stoppedAt.wait(Wait));
    // Three passes of the range: two jumps back to its start.
    int jumps = 0;
    qint64 last = 0;
    for (const auto &p : positions) {
        const qint64 now = p[0].toLongLong();
        jumps += now + 200 < last ? 1 : 0;
        last = now;
    }
    QCOMPARE(jumps, 2);
    // Three passes of 400 ms, less what the seeks skip.
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(isBlue(centreOf(m_renderer->frame())));
}

void TestMediaPlayer::unplayableFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("not a video") << "text";
    QTest::newRow("mp4 header, then junk") << "junk";
}

void TestMediaPlayer::unplayableFiles()
{
    QFETCH(QString, kind);
    QString path = m_dir.filePath(kind + ".mp4");
    if (kind != "missing") {
        QFile clip(m_clip);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == "truncated") {
            out.write(clip.read(900));
        } else if (kind == "junk") {
            QByteArray junk(64 * 1024, Qt::Uninitialized);
            for (int i = 0; i < junk.size(); ++i)
                junk[i] = char((i * 7919 + 13) & 0xff);
            junk.replace(0, 12,
                         QByteArray("\0\0\0\x18"
                                    "ftypmp42",
                                    12));
            out.write(junk);
        } else {
            out.write("hello, no video here\n");
        }
    }
    QSignalSpy errors(m_player.get(), &MediaPlayer::error);
    QSignalSpy started(m_player.get(), &MediaPlayer::started);
    // A file that never starts ends in an error when the watch runs out
    // (twice: it is loaded again once) within the wait below.
    m_player->setStartTimeoutMs(6000);
    m_player->setFile(path);
    m_player->play();
    QVERIFY(errors.count() > 0 || errors.wait(Wait));
    QVERIFY(!errors[0][0].toString().isEmpty());
    QTest::qWait(100);
    QVERIFY(!m_player->isPlaying());
    QCOMPARE(started.count(), 0);
    // Playing the same file again (a second click on its button) ends in an
    // error again, not in a wait without end.
    errors.clear();
    m_player->setStartTimeoutMs(2000);
    m_player->play();
    QVERIFY(errors.count() > 0 || errors.wait(Wait));
    QTest::qWait(100);
    QVERIFY(!m_player->isPlaying());
    QCOMPARE(started.count(), 0);
    // The player takes a good file again afterwards (with the start watch
    // of a fresh player: 15 s).
    m_player->setStartTimeoutMs(15000);
    m_player->setFile(m_clip);
    QVERIFY(waitStarted());
}

void TestMediaPlayer::rendererGoesFirst()
{
    QVERIFY(waitStarted());
    QVERIFY(QTest::qWaitFor([&] { return !m_renderer->frame().isNull(); }, Wait));
    m_renderer.reset();
    QCOMPARE(m_player->renderer(), nullptr);
    QTest::qWait(300);
    QVERIFY(m_player->isPlaying());
    auto other = std::make_unique<MediaRenderer>();
    m_player->setRenderer(other.get());
    m_player->setPosition(1500);
    QVERIFY(QTest::qWaitFor([&] { return isBlue(centreOf(other->frame())); }, Wait));
    m_player->setRenderer(nullptr);
    QTest::qWait(200);
    m_player.reset();
}

// Files set and players destroyed while a file still loads, at every moment
// of the load: short files (five pictures, which the decoder holds whole
// until their end, of a screen's size, which its output takes a while to be
// set up for), each switched or dropped a millisecond later than the one
// before, from at once to 50 ms into the load. The player ends on the newest
// file and shows it, and nothing crashes.
void TestMediaPlayer::switchingWhileLoading()
{
    QStringList files;
    for (const QString colour : {"red", "blue"}) {
        files << m_dir.filePath(colour + ".mp4");
        QVERIFY(mediatools::makeClip(files.last(),
                                     QStringLiteral("color=c=%1:s=1280x720:r=5:d=1").arg(colour),
                                     {"-c:v", "libx264", "-pix_fmt", "yuv420p"}));
    }
    // The first load of the process takes longest.
    m_player->setFile(files[0]);
    m_player->play();
    QVERIFY(QTest::qWaitFor([&] { return isRed(centreOf(m_renderer->frame())); }, Wait));
    const int sweepMs = 50;
    for (int i = 0; i < 2 * sweepMs; ++i) {
        const int atMs = i % sweepMs;
        m_player->setFile(files[i % 2]);
        m_player->play();
        QTest::qWait(atMs);
        auto dropped = std::make_unique<MediaPlayer>();
        dropped->setFile(files[i % 2]);
        dropped->play();
        QTest::qWait(atMs);
    }
    m_player->setFile(files[1]);
    m_player->play();
    QCOMPARE(m_player->file(), files[1]);
    QVERIFY(QTest::qWaitFor([&] { return isBlue(centreOf(m_renderer->frame())); }, Wait));
    QTRY_VERIFY_WITH_TIMEOUT(m_player->state() == PlayerState::Playing, Wait);
    m_player.reset();
}

int main(int argc, char **argv)
{
    // No sound device in the tests.
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    QApplication app(argc, argv);
    TestMediaPlayer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mediaplayer.moc"
