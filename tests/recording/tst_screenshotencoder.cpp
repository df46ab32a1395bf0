#include "recording/packetbuffer.h"
#include "recording/recordingmarks.h"
#include "recording/screenshotencoder.h"

#include "core/globals.h"
#include "core/settings.h"

#include "encoderfixture.h"
#include "logcapture.h"
#include "mediatools.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/error.h>
}

using namespace encoderfixture;

namespace {

const char *const kRecorderSwitch = "--recorder";

} // namespace

class TestScreenshotEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void directRecording_data();
    void directRecording();
    void duplicateTimeStampIsSkipped();
    void picturesGoBeforeTheirEncoding();
    void picturesOfAnotherSizeAreScaled();
    void unwritableNameFailsToStart();
    void fullDeviceEndsAsFailure_data();
    void fullDeviceEndsAsFailure();
    void hardwareSettingFallsBackToSoftware();
    void capacityFollowsPacketRate();
    void writeNeedsTenPacketsFromKeyFrame();
    void writtenPacketsStartAtKeyFrame();
    void longRecordingStaysBounded();
    void packetBufferDropsWholeGroups_data();
    void packetBufferDropsWholeGroups();
    void killedRecordingIsFinishedOrRemoved_data();
    void killedRecordingIsFinishedOrRemoved();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestScreenshotEncoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!mediatools::ffprobePath().isEmpty(), "ffprobe is installed by scripts/install-deps");
    Globals::instance().settings()->setUseAudioDevice(false);
}

void TestScreenshotEncoder::directRecording_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("even size") << QSize(64, 48) << 10 << 25 << QSize(64, 48);
    QTest::newRow("odd size is rounded down") << QSize(101, 75) << 15 << 47 << QSize(100, 74);
}

void TestScreenshotEncoder::directRecording()
{
    QFETCH(QSize, size);
    QFETCH(int, fps);
    QFETCH(int, frames);
    QFETCH(QSize, stored);
    const QString file = path(QStringLiteral("direct-%1.mp4").arg(fps));

    ScreenshotEncoder encoder;
    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    QSignalSpy interrupted(&encoder, &ScreenshotEncoder::recordingInterrupted);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(encoder.start(size, file, fps));
    QCOMPARE(encoder.outputFileName(), file);
    encodeFrames(encoder, size, fps, frames);
    encoder.stop();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    QCOMPARE(interrupted.count(), 0);
    // A closed recording leaves no mark for the next start.
    QCOMPARE(QDir(RecordingMarks::defaultFolder()).entryList(QDir::Files), QStringList());

    const QJsonObject info = mediatools::probe(file);
    const QJsonArray streams = info.value("streams").toArray();
    QCOMPARE(streams.size(), 1);
    const QJsonObject video = streams.at(0).toObject();
    QCOMPARE(video.value("codec_name").toString(), QStringLiteral("h264"));
    QCOMPARE(video.value("profile").toString(), QStringLiteral("Main"));
    QCOMPARE(video.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
    QCOMPARE(QSize(video.value("width").toInt(), video.value("height").toInt()), stored);
    const QJsonObject tags = info.value("format").toObject().value("tags").toObject();
    QVERIFY(!tags.value("description").toString().isEmpty());
    const QDateTime date = QDateTime::fromString(tags.value("date").toString(),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(date >= before && date <= QDateTime::currentDateTime(),
             qPrintable(tags.value("date").toString()));

    const QList<QByteArray> atoms = mediatools::topLevelAtoms(file);
    QVERIFY(atoms.contains("moov") && atoms.contains("mdat"));
    QVERIFY2(atoms.indexOf("moov") < atoms.indexOf("mdat"), atoms.join(' ').constData());

    QCOMPARE(mediatools::frameCount(file, "v:0"), frames);
    const QList<QJsonObject> packets = mediatools::packets(file, "v:0");
    QCOMPARE(packets.size(), frames);
    for (int i = 0; i < packets.size(); ++i) {
        const bool key = packets.at(i).value("flags").toString().contains('K');
        QVERIFY2(key == (i % fps == 0), qPrintable(QStringLiteral("packet %1").arg(i)));
    }
}

void TestScreenshotEncoder::duplicateTimeStampIsSkipped()
{
    const QString file = path("duplicate.mp4");
    const QSize size(32, 32);
    ScreenshotEncoder encoder;
    QSignalSpy encoded(&encoder, &ScreenshotEncoder::frameEncoded);
    LogCapture log;
    QVERIFY(encoder.start(size, file, 10));
    // Enough frames that packets come out while pictures still go in.
    for (int i = 0; i < 60; ++i) {
        encoder.encode(i * 100, picture(size, i));
        if (i == 30)
            encoder.encode(i * 100, picture(size, 1000));
    }
    encoder.stop();
    QVERIFY(log.contains("duplicate, pict_type"));
    QVERIFY(!encoded.isEmpty());
    int emittedFor3000 = 0;
    for (const QList<QVariant> &signal : encoded)
        emittedFor3000 += signal.at(0).toLongLong() == 3000;
    QVERIFY(emittedFor3000 <= 1);
    QCOMPARE(mediatools::frameCount(file, "v:0"), 60);
}

namespace {

// A picture whose pixels are freed with its last copy, noting its index.
struct TrackedPicture
{
    QImage pixels;
    int index;
    QSet<int> *freed;
};

QImage trackedPicture(const QSize &size, int index, QSet<int> *freed)
{
    auto *tracked = new TrackedPicture {picture(size, index), index, freed};
    const QImage &pixels = tracked->pixels;
    return QImage(
        pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format(),
        [](void *info) {
            auto *tracked = static_cast<TrackedPicture *>(info);
            tracked->freed->insert(tracked->index);
            delete tracked;
        },
        tracked);
}

} // namespace

// Encoding on the encoder's own thread lets go of the picture once it is
// converted: a recorder's device frame is free while the encoder works.
void TestScreenshotEncoder::picturesGoBeforeTheirEncoding()
{
    const QSize size(64, 48);
    ScreenshotEncoder encoder;
    QVERIFY(encoder.start(size, path("letgo.mp4"), 10));
    QSet<int> freed;
    int current = -1;
    QList<int> encodedWhileHeld;
    int encoded = 0;
    connect(&encoder, &ScreenshotEncoder::frameEncoded, this, [&] {
        ++encoded;
        if (!freed.contains(current))
            encodedWhileHeld << current;
    });
    for (current = 0; current < 60; ++current)
        encoder.encode(current * 100, trackedPicture(size, current, &freed));
    encoder.stop();
    QVERIFY(encoded > 0);
    QCOMPARE(encodedWhileHeld, QList<int>());
    QCOMPARE(freed.size(), 60);
}

void TestScreenshotEncoder::picturesOfAnotherSizeAreScaled()
{
    const QString file = path("sizes.mp4");
    ScreenshotEncoder encoder;
    QSignalSpy interrupted(&encoder, &ScreenshotEncoder::recordingInterrupted);
    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    QVERIFY(encoder.start(QSize(64, 48), file, 10));
    encoder.encode(0, picture(QSize(640, 400), 0, true));
    encoder.encode(100, picture(QSize(10, 6), 1));
    encoder.encode(200, picture(QSize(64, 48), 2));
    QCOMPARE(interrupted.count(), 0);
    encoder.encode(300, QImage());
    QCOMPARE(interrupted.count(), 1);
    encoder.stop();
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(mediatools::frameCount(file, "v:0"), 3);
    const QJsonObject video = mediatools::probe(file).value("streams").toArray().at(0).toObject();
    QCOMPARE(video.value("width").toInt(), 64);
    QCOMPARE(video.value("height").toInt(), 48);
}

void TestScreenshotEncoder::unwritableNameFailsToStart()
{
    const QString file = path("no-such-folder/x.mp4");
    ScreenshotEncoder encoder;
    LogCapture log;
    int code = 0;
    QVERIFY(!encoder.start(QSize(32, 32), file, 10, &code));
    QCOMPARE(code, AVERROR(ENOENT));
    bool named = false;
    for (const QString &line : log.lines())
        named |= line.contains("ScreenshotEncoder::start can't open file") && line.contains(file);
    QVERIFY(named);
    QVERIFY(log.contains("ScreenshotEncoder::start error"));

    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    encoder.stop();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
}

void TestScreenshotEncoder::fullDeviceEndsAsFailure_data()
{
    QTest::addColumn<bool>("bufferMode");
    QTest::addColumn<bool>("deviceIsFull");
    QTest::newRow("direct, full device") << false << true;
    QTest::newRow("buffer, full device") << true << true;
    QTest::newRow("direct, file fills up") << false << false;
    QTest::newRow("buffer, file fills up") << true << false;
}

namespace {

// Limits the size of files this process writes, for one test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_saved {};
    sighandler_t m_previousHandler;
};

} // namespace

void TestScreenshotEncoder::fullDeviceEndsAsFailure()
{
    QFETCH(bool, bufferMode);
    QFETCH(bool, deviceIsFull);
    const QString file = path(QStringLiteral("full-%1-%2.mp4").arg(bufferMode).arg(deviceIsFull));
    const QSize size(128, 96);
    ScreenshotEncoder encoder;
    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    QSignalSpy interrupted(&encoder, &ScreenshotEncoder::recordingInterrupted);
    if (deviceIsFull) {
        // The header is flushed at once: the start fails with the device's error.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), file));
        int code = 0;
        QVERIFY(!encoder.start(size, file, 10, &code, bufferMode));
        QCOMPARE(code, AVERROR(ENOSPC));
        encoder.stop();
    } else {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(encoder.start(size, file, 10, nullptr, bufferMode));
        encodeFrames(encoder, size, 10, 80, 0, true);
        if (bufferMode)
            QVERIFY(!encoder.writeBufferedPackets());
        else
            QVERIFY(interrupted.count() > 0);
        encoder.stop();
        QVERIFY2(finished.at(0).at(1).toString().contains("File too large"),
                 qPrintable(finished.at(0).at(1).toString()));
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!finished.at(0).at(1).toString().isEmpty());
}

void TestScreenshotEncoder::hardwareSettingFallsBackToSoftware()
{
    Settings *settings = Globals::instance().settings();
    settings->setAllowHardwareAcceleratedVideoEncoding(true);
    LogCapture log;
    ScreenshotEncoder encoder;
    const bool started = encoder.start(QSize(32, 32), path("hardware.mp4"), 10);
    settings->setAllowHardwareAcceleratedVideoEncoding(false);
    QVERIFY(started);
    encodeFrames(encoder, QSize(32, 32), 10, 5);
    encoder.stop();
    bool logged = false;
    for (const QString &line : log.lines())
        logged |= line.contains("no hardware encoder") && line.contains("libx264");
    QVERIFY(logged);
    QCOMPARE(mediatools::frameCount(path("hardware.mp4"), "v:0"), 5);
}

namespace {

// Encodes frames at `fps` with the meter's clock following the time stamps.
void encodeWithClock(ScreenshotEncoder &encoder, qint64 &clock, const QSize &size, int fps,
                     int from, int to)
{
    for (int i = from; i < to; ++i) {
        clock = qint64(i) * 1000 / fps;
        encoder.encode(clock, picture(size, i));
    }
}

} // namespace

void TestScreenshotEncoder::capacityFollowsPacketRate()
{
    qint64 clock = 0;
    PacketRateMeter meter([&clock] { return clock; });
    QCOMPARE(meter.capacity(), 2000);
    ScreenshotEncoder encoder;
    encoder.setPacketRateMeter(&meter);
    QVERIFY(encoder.start(QSize(32, 32), path("capacity.mp4"), 30, nullptr, true));
    encodeWithClock(encoder, clock, QSize(32, 32), 30, 0, 30 * 12);
    QCOMPARE(meter.capacity(), 3900);
    encoder.stop();
}

void TestScreenshotEncoder::writeNeedsTenPacketsFromKeyFrame()
{
    const QString file = path("ten.mp4");
    const QSize size(32, 32);
    ScreenshotEncoder encoder;
    QSignalSpy finished(&encoder, &ScreenshotEncoder::finished);
    QVERIFY(encoder.start(size, file, 30, nullptr, true));
    QVERIFY(!encoder.writeBufferedPackets()); // empty

    int index = 0;
    while (encoder.packetBuffer().size() < 9 && index < 200) {
        encoder.encode(index * 33, picture(size, index));
        ++index;
    }
    QCOMPARE(encoder.packetBuffer().size(), 9);
    QCOMPARE(encoder.packetBuffer().firstKeyFrame(), 0);
    QVERIFY(!encoder.writeBufferedPackets());
    QCOMPARE(encoder.packetBuffer().size(), 9); // nothing written, nothing lost

    while (encoder.packetBuffer().size() < 12) {
        encoder.encode(index * 33, picture(size, index));
        ++index;
    }
    QVERIFY(encoder.writeBufferedPackets());
    QVERIFY(encoder.packetBuffer().isEmpty());
    // Later packets are not kept: the file ends with what was written.
    encoder.encode(index * 33, picture(size, index));
    encoder.encode((index + 1) * 33, picture(size, index + 1));
    QVERIFY(encoder.packetBuffer().isEmpty());
    encoder.stop();
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(mediatools::packets(file, "v:0").size(), 12);
}

void TestScreenshotEncoder::writtenPacketsStartAtKeyFrame()
{
    const QString file = path("cut.mp4");
    const QSize size(32, 32);
    qint64 clock = 0;
    PacketRateMeter meter([&clock] { return clock; });
    ScreenshotEncoder encoder;
    encoder.setPacketRateMeter(&meter);
    QVERIFY(encoder.start(size, file, 10, nullptr, true));
    // A slow first period measures the smallest capacity, 100 packets.
    int index = 0;
    while (meter.capacity() != 100 && index < 400) {
        clock += 1000;
        encoder.encode(index * 100, picture(size, index));
        ++index;
    }
    QCOMPARE(meter.capacity(), 100);
    // The clock stands still from here: no new measurement changes it.
    for (int end = index + 250; index < end; ++index) {
        encoder.encode(index * 100, picture(size, index));
    }
    const PacketBuffer &buffer = encoder.packetBuffer();
    QVERIFY(buffer.size() <= 100 + 10);
    QCOMPARE(buffer.firstKeyFrame(), 0);
    QVERIFY(buffer.at(0)->pts > 0);
    const int kept = buffer.size();

    QSignalSpy written(&encoder, &ScreenshotEncoder::bufferedPacketsWritten);
    encoder.requestWriteBufferedPackets();
    QVERIFY(written.wait(5000));
    QCOMPARE(written.at(0).at(0).toBool(), true);
    encoder.stop();

    const QList<QJsonObject> packets = mediatools::packets(file, "v:0");
    QCOMPARE(packets.size(), kept);
    QCOMPARE(packets.at(0).value("pts").toInt(), 0);
    QVERIFY(packets.at(0).value("flags").toString().contains('K'));
    QCOMPARE(mediatools::frameCount(file, "v:0"), kept);
}

void TestScreenshotEncoder::longRecordingStaysBounded()
{
    const QSize size(16, 16);
    const int fps = 30;
    qint64 clock = 0;
    PacketRateMeter meter([&clock] { return clock; });
    ScreenshotEncoder encoder;
    encoder.setPacketRateMeter(&meter);
    QVERIFY(encoder.start(size, path("long.mp4"), fps, nullptr, true));
    const PacketBuffer &buffer = encoder.packetBuffer();
    int largest = 0;
    const QImage still = picture(size, 0);
    for (int i = 0; i < fps * 600; ++i) {
        clock = qint64(i) * 1000 / fps;
        encoder.encode(clock, i % 15 ? still : picture(size, i));
        QVERIFY2(buffer.size() <= meter.capacity() + fps + 1,
                 qPrintable(QStringLiteral("%1 packets at frame %2").arg(buffer.size()).arg(i)));
        QVERIFY(buffer.bytes() <= buffer.byteCap());
        largest = qMax(largest, buffer.size());
    }
    QCOMPARE(meter.capacity(), 3900);
    QVERIFY(largest > 3900);
    QCOMPARE(buffer.firstKeyFrame(), 0);
    QVERIFY(encoder.writeBufferedPackets());
    encoder.stop();
}

void TestScreenshotEncoder::packetBufferDropsWholeGroups_data()
{
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<qint64>("byteCap");
    QTest::addColumn<int>("expectedSize");
    // 100-byte packets, a key frame every groupSize packets.
    QTest::newRow("under both limits") << 5 << 12 << 100 << qint64(1 << 20) << 12;
    QTest::newRow("capacity drops the oldest group") << 5 << 12 << 10 << qint64(1 << 20) << 7;
    QTest::newRow("capacity without a later key frame drops all")
        << 50 << 12 << 10 << qint64(1 << 20) << 1;
    QTest::newRow("byte cap drops groups") << 5 << 40 << 1000 << qint64(1000) << 10;
    QTest::newRow("byte cap keeps the one open group") << 100 << 40 << 1000 << qint64(1000) << 40;
}

void TestScreenshotEncoder::packetBufferDropsWholeGroups()
{
    QFETCH(int, groupSize);
    QFETCH(int, packets);
    QFETCH(int, capacity);
    QFETCH(qint64, byteCap);
    QFETCH(int, expectedSize);
    PacketBuffer buffer(byteCap);
    AVPacket *packet = av_packet_alloc();
    for (int i = 0; i < packets; ++i) {
        QCOMPARE(av_new_packet(packet, 100), 0);
        packet->pts = packet->dts = i;
        packet->flags = i % groupSize == 0 ? AV_PKT_FLAG_KEY : 0;
        buffer.trimToCapacity(capacity);
        buffer.append(packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    QCOMPARE(buffer.size(), expectedSize);
    QCOMPARE(buffer.bytes(), qint64(expectedSize) * 100);
    if (expectedSize < packets && expectedSize > 1)
        QCOMPARE(buffer.firstKeyFrame(), 0);
}

void TestScreenshotEncoder::killedRecordingIsFinishedOrRemoved_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("kept");
    QTest::newRow("killed before its first whole second") << 3 << false;
    QTest::newRow("killed after four whole seconds") << 45 << true;
}

// The recording of a program that is killed (SIGKILL) while it records:
// what was encoded up to its last whole second plays, and the next start
// finishes it in its place; a file with nothing to play is removed then.
void TestScreenshotEncoder::killedRecordingIsFinishedOrRemoved()
{
    QFETCH(int, pictures);
    QFETCH(bool, kept);
    QTemporaryDir folder(path(QStringLiteral("killed-XXXXXX")));
    const QString file = folder.filePath(QStringLiteral("killed.mp4"));
    QProcess recorder;
    recorder.setStandardErrorFile(QProcess::nullDevice());
    recorder.start(QCoreApplication::applicationFilePath(), {kRecorderSwitch, file});
    QVERIFY(recorder.waitForStarted(30000));
    QByteArray out;
    QDeadlineTimer deadline(60000);
    while (out.count('\n') < pictures && !deadline.hasExpired()
           && recorder.state() == QProcess::Running) {
        recorder.waitForReadyRead(1000);
        out += recorder.readAllStandardOutput();
    }
    QVERIFY2(out.count('\n') >= pictures, out.constData());
    recorder.kill();
    QVERIFY(recorder.waitForFinished(30000));
    QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFile::exists(file));
    QCOMPARE(QDir(RecordingMarks::defaultFolder()).entryList(QDir::Files).size(), 1);

    // At ten a second, pictures / 10 seconds are whole fragments.
    const int whole = pictures / 10 * 10;
    if (kept) {
        const int frames = mediatools::frameCount(file, "v:0");
        QVERIFY2(frames >= whole, qPrintable(QString::number(frames)));
        const QList<QByteArray> atoms = mediatools::topLevelAtoms(file);
        QVERIFY2(atoms.contains("moov") && atoms.contains("moof"), atoms.join(' ').constData());
    }
    const QDateTime modified = QFileInfo(file).lastModified();

    const RecordingMarks::Outcome outcome = RecordingMarks().recoverLeftovers();
    QCOMPARE(outcome.kept, kept ? QStringList {file} : QStringList());
    QCOMPARE(outcome.removed, kept ? QStringList() : QStringList {file});
    QCOMPARE(QDir(RecordingMarks::defaultFolder()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             kept ? QStringList {QStringLiteral("killed.mp4")} : QStringList());
    if (!kept)
        return;
    const int frames = mediatools::frameCount(file, "v:0");
    QVERIFY2(frames >= whole, qPrintable(QString::number(frames)));
    const QList<QByteArray> atoms = mediatools::topLevelAtoms(file);
    QVERIFY2(!atoms.contains("moof") && atoms.indexOf("moov") < atoms.indexOf("mdat"),
             atoms.join(' ').constData());
    const double duration = mediatools::probe(file)
                                .value("format")
                                .toObject()
                                .value("duration")
                                .toString()
                                .toDouble();
    QVERIFY2(duration >= whole / 10.0, qPrintable(QString::number(duration)));
    QCOMPARE(QFileInfo(file).lastModified(), modified);
    qInfo("%d of %d pictures kept after the kill, %.1f s", frames, int(out.count('\n')), duration);
}

// --recorder FILE: records 64 x 48 pictures at 10 a second into FILE, one
// line printed per encoded picture, until it is killed.
int runRecorder(int argc, char **argv)
{
    QApplication app(argc, argv);
    Globals::instance().settings()->setUseAudioDevice(false);
    const QSize size(64, 48);
    ScreenshotEncoder encoder;
    if (!encoder.start(size, app.arguments().value(2), 10))
        return 2;
    for (int i = 0;; ++i) {
        encoder.encode(qint64(i) * 100, picture(size, i));
        std::printf("%d\n", i);
        std::fflush(stdout);
        QThread::msleep(20);
    }
}

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], kRecorderSwitch) == 0)
        return runRecorder(argc, argv);
    QApplication app(argc, argv);
    TestScreenshotEncoder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenshotencoder.moc"
