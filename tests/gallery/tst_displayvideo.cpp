#include "gallery/displayvideo.h"

#include "gallery/trimslider.h"
#include "gallery/videoplayercontrols.h"
#include "gallery/viewerfiles.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"
#include "platform/widgets/busyspinner.h"
#include "widgets/clickablelabel.h"
#include "widgets/eventfilters.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"
#include "logcapture.h"
#include "mediatools.h"
#include "picturefixture.h"
#include "servicecall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr int Wait = 30000;

bool makeClip(const QString &path, int seconds)
{
    return mediatools::makeClip(
        path, QStringLiteral("color=c=red:s=64x64:r=25:d=%1").arg(seconds),
        {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:v",
         "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-c:a", "aac", "-shortest"});
}

double probedSeconds(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("/usr/bin/ffprobe"),
                  {"-v", "error", "-show_entries", "format=duration", "-of",
                   "default=noprint_wrappers=1:nokey=1", path});
    if (!ffprobe.waitForFinished(20000))
        return -1;
    return ffprobe.readAllStandardOutput().trimmed().toDouble();
}

struct Message
{
    QString title, text;
    // An upload's overlay was on the screen when the message came.
    bool overUpload = false;
};

bool uploadShowing()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<WaitUpload *>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

} // namespace

class TestDisplayVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void barWidthAndPlace_data();
    void barWidthAndPlace();
    void barHidesUnlessTheCursorRestsOnIt();
    void spaceFromStoppedShowsTheSpinner();
    void trimCandidates_data();
    void trimCandidates();
    void trimIntoANewFile();
    void cancelledTrimStopsThePlayer();
    void trimAsksBeforeWritingOver();
    void share_data();
    void share();
    void saveVideo_data();
    void saveVideo();
    void teardownResetsThePlayer();
    void releasedPlayerIsLeftAlone();
    void openFileSwitchesRecording();

private:
    DisplayVideo *open(bool withDownload);

    FakeService m_service;
    QTemporaryDir m_dir;
    QString m_clip;
    QString m_longClip;
    std::unique_ptr<MediaPlayer> m_player;
    QString m_answer;
    QStringList m_dialogs;
    QList<Message> m_messages;
    QStringList m_links;
    // What the viewers of a test ask through.
    ViewerHooks m_hooks;
};

void TestDisplayVideo::initTestCase()
{
    QVERIFY2(servicecall::open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(m_dir.isValid());
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/tavo-font.ttf") >= 0);
    m_clip = m_dir.filePath("rec_7.mp4");
    m_longClip = m_dir.filePath("long.mp4");
    QVERIFY(makeClip(m_clip, 2));
    QVERIFY(makeClip(m_longClip, 4));
    QCursor::setPos(300, 300);
    // The first player of a process loads the media plug-ins: give it time.
    MediaPlayer warm;
    warm.setFile(m_clip);
    QSignalSpy started(&warm, &MediaPlayer::started);
    warm.play();
    QVERIFY(started.count() > 0 || started.wait(120000));
}

void TestDisplayVideo::init()
{
    m_hooks = defaultViewerHooks();
    m_answer.clear();
    m_dialogs.clear();
    m_messages.clear();
    m_links.clear();
    m_hooks.saveFileName
        = [this](QWidget *, const QString &title, const QString &path, const QString &filter) {
              m_dialogs << title << path << filter;
              return m_answer;
          };
    m_hooks.information = [this](QWidget *, const QString &title, const QString &text) {
        m_messages.append({title, text, uploadShowing()});
    };
    m_hooks.warning = m_hooks.information;
    m_hooks.showLink = [this](const QString &link) {
        m_links << link;
    };
    Globals::instance().setLastFolder(QUrl::fromLocalFile(m_dir.path()));
    // The player keeps its own start watch: a start that takes long on a
    // busy machine is not a failure here.
    m_player = std::make_unique<MediaPlayer>();
    m_player->setFile(m_clip);
}

void TestDisplayVideo::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<DisplayVideo *>(widget))
            delete widget;
    }
    m_player.reset();
}

DisplayVideo *TestDisplayVideo::open(bool withDownload)
{
    auto *viewer = new DisplayVideo(m_player.get(), -1, QDateTime(), nullptr, withDownload, true);
    viewer->setHooks(m_hooks);
    viewer->show();
    return QTest::qWaitForWindowExposed(viewer) ? viewer : nullptr;
}

void TestDisplayVideo::barWidthAndPlace_data()
{
    QTest::addColumn<bool>("withDownload");
    QTest::addColumn<int>("width");
    // min(800, 1920 - 130), and the Share button adds 100 in the gallery form.
    QTest::newRow("gallery") << false << scaledPx(800) + scaledPx(100);
    QTest::newRow("attachment") << true << scaledPx(800);
}

void TestDisplayVideo::barWidthAndPlace()
{
    QFETCH(bool, withDownload);
    QFETCH(int, width);
    QPointer<DisplayVideo> viewer = open(withDownload);
    QVERIFY(viewer);
    QCOMPARE(viewer->geometry(), QRect(0, 0, 1920, 1080));
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    QTest::qWait(100);
    QVERIFY(viewer);
    VideoPlayerControls *bar = viewer->controls();
    QCOMPARE(bar->width(), width);
    QCOMPARE(bar->isFull(), !withDownload);
    const QRect place = bar->geometry();
    QCOMPARE(place.left(), (1920 - 1) / 2 - (width - 1) / 2);
    QCOMPARE(place.top() + bar->sizeHint().height(), 1080 - scaledPx(30));
    // The bar hides once the pointer has rested a while, which a busy
    // machine can reach before this line: a move shows it, as for a person.
    QTest::mouseMove(viewer, viewer->rect().center());
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(viewer->titleLabel() != nullptr, !withDownload);
    if (!withDownload) {
        QVERIFY(viewer->titleLabel()->text().contains(QStringLiteral("rec_7")));
        QVERIFY(bar->shareButton()->isVisible());
    }
    QCOMPARE(m_player->notifyInterval(), 100);
    QCOMPARE(m_player->renderer(), viewer->renderer());
    QVERIFY(QTest::qWaitFor([&] { return !viewer->renderer()->frame().isNull(); }, Wait));
    viewer->grab().save(
        artefactPath("tst_displayvideo", QStringLiteral("%1.png").arg(QTest::currentDataTag())));
}

void TestDisplayVideo::barHidesUnlessTheCursorRestsOnIt()
{
    QPointer<DisplayVideo> viewer = open(true);
    QVERIFY(viewer);
    viewer->hideTimer()->setInterval(200);
    VideoPlayerControls *bar = viewer->controls();
    // The cursor resting on the bar keeps it.
    QCursor::setPos(bar->mapToGlobal(bar->rect().center()));
    QVERIFY(QTest::qWaitFor([&] { return !bar->isCursorOutside(); }, 3000));
    viewer->showPlayerControls();
    QTest::qWait(600);
    QVERIFY(bar->isVisible());
    // Resting anywhere else: hidden after the interval.
    QCursor::setPos(300, 300);
    QVERIFY(QTest::qWaitFor([&] { return bar->isCursorOutside(); }, 3000));
    QElapsedTimer clock;
    clock.start();
    viewer->showPlayerControls();
    QVERIFY(QTest::qWaitFor([&] { return !bar->isVisible(); }, 3000));
    QVERIFY(clock.elapsed() >= 150);
    // A move shows it again (the move reaches the window through the X
    // server: wait for it).
    QTest::mouseMove(viewer, QPoint(400, 400));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(viewer->hideTimer()->interval(), 200);
    // The default interval is 3 s.
    DisplayVideo other(m_player.get(), -1, QDateTime(), nullptr, true, true);
    QCOMPARE(other.hideTimer()->interval(), 3000);
}

void TestDisplayVideo::spaceFromStoppedShowsTheSpinner()
{
    QPointer<DisplayVideo> viewer = open(true);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    QVERIFY(!viewer->spinner()->isSpinning());
    m_player->stop();
    QVERIFY(QTest::qWaitFor([&] { return !m_player->isPlaying(); }, Wait));
    QSignalSpy started(m_player.get(), &MediaPlayer::started);
    int spins = 0;
    viewer->spinner()->installEventFilter(new EventFilter(viewer, QEvent::Show, [&spins](QEvent *) {
        ++spins;
        return false;
    }));
    QTest::keyClick(viewer, Qt::Key_Space);
    QCOMPARE(spins, 1);
    QVERIFY(started.count() > 0 || started.wait(Wait));
    QVERIFY(!viewer->spinner()->isSpinning());
    QVERIFY(viewer->isEnabled());
    // Space while playing pauses.
    QTest::keyClick(viewer, Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPaused(); }, Wait));
    QCOMPARE(viewer->controls()->playGlyph(), PlayerControlsBase::PlayGlyph);
}

void TestDisplayVideo::trimCandidates_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("candidate");
    QTest::newRow("rec_7 beside rec_1 to rec_3")
        << "/r/rec_7.mp4" << QStringList {"/r/rec_1.mp4", "/r/rec_2.mp4", "/r/rec_3.mp4"}
        << "/r/rec_4.mp4";
    QTest::newRow("three digits stay") << "/r/rec_123.mp4" << QStringList() << "/r/rec_123_1.mp4";
    QTest::newRow("other extensions do not count")
        << "/r/rec_7.mkv" << QStringList {"/r/rec_1.mp4"} << "/r/rec_1.mkv";
    QTest::newRow("a folder named like the file")
        << "/v/rec_7/rec_7.mp4" << QStringList() << "/v/rec_7/rec_1.mp4";
    QStringList all;
    for (int i = 1; i < 60; ++i)
        all << QStringLiteral("/r/a_%1.mp4").arg(i);
    QTest::newRow("all taken") << "/r/a.mp4" << all << "/r/a_60.mp4";
}

void TestDisplayVideo::trimCandidates()
{
    QFETCH(QString, source);
    QFETCH(QStringList, existing);
    QFETCH(QString, candidate);
    const QSet<QString> taken(existing.begin(), existing.end());
    QCOMPARE(
        DisplayVideo::trimCandidate(source, [&](const QString &p) { return taken.contains(p); }),
        candidate);
}

void TestDisplayVideo::trimIntoANewFile()
{
    m_player->setFile(m_longClip);
    QPointer<DisplayVideo> viewer = open(false);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    VideoPlayerControls *bar = viewer->controls();
    QVERIFY(QTest::qWaitFor([&] { return bar->duration() > 3000; }, Wait));
    // The handles mark about 1 s to 3 s.
    TrimSlider *slider = bar->slider();
    slider->leftHandle()->move(slider->width() / 4, 0);
    slider->rightHandle()->move(slider->width() * 3 / 4, 0);
    const double range = (slider->rightValue() - slider->leftValue()) / 1000.0;
    QVERIFY2(range > 1.5 && range < 2.5, qPrintable(QString::number(range)));
    emit slider->trimmed(true);
    QCOMPARE(m_player->repeat(), -1);
    QVERIFY(bar->isTrimmedState());
    const QString target = m_dir.filePath("cut.mp4");
    m_answer = target;
    QSignalSpy closed(viewer.data(), &DisplayVideo::aboutToClose);
    QTest::mouseClick(bar->shareButton(), Qt::LeftButton);
    QVERIFY(closed.count() == 1 || closed.wait(Wait));
    QCOMPARE(m_dialogs.value(0), QStringLiteral("Save trimmed video"));
    QCOMPARE(m_dialogs.value(1), m_dir.filePath("long_1.mp4"));
    QCOMPARE(m_dialogs.value(2), QStringLiteral("Videos (*.mp4)"));
    QVERIFY(!m_player->isPlaying());
    QCOMPARE(m_player->stopPosition(), MediaPlayer::WholeFile);
    QVERIFY(QTest::qWaitFor([&] { return probedSeconds(target) > 0; }, 60000));
    QTest::qWait(300);
    const double seconds = probedSeconds(target);
    QVERIFY2(qAbs(seconds - range) < 0.3, qPrintable(QString("%1 for %2").arg(seconds).arg(range)));
}

void TestDisplayVideo::cancelledTrimStopsThePlayer()
{
    QPointer<DisplayVideo> viewer = open(false);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    emit viewer->controls()->slider()->trimmed(true);
    emit viewer->controls()->slider()->trimmedRange(200, 900);
    m_answer.clear();
    QTest::mouseClick(viewer->controls()->shareButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, Wait));
    QVERIFY(!m_player->isPlaying());
    QCOMPARE(m_dialogs.size(), 3);
    QVERIFY(!QFile::exists(m_dir.filePath("rec_1.mp4")));
}

// A chosen name without ".mp4" whose ".mp4" file exists: the gallery's
// question comes up after the viewer has gone, and "No" keeps the file.
void TestDisplayVideo::trimAsksBeforeWritingOver()
{
    const QString taken = m_dir.filePath("taken.mp4");
    QFile file(taken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QPointer<DisplayVideo> viewer = open(false);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    emit viewer->controls()->slider()->trimmed(true);
    emit viewer->controls()->slider()->trimmedRange(200, 900);
    m_answer = m_dir.filePath("taken");
    // The question runs its own event loop: the answer comes from a timer
    // that fires inside it, as the user's click would.
    QString title;
    QString text;
    bool viewerGone = false;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QAbstractButton *no = box ? box->button(QMessageBox::No) : nullptr;
        if (!no || !no->isVisible())
            return;
        answer.stop();
        title = box->windowTitle();
        text = box->text();
        viewerGone = viewer.isNull();
        QTest::mouseClick(no, Qt::LeftButton);
    });
    answer.start();
    LogCapture log;
    QTest::mouseClick(viewer->controls()->shareButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return log.contains("Transcoder:: not writing over"); }, Wait));
    QVERIFY(viewerGone);
    QCOMPARE(title, QStringLiteral("Save trimmed video"));
    QVERIFY2(text.startsWith(QDir::toNativeSeparators(taken) + " already exists."),
             qPrintable(text));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestDisplayVideo::share_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("shared") << 0;
    QTest::newRow("server fails") << 500;
}

void TestDisplayVideo::share()
{
    QFETCH(int, status);
    if (status)
        QVERIFY(m_service.script(servicecall::reply("/draw-screens/create", status,
                                                    QJsonObject {{"message", "broken"}})));
    QVERIFY(m_service.clearRequests());
    QPointer<DisplayVideo> viewer = open(false);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    QTest::mouseClick(viewer->controls()->shareButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, Wait));
    // The overlay shows while the upload runs.
    WaitUpload *overlay = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        overlay = overlay ? overlay : qobject_cast<WaitUpload *>(widget);
    QVERIFY(overlay);
    QVERIFY(overlay->spinner()->isSpinning());
    QPointer<WaitUpload> guarded(overlay);
    QVERIFY(QTest::qWaitFor([&] { return guarded.isNull(); }, Wait));
    bool uploaded = false;
    for (const QJsonValue &r : m_service.requests())
        uploaded = uploaded || r.toObject().value("path").toString() == "/draw-screens/create";
    QVERIFY(uploaded);
    if (status == 0) {
        QCOMPARE(m_links.size(), 1);
        QVERIFY(m_links[0].startsWith(QStringLiteral("https://share.tavo.test/")));
        const QJsonArray uploads
            = m_service.data().value("stored").toObject().value("uploads").toArray();
        QVERIFY(!uploads.isEmpty());
    } else {
        // The message waits until the overlay has gone (a busy machine may
        // take both in one turn of the event loop, so the order is checked
        // where the message comes).
        QVERIFY(QTest::qWaitFor([&] { return !m_messages.isEmpty(); }, 3000));
        QVERIFY(!m_messages[0].overUpload);
        QCOMPARE(m_messages[0].title, QStringLiteral("Server error"));
        QCOMPARE(m_messages[0].text, QStringLiteral("Upload failed"));
        QVERIFY(m_links.isEmpty());
    }
}

void TestDisplayVideo::saveVideo_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("local");
    QTest::newRow("from the service") << 200 << false;
    QTest::newRow("not found") << 404 << false;
    QTest::newRow("local file copied") << 200 << true;
}

void TestDisplayVideo::saveVideo()
{
    QFETCH(int, status);
    QFETCH(bool, local);
    QFile clip(m_clip);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    const QString url = picturefixture::serve(
        m_service, QStringLiteral("/video/v%1.mp4").arg(status), bytes, 0, status);
    m_player->setFile(local ? m_clip : url);
    const QString target = m_dir.filePath(QStringLiteral("saved-%1-%2.mp4").arg(status).arg(local));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("earlier video") > 0);
    old.close();
    m_answer = target;
    QPointer<DisplayVideo> viewer = open(true);
    QVERIFY(viewer);
    viewer->setVideoUrl(QStringLiteral("a/b:c?token=xyz"));
    // A remote file the player cannot open still leaves the viewer usable.
    QVERIFY(QTest::qWaitFor([&] { return !viewer->spinner()->isSpinning(); }, Wait));
    QVERIFY(viewer->isEnabled());
    QTest::mouseClick(viewer->downloadButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, Wait));
    QCOMPARE(m_dialogs.value(0), QStringLiteral("Save Video"));
    QCOMPARE(m_dialogs.value(1), m_dir.path() + QStringLiteral("/a_b_c"));
    QCOMPARE(m_dialogs.value(2), QStringLiteral("Video Files (*.mp4 *.avi);;All Files (*)"));
    const QByteArray expected = status == 200 ? bytes : QByteArray("earlier video");
    QVERIFY(QTest::qWaitFor(
        [&] {
            QFile file(target);
            return file.open(QIODevice::ReadOnly) && file.readAll() == expected
                && (status == 200 || !m_messages.isEmpty());
        },
        Wait));
    QCOMPARE(m_messages.size(), status == 200 ? 0 : 1);
    if (status != 200)
        QCOMPARE(m_messages[0].title, QStringLiteral("Unable to open file"));
}

void TestDisplayVideo::teardownResetsThePlayer()
{
    QPointer<DisplayVideo> viewer = open(false);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    m_player->setRepeat(-1);
    m_player->setTimeRange(200, 900);
    QSignalSpy closing(viewer.data(), &DisplayVideo::aboutToClose);
    QTest::keyClick(viewer, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, Wait));
    QCOMPARE(closing.count(), 1);
    QCOMPARE(m_player->repeat(), 0);
    QCOMPARE(m_player->startPosition(), 0);
    QCOMPARE(m_player->stopPosition(), MediaPlayer::WholeFile);
    QVERIFY(QTest::qWaitFor([&] { return !m_player->isPlaying(); }, Wait));
    QCOMPARE(m_player->renderer(), nullptr);
}

void TestDisplayVideo::releasedPlayerIsLeftAlone()
{
    QPointer<DisplayVideo> viewer = open(true);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    // The owner gives the player its own renderer again on aboutToClose.
    MediaRenderer own;
    connect(viewer.data(), &DisplayVideo::aboutToClose, this, [&] { m_player->setRenderer(&own); });
    m_player->setRepeat(-1);
    QSignalSpy closing(viewer.data(), &DisplayVideo::aboutToClose);
    viewer->releasePlayerAndDelete();
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, Wait));
    QCOMPARE(closing.count(), 1);
    QCOMPARE(m_player->repeat(), -1);
    QVERIFY(m_player->isPlaying());
    QCOMPARE(m_player->renderer(), &own);
}

void TestDisplayVideo::openFileSwitchesRecording()
{
    QPointer<DisplayVideo> viewer = open(false);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    viewer->openFile(m_dir.filePath("missing.mp4"));
    QCOMPARE(m_player->file(), m_clip);
    m_player->setRepeat(-1);
    viewer->openFile(m_longClip);
    QCOMPARE(m_player->file(), m_longClip);
    QCOMPARE(m_player->repeat(), 0);
    QVERIFY(viewer->titleLabel()->text().contains(QStringLiteral("long")));
    QVERIFY(QTest::qWaitFor([&] { return m_player->isPlaying(); }, Wait));
    QVERIFY(QTest::qWaitFor([&] { return viewer->controls()->duration() > 3000; }, Wait));
}

int main(int argc, char **argv)
{
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    QApplication app(argc, argv);
    TestDisplayVideo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_displayvideo.moc"
