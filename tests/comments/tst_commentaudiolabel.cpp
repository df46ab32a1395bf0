#include "../widgets/widgetfixtures.h"
#include "fakeplayer.h"

#include "comments/commentaudiolabel.h"
#include "comments/commentplayer.h"
#include "entities/commentfile.h"
#include "gallery/audioplayercontrolsadv.h"
#include "platform/widgets/busyspinner.h"
#include "widgets/uimetrics.h"

#include "fakeservice.h"
#include "logcapture.h"
#include "mediafixtures.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace MediaFixtures;
using namespace WidgetFixtures;

namespace {

constexpr int Wait = 30000;

std::unique_ptr<CommentFile> attachment(const QJsonObject &json)
{
    auto file = std::make_unique<CommentFile>();
    file->fromJson(json);
    return file;
}

QJsonObject voiceJson(int id, const QString &url)
{
    return QJsonObject {
        {"id", id},
        {"file_name", "voice_message.ogg"},
        {"is_audio", true},
        {"duration", 2000},
        {"audio_wave_form", QJsonArray {40, 77, 114, 63, 100, 49, 86, 123, 72, 109}},
        {"info", QJsonObject {{"file", QJsonObject {{"url", url}}}}}};
}

} // namespace

class TestCommentAudioLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frame();
    void stateMachine_data();
    void stateMachine();
    void playerKeepsItsAddress();
    void playsFromTheService();
    void unplayableFileReturnsToIdle_data();
    void unplayableFileReturnsToIdle();

private:
    FakeService m_service;
};

void TestCommentAudioLabel::initTestCase()
{
    setUpInterface(15);
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestCommentAudioLabel::frame()
{
    QWidget host;
    host.resize(scaledPx(400), scaledPx(80));
    auto *label = new CommentAudioLabel(&host);
    const auto file = attachment(voiceJson(905, "https://127.0.0.1/v.ogg"));
    label->setAttachment(file.get());
    QCOMPARE(label->dataId(), qint64(905));
    QCOMPARE(label->fileUrl(), QStringLiteral("https://127.0.0.1/v.ogg"));
    QCOMPARE(label->controls()->audioDuration(), qint64(2000));
    QCOMPARE(label->maximumWidth(), scaledPx(330));
    QCOMPARE(label->minimumWidth(), scaledPx(290));
    QCOMPARE(label->height(), label->controls()->sizeHint().height() + scaledPx(2));
    QCOMPARE(label->minimumHeight(), label->maximumHeight());
    QVERIFY(!label->player()); // made on the first play
    label->move(10, 10);
    label->resize(label->maximumWidth(), label->height());
    host.show();
    keepArtefact(host, QStringLiteral("voice-idle"));
}

// A script of actions on a label over a fake player (button, seek:MS,
// other:ID, begin, end, fail, clear) and what the player and the label did:
// the player's calls with "emit" where startedPlaying() went out.
void TestCommentAudioLabel::stateMachine_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("spinning");
    QTest::addColumn<qint64>("requested");
    const int stopped = int(PlayerState::Stopped), playing = int(PlayerState::Playing),
              paused = int(PlayerState::Paused);
    QTest::newRow("first seek jumps there once started")
        << QStringList {"seek:1500"} << QStringList {"play", "emit"} << stopped << true << 1500LL;
    QTest::newRow("... and started")
        << QStringList {"seek:1500", "begin"} << QStringList {"play", "emit", "seek 1500"}
        << playing << false << 1500LL;
    QTest::newRow("button plays from the start")
        << QStringList {"button", "begin"} << QStringList {"play", "emit", "seek 0"} << playing
        << false << 0LL;
    QTest::newRow("seek while playing: the bar moves the player, nothing emitted")
        << QStringList {"button", "begin", "clear", "seek:800"} << QStringList {"seek 800"}
        << playing << false << 800LL;
    QTest::newRow("button pauses, nothing emitted")
        << QStringList {"button", "begin", "clear", "button"} << QStringList {"togglePause"}
        << paused << false << 0LL;
    QTest::newRow("button resumes, emitting first")
        << QStringList {"button", "begin", "button", "clear", "button"}
        << QStringList {"emit", "togglePause"} << playing << false << 0LL;
    QTest::newRow("seek while paused resumes there")
        << QStringList {"button", "begin", "button", "clear", "seek:400"}
        << QStringList {"resume", "emit", "seek 400"} << playing << false << 400LL;
    QTest::newRow("another id pauses") << QStringList {"button", "begin", "clear", "other:7"}
                                       << QStringList {"pause"} << paused << false << 0LL;
    QTest::newRow("own id does nothing") << QStringList {"button", "begin", "clear", "other:905"}
                                         << QStringList {} << playing << false << 0LL;
    QTest::newRow("another id leaves a paused one paused")
        << QStringList {"button", "begin", "button", "other:7", "clear", "other:8"}
        << QStringList {"pause"} << paused << false << 0LL;
    QTest::newRow("another id leaves a stopped one")
        << QStringList {"button", "begin", "end", "clear", "other:7"} << QStringList {} << stopped
        << false << 0LL;
    QTest::newRow("play after the end starts at the last pick")
        << QStringList {"seek:1500", "begin", "end", "clear", "button", "begin"}
        << QStringList {"play", "emit", "seek 1500"} << playing << false << 1500LL;
    QTest::newRow("a player error ends the spinner")
        << QStringList {"button", "clear", "fail"} << QStringList {"stop"} << stopped << false
        << 0LL;
}

void TestCommentAudioLabel::stateMachine()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, log);
    QFETCH(int, state);
    QFETCH(bool, spinning);
    QFETCH(qint64, requested);
    QStringList calls;
    FakePlayer *fake = nullptr;
    QWidget host;
    auto *label = new CommentAudioLabel(&host);
    label->setPlayerFactory([&](QObject *parent) {
        fake = new FakePlayer(parent, &calls);
        fake->setFile(QStringLiteral("/fetched/voice.ogg")); // no fetch here
        calls.clear();
        return fake;
    });
    const auto file = attachment(voiceJson(905, "https://127.0.0.1/v.ogg"));
    label->setAttachment(file.get());
    host.show();
    QList<qlonglong> emitted;
    connect(label, &CommentAudioLabel::startedPlaying, this, [&](qlonglong id) {
        calls.append(QStringLiteral("emit"));
        emitted.append(id);
    });
    LogCapture capture;
    for (const QString &step : qAsConst(script)) {
        const QString verb = step.section(':', 0, 0);
        const qlonglong value = step.section(':', 1).toLongLong();
        if (verb == "button")
            emit label->controls()->playStopRequested();
        else if (verb == "seek")
            emit label->controls()->currentPositionChanged(value);
        else if (verb == "other")
            label->onOtherStartedPlaying(value);
        else if (verb == "begin")
            fake->begin();
        else if (verb == "end")
            fake->end();
        else if (verb == "fail")
            fake->fail();
        else if (verb == "clear")
            calls.clear();
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(calls, log);
    QVERIFY(fake);
    QCOMPARE(int(fake->state()), state);
    QCOMPARE(label->spinner() && label->spinner()->isSpinning(), spinning);
    QCOMPARE(label->isEnabled(), !spinning);
    QCOMPARE(label->requestedPosition(), requested);
    for (qlonglong id : qAsConst(emitted))
        QCOMPARE(id, 905LL);
    if (script.contains("fail"))
        QVERIFY(capture.contains("CommentAudioLabel: the voice message 905 cannot be played"));
}

// The player fetches the address it was made for: a second attachment
// before the first play counts, one after it does not. (Addresses of another
// scheme are refused by name in the log, so no network is needed.)
void TestCommentAudioLabel::playerKeepsItsAddress()
{
    QStringList calls;
    CommentAudioLabel label;
    label.setPlayerFactory([&](QObject *parent) { return new FakePlayer(parent, &calls); });
    const auto first = attachment(voiceJson(1, "ftp://first.test/a.ogg"));
    const auto second = attachment(voiceJson(2, "ftp://second.test/b.ogg"));
    const auto third = attachment(voiceJson(3, "ftp://third.test/c.ogg"));
    label.setAttachment(first.get());
    label.setAttachment(second.get());
    LogCapture log;
    emit label.controls()->playStopRequested();
    QVERIFY(log.contains("MediaFetch: not playing ftp://second.test/b.ogg"));
    QVERIFY(!log.contains("first.test"));
    // The refusal ends the spinner like any failure.
    QTRY_VERIFY(!label.spinner()->isSpinning());
    label.setAttachment(third.get());
    log.clear();
    emit label.controls()->playStopRequested();
    QTRY_VERIFY(log.contains("MediaFetch: not playing ftp://second.test/b.ogg"));
    QVERIFY(!log.contains("third.test"));
    QVERIFY(!calls.contains("play"));
}

// The real player on a voice message of the fake service: fetched once,
// started, advancing to the end and stopped there; a pick on the wave form
// then plays again from the local copy, from the picked point. (The test
// sink does not keep time, so the message runs through at once.)
void TestCommentAudioLabel::playsFromTheService()
{
    const QJsonObject json = seededFile(m_service, 905);
    QVERIFY(!json.isEmpty());
    const auto file = attachment(json);
    const QString path = QUrl(file->fileUrl()).path().remove(QUrl(m_service.baseUrl()).path());
    QCOMPARE(path, QStringLiteral("/files/voice.ogg"));
    QVERIFY(m_service.clearRequests());
    QWidget host;
    auto *label = new CommentAudioLabel(&host);
    label->setAttachment(file.get());
    label->resize(label->maximumWidth(), label->height());
    host.show();
    QSignalSpy announced(label, &CommentAudioLabel::startedPlaying);
    emit label->controls()->playStopRequested();
    QCOMPARE(announced.count(), 1);
    MediaPlayer *player = label->player();
    QVERIFY(player);
    QVERIFY(label->spinner()->isSpinning());
    QSignalSpy started(player, &MediaPlayer::started);
    QSignalSpy stopped(player, &MediaPlayer::stopped);
    QList<qint64> positions;
    connect(player, &MediaPlayer::positionChanged, this, [&](qint64 at) { positions.append(at); });
    QVERIFY(started.wait(Wait));
    QVERIFY(!label->spinner()->isSpinning());
    QVERIFY(label->isEnabled());
    QVERIFY(QFileInfo(player->file()).isFile()); // the local copy, never the address
    QCOMPARE(fetchesOf(m_service, path), 1);
    QVERIFY(stopped.count() > 0 || stopped.wait(Wait));
    QVERIFY(!player->isPlaying());
    QVERIFY2(positions.size() >= 2 && positions.last() >= 1800,
             qPrintable(QString::number(positions.value(positions.size() - 1))));
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    QCOMPARE(label->controls()->durationLabel()->text(), QStringLiteral("00:02"));
    keepArtefact(host, QStringLiteral("voice-played"));

    // A pick at 1200 ms on the stopped message.
    QVERIFY(m_service.clearRequests());
    started.clear();
    stopped.clear();
    positions.clear();
    emit label->controls()->currentPositionChanged(1200);
    QCOMPARE(announced.count(), 2);
    QVERIFY(started.count() > 0 || started.wait(Wait));
    QVERIFY(stopped.count() > 0 || stopped.wait(Wait));
    QVERIFY(!positions.isEmpty());
    QVERIFY2(qAbs(positions.first() - 1200) <= 200, qPrintable(QString::number(positions.first())));
    QVERIFY(*std::min_element(positions.begin(), positions.end()) >= 1000);
    QCOMPARE(fetchesOf(m_service, path), 0);
}

void TestCommentAudioLabel::unplayableFileReturnsToIdle_data()
{
    QTest::addColumn<QString>("address"); // below the session
    QTest::addColumn<QString>("logged");
    QTest::newRow("corrupt file") << "/files/corrupt.mp4"
                                  << "cannot be played";
    QTest::newRow("missing file") << "/files/gone.ogg"
                                  << "MediaFetch: fetching";
}

// A message that cannot be fetched or played stops its spinner, enables
// the label again and says so in the log; the next click tries again.
void TestCommentAudioLabel::unplayableFileReturnsToIdle()
{
    QFETCH(QString, address);
    QFETCH(QString, logged);
    const auto file = attachment(voiceJson(907, m_service.baseUrl() + address));
    QWidget host;
    auto *label = new CommentAudioLabel(&host);
    label->setAttachment(file.get());
    host.show();
    LogCapture log;
    emit label->controls()->playStopRequested();
    QVERIFY(label->spinner()->isSpinning());
    QTRY_VERIFY_WITH_TIMEOUT(!label->spinner()->isSpinning(), Wait);
    QVERIFY(label->isEnabled());
    QVERIFY(!label->player()->isPlaying());
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    QVERIFY(log.contains("CommentAudioLabel: the voice message 907 cannot be played"));
    emit label->controls()->playStopRequested();
    QVERIFY(label->spinner()->isSpinning());
    QTRY_VERIFY_WITH_TIMEOUT(!label->spinner()->isSpinning(), Wait);
}

int main(int argc, char **argv)
{
    // No sound device in the tests.
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    QApplication app(argc, argv);
    TestCommentAudioLabel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commentaudiolabel.moc"
