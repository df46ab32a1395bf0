#include "gallery/audioplayercontrolsadv.h"
#include "gallery/videoplayercontrols.h"

#include "gallery/trimslider.h"
#include "platform/media/mediaplayer.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"
#include "logcapture.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTest>

namespace {

QVector<int> levels(int count)
{
    QVector<int> values;
    for (int i = 0; i < count; ++i)
        values.append(40 + (i * 37) % 88);
    return values;
}

// Renders a bar on a dark or light ground after its style has come.
QImage rendered(QWidget *bar, const QString &name, const QColor &ground)
{
    QWidget frame;
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, ground);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    frame.resize(bar->width() + 20, bar->height() + 20);
    bar->setParent(&frame);
    bar->move(10, 10);
    frame.show();
    QTest::qWait(20);
    const QImage image = frame.grab().toImage();
    image.save(artefactPath("tst_playercontrols", name + ".png"));
    bar->setParent(nullptr);
    return image;
}

} // namespace

class TestPlayerControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timeText_data();
    void timeText();
    void positionAndDuration();
    void glyphsFollowThePlayer();
    void playerWiring();
    void shareAndTrim();
    void compactBar();
    void audioTexts();
    void waveform_data();
    void waveform();
    void clickToSeek();
    void downloadOpensWebAddressesOnly_data();
    void downloadOpensWebAddressesOnly();
    void renderedBars();
};

void TestPlayerControls::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/tavo-font.ttf") >= 0);
}

void TestPlayerControls::timeText_data()
{
    QTest::addColumn<qlonglong>("duration");
    QTest::addColumn<qlonglong>("ms");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::newRow("65 s") << 70000LL << 65000LL << "01:05" << 1;
    QTest::newRow("one hour: 0") << 3600000LL << 0LL << "0:00:00" << 2;
    QTest::newRow("one hour: the duration") << 3600000LL << 3600000LL << "1:00:00" << 2;
    QTest::newRow("3725 s") << 4000000LL << 3725000LL << "1:02:05" << 2;
    QTest::newRow("just under an hour") << 3599999LL << 3599999LL << "59:59" << 1;
    QTest::newRow("past the duration") << 10000LL << 25000LL << "00:10" << 1;
    QTest::newRow("no duration yet") << 0LL << 25000LL << "00:00" << 1;
}

void TestPlayerControls::timeText()
{
    QFETCH(qlonglong, duration);
    QFETCH(qlonglong, ms);
    QFETCH(QString, text);
    QFETCH(int, mode);
    VideoPlayerControls bar(nullptr, true);
    bar.setDuration(duration);
    QCOMPARE(bar.timeMode(), mode);
    QCOMPARE(bar.timeText(ms), text);
}

void TestPlayerControls::positionAndDuration()
{
    VideoPlayerControls bar(nullptr, true);
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("--:--"));
    bar.setDuration(0);
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("--:--"));
    bar.setDuration(90000);
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("01:30"));
    QCOMPARE(bar.slider()->maximum(), 90000);
    bar.setPosition(61000);
    QCOMPARE(bar.positionLabel()->text(), QStringLiteral("01:01"));
    QCOMPARE(bar.slider()->value(), 61000);
    // The row keeps its width while the position grows.
    QCOMPARE(bar.positionLabel()->minimumWidth(),
             QFontMetrics(bar.durationLabel()->font()).horizontalAdvance("01:30") + 2);
    // Above the duration: the duration follows first.
    bar.setPosition(95000);
    QCOMPARE(bar.duration(), 95000);
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("01:35"));
    QCOMPARE(bar.positionLabel()->text(), QStringLiteral("01:35"));
    // The same value changes nothing.
    bar.positionLabel()->setText("unchanged");
    bar.setPosition(95000);
    QCOMPARE(bar.positionLabel()->text(), QStringLiteral("unchanged"));
}

void TestPlayerControls::glyphsFollowThePlayer()
{
    MediaPlayer player;
    VideoPlayerControls bar(nullptr, false);
    bar.setPlayer(&player);
    QCOMPARE(bar.playGlyph(), PlayerControlsBase::PlayGlyph);
    emit player.started();
    QCOMPARE(bar.playGlyph(), PlayerControlsBase::PauseGlyph);
    emit player.paused(true);
    QCOMPARE(bar.playGlyph(), PlayerControlsBase::PlayGlyph);
    emit player.paused(false);
    QCOMPARE(bar.playGlyph(), PlayerControlsBase::PauseGlyph);
    emit player.stoppedAt(1234);
    QCOMPARE(bar.playGlyph(), PlayerControlsBase::PlayGlyph);
    emit player.durationChanged(2000);
    emit player.positionChanged(1500);
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("00:02"));
    QCOMPARE(bar.positionLabel()->text(), QStringLiteral("00:01"));
    QCOMPARE(player.seekType(), MediaPlayer::AccurateSeek);
}

void TestPlayerControls::playerWiring()
{
    MediaPlayer player;
    VideoPlayerControls bar(nullptr, true);
    bar.setPlayer(&player);
    QSignalSpy moved(&bar, &PlayerControlsBase::currentPositionChanged);
    emit bar.slider()->sliderMoved(700);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved[0][0].toLongLong(), 700);
    QCOMPARE(bar.position(), 700);
    // The trim handles' range goes to the player.
    emit bar.slider()->trimmedRange(300, 1700);
    QCOMPARE(player.startPosition(), 300);
    QCOMPARE(player.stopPosition(), 1700);
    // Trimming is forwarded as the bar's own signal.
    QSignalSpy trimmed(&bar, &PlayerControlsBase::trimmed);
    emit bar.slider()->trimmed(true);
    QCOMPARE(trimmed.count(), 1);
    QCOMPARE(trimmed[0][0].toBool(), true);
    // A click asks to play or stop; on a stopped player the toggle starts nothing.
    QSignalSpy requested(&bar, &PlayerControlsBase::playStopRequested);
    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
    QVERIFY(!player.isPlaying());
}

void TestPlayerControls::shareAndTrim()
{
    MediaPlayer player;
    VideoPlayerControls bar(nullptr, true);
    bar.setPlayer(&player);
    bar.resize(400, 40);
    QVERIFY(!bar.shareButton()->isEnabled());
    QVERIFY(bar.shareButton()->isHidden());
    const int before = bar.width();
    bar.enableShare();
    QCOMPARE(bar.width(), before + scaledPx(100));
    QCOMPARE(bar.shareButton()->text(), QString(QChar(0xE84F)) + " Share");
    QCOMPARE(bar.shareButton()->font().family(), QStringLiteral("Fontello"));
    QVERIFY(bar.shareButton()->isEnabled());
    const QSize buttonSize = bar.shareButton()->size();
    bar.enableShare();
    QCOMPARE(bar.width(), before + scaledPx(100));
    QCOMPARE(bar.shareButton()->size(), buttonSize);

    QSignalSpy share(&bar, &VideoPlayerControls::shareVideo);
    QSignalSpy trim(&bar, &VideoPlayerControls::trimVideo);
    QSignalSpy range(bar.slider(), &TrimSlider::trimmedRange);
    QTest::mouseClick(bar.shareButton(), Qt::LeftButton);
    QCOMPARE(share.count(), 1);
    QCOMPARE(trim.count(), 0);

    emit bar.slider()->trimmed(true);
    QCOMPARE(bar.shareButton()->text(), QStringLiteral("Trim"));
    QTest::mouseClick(bar.shareButton(), Qt::LeftButton);
    QCOMPARE(trim.count(), 1);
    QCOMPARE(share.count(), 1);
    // The range went to the player before trimVideo.
    QCOMPARE(range.count(), 1);

    emit bar.slider()->trimmed(false);
    QCOMPARE(bar.shareButton()->text(), QString(QChar(0xE84F)) + " Share");
    QTest::mouseClick(bar.shareButton(), Qt::LeftButton);
    QCOMPARE(share.count(), 2);
    QCOMPARE(trim.count(), 1);

    // The compact bar has no Share button.
    VideoPlayerControls compact(nullptr, false);
    compact.enableShare();
    QVERIFY(!compact.shareButton());
}

void TestPlayerControls::compactBar()
{
    VideoPlayerControls bar(nullptr, false);
    QVERIFY(bar.fullScreenButton());
    QSignalSpy full(&bar, &VideoPlayerControls::fullScreenRequested);
    QTest::mouseClick(bar.fullScreenButton(), Qt::LeftButton);
    QCOMPARE(full.count(), 1);
    QCOMPARE(bar.minimumWidth(), scaledPx(150));
    QTest::qWait(10);
    QCOMPARE(bar.controlsWidget()->objectName(), QStringLiteral("playerControlsWidget"));
    QCOMPARE(bar.height(), bar.sizeHint().height());
    bar.resize(300, bar.height());
    bar.show();
    QCursor::setPos(bar.mapToGlobal(QPoint(150, bar.height() / 2)));
    QCOMPARE(bar.isCursorOutside(),
             QCursor::pos() != bar.mapToGlobal(QPoint(150, bar.height() / 2)));
    QCursor::setPos(bar.mapToGlobal(QPoint(-50, -50)));
    QVERIFY(bar.isCursorOutside());
}

void TestPlayerControls::audioTexts()
{
    MediaPlayer player;
    AudioPlayerControlsAdv bar(Qt::black, QColor(248, 248, 248));
    QVERIFY(bar.actions().contains(bar.downloadAction()));
    QCOMPARE(bar.downloadAction()->text(), QStringLiteral("Download"));
    QVERIFY(bar.slider()->isHidden());
    bar.setData("https://files.example/voice.ogg", 125000, levels(40));
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("02:05"));
    QCOMPARE(bar.duration(), 125000);
    bar.setPlayer(&player);
    QVERIFY(!bar.durationLabel()->isHidden());
    QVERIFY(bar.timeLabel()->isHidden());
    emit player.started();
    QVERIFY(bar.durationLabel()->isHidden());
    QVERIFY(!bar.timeLabel()->isHidden());
    emit player.positionChanged(65000);
    QCOMPARE(bar.timeLabel()->text(), QStringLiteral("01:05/02:05"));
    emit player.stopped();
    QVERIFY(!bar.durationLabel()->isHidden());
    QVERIFY(bar.timeLabel()->isHidden());
}

void TestPlayerControls::waveform_data()
{
    QTest::addColumn<qlonglong>("position");
    QTest::addColumn<int>("played");
    QTest::newRow("start") << 0LL << 0;
    QTest::newRow("half") << 5000LL << 20;
    QTest::newRow("end") << 10000LL << 40;
}

void TestPlayerControls::waveform()
{
    QFETCH(qlonglong, position);
    QFETCH(int, played);
    AudioPlayerControlsAdv bar(Qt::black, QColor(248, 248, 248));
    // Without levels nothing is drawn, and no pixmap appears.
    bar.setData("https://files.example/v.ogg", 10000, {});
    bar.setPosition(1000);
    QVERIFY(bar.waveLabel()->pixmap(Qt::ReturnByValue).isNull());
    bar.setData("https://files.example/v.ogg", 10000, levels(40));
    bar.setPosition(position == 0 ? 1 : 0);
    bar.setPosition(position);
    QCOMPARE(bar.playedBars(), played);
    const QImage wave = bar.waveLabel()->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(wave.width(), scaledPx(3) * 20);
    // Played bars are opaque, the rest drawn at 0.4.
    const int y = wave.height() / 2;
    const int firstAlpha = wave.pixelColor(0, y).alpha();
    QCOMPARE(firstAlpha > 200, played > 0);
    if (played < 40)
        QVERIFY(wave.pixelColor(wave.width() - scaledPx(3) / 2 - 1, y).alpha() < 150
                || wave.pixelColor(wave.width() - 1, y).alpha() < 150);
    QCOMPARE(bar.waveLabel()->width(), wave.width());
}

void TestPlayerControls::clickToSeek()
{
    AudioPlayerControlsAdv bar(Qt::black, QColor(248, 248, 248));
    QSignalSpy seek(&bar, &PlayerControlsBase::currentPositionChanged);
    emit bar.waveLabel()->audioFormClicked(10);
    QCOMPARE(seek.count(), 0);
    bar.setData("https://files.example/v.ogg", 8000, levels(40));
    bar.setPosition(1);
    const int width = bar.waveLabel()->width();
    bar.resize(400, 60);
    bar.show();
    QTest::mouseClick(bar.waveLabel(), Qt::LeftButton, {}, QPoint(width - 1, 5));
    QCOMPARE(seek.count(), 1);
    QVERIFY(qAbs(seek[0][0].toLongLong() - 8000) <= 8000 / width + 1);
    emit bar.waveLabel()->audioFormClicked(width * 3);
    QCOMPARE(seek.last()[0].toLongLong(), 8000);
    emit bar.waveLabel()->audioFormClicked(width / 2);
    QCOMPARE(seek.last()[0].toLongLong(), 4000);
    // Another button does not seek.
    QTest::mouseClick(bar.waveLabel(), Qt::RightButton, {}, QPoint(2, 5));
    QCOMPARE(seek.count(), 3);
}

void TestPlayerControls::downloadOpensWebAddressesOnly_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://files.example/v.ogg" << true;
    QTest::newRow("http") << "http://files.example/v.ogg" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no scheme") << "/home/someone/v.ogg" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void TestPlayerControls::downloadOpensWebAddressesOnly()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    QList<QUrl> asked;
    AudioPlayerControlsAdv bar(Qt::black, Qt::white);
    bar.setUrlOpener([&asked](const QUrl &u) {
        asked.append(u);
        return true;
    });
    bar.setData(url, 1000, levels(4));
    LogCapture log;
    bar.downloadAction()->trigger();
    QCOMPARE(asked.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(asked[0], QUrl(url));
    else
        QVERIFY(log.contains("not opening a voice message address"));
}

void TestPlayerControls::renderedBars()
{
    VideoPlayerControls full(nullptr, true);
    full.setDuration(125000);
    full.setPosition(61000);
    full.resize(600, 10);
    full.enableShare();
    QTest::qWait(10);
    const QImage fullImage = rendered(&full, "full", Qt::white);
    // The panel's background #a0202020 over white.
    const QColor panel = fullImage.pixelColor(10 + scaledPx(12), 10 + full.height() / 2 + 1);
    QVERIFY2(qAbs(panel.red() - 0x6d) <= 6, qPrintable(panel.name()));

    VideoPlayerControls compact(nullptr, false);
    compact.setDuration(5000);
    compact.resize(300, 10);
    QTest::qWait(10);
    rendered(&compact, "compact", QColor(40, 90, 40));

    AudioPlayerControlsAdv audio(Qt::black, QColor(248, 248, 248));
    audio.setData("https://files.example/v.ogg", 10000, levels(60));
    audio.setPosition(4000);
    audio.resize(400, 10);
    QTest::qWait(10);
    const QImage audioImage = rendered(&audio, "audio", Qt::white);
    const QColor ground = audioImage.pixelColor(10 + audio.width() - 5, 10 + audio.height() / 2);
    QCOMPARE(ground, QColor(248, 248, 248));
}

QTEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
