#include "recording/videothumbnailer.h"

#include "core/backgroundpriority.h"
#include "mediatools.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <sys/stat.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

class TestVideoThumbnailer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPicture_data();
    void firstPicture();
    void noPicture_data();
    void noPicture();
    void framePicture_data();
    void framePicture();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestVideoThumbnailer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!mediatools::ffmpegPath().isEmpty(), "ffmpeg is installed by scripts/install-deps");
}

void TestVideoThumbnailer::firstPicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("codec");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QSize>("size");
    // B-frames: the decoder takes several packets before the first picture.
    QTest::newRow("h264 with B-frames, part file")
        << "clip.part.mp4"
        << "testsrc2=size=64x48:rate=10"
        << QStringList {"-frames:v", "12", "-c:v", "libx264", "-bf", "3", "-pix_fmt", "yuv420p"}
        << "clip" << QSize(64, 48);
    // Decodes straight to BGR0, with rows longer than the picture.
    QTest::newRow("bgr0 frames") << "bgr.mp4"
                                 << "testsrc2=size=30x20:rate=5"
                                 << QStringList {"-frames:v", "3",    "-c:v", "ffv1",
                                                 "-pix_fmt",  "bgr0", "-f",   "mov"}
                                 << "bgr" << QSize(30, 20);
}

void TestVideoThumbnailer::firstPicture()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(QStringList, codec);
    QFETCH(QString, baseName);
    QFETCH(QSize, size);
    QVERIFY(mediatools::makeClip(path(file), source, codec));
    const QImage expected = mediatools::firstFrame(path(file), size.width(), size.height());
    QVERIFY(!expected.isNull());

    auto *thumbnailer = new VideoThumbnailer;
    // The decoding thread runs below the thread that asked for it. Its
    // nice value is read in the signal before the spy sees it: the wait
    // below returns once the spy has it, so the value is there by then.
    std::atomic<int> workerNice {-100};
    connect(
        thumbnailer, &VideoThumbnailer::thumbnailReady, thumbnailer,
        [&workerNice] { workerNice = BackgroundPriority::currentNice(); }, Qt::DirectConnection);
    QSignalSpy ready(thumbnailer, &VideoThumbnailer::thumbnailReady);
    thumbnailer->requestThumbnail(path(file));
    QVERIFY(ready.wait(20000));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(workerNice.load(), BackgroundPriority::Nice);
    QVERIFY(BackgroundPriority::currentNice() < BackgroundPriority::Nice);
    const QImage picture = ready.at(0).at(0).value<QImage>();
    QCOMPARE(ready.at(0).at(1).toString(), baseName);
    QCOMPARE(ready.at(0).at(2).toBool(), false);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.size(), size);
    QCOMPARE(thumbnailer->width(), size.width());
    QCOMPARE(thumbnailer->height(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QVERIFY2(picture.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QStringLiteral("pixel %1,%2: %3 != %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(picture.pixel(x, y), 0, 16)
                                    .arg(expected.pixel(x, y), 0, 16)));
    delete thumbnailer;
}

void TestVideoThumbnailer::noPicture_data()
{
    QTest::addColumn<QString>("file");

    QVERIFY(
        mediatools::makeClip(path("audio.mp4"), "sine=frequency=440:duration=1", {"-c:a", "aac"}));
    // Without faststart the index sits at the end, which the cut removes.
    QVERIFY(mediatools::makeClip(path("whole.mp4"), "testsrc2=size=64x48:rate=10",
                                 {"-frames:v", "20", "-c:v", "libx264"}));
    QFile whole(path("whole.mp4"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile truncated(path("truncated.mp4"));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    truncated.write(whole.read(whole.size() / 2));
    truncated.close();
    // A playlist under an .mp4 name, pointing at a readable clip.
    QFile playlist(path("playlist.mp4"));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + whole.fileName().toUtf8()
                   + "\n#EXT-X-ENDLIST\n");
    playlist.close();
    QVERIFY(mkfifo(QFile::encodeName(path("fifo.mp4")).constData(), 0600) == 0);

    QTest::newRow("audio only") << "audio.mp4";
    QTest::newRow("truncated") << "truncated.mp4";
    QTest::newRow("playlist") << "playlist.mp4";
    QTest::newRow("missing") << "missing.mp4";
    QTest::newRow("fifo") << "fifo.mp4";
}

void TestVideoThumbnailer::noPicture()
{
    QFETCH(QString, file);
    VideoThumbnailer thumbnailer;
    QSignalSpy ready(&thumbnailer, &VideoThumbnailer::thumbnailReady);
    thumbnailer.requestThumbnail(path(file));
    QVERIFY(ready.wait(20000));
    QCOMPARE(ready.count(), 1);
    QVERIFY(ready.at(0).at(0).value<QImage>().isNull());
    QCOMPARE(ready.at(0).at(1).toString(), QString());
    QCOMPARE(ready.at(0).at(2).toBool(), true);
}

void TestVideoThumbnailer::framePicture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("made");
    QTest::newRow("bgr0, padded rows") << int(AV_PIX_FMT_BGR0) << QSize(30, 7) << true;
    QTest::newRow("yuv420p") << int(AV_PIX_FMT_YUV420P) << QSize(32, 16) << true;
    // The size of a recording of a 601 x 401 region, made even.
    QTest::newRow("yuv420p, odd row length") << int(AV_PIX_FMT_YUV420P) << QSize(602, 402) << true;
    QTest::newRow("no width") << int(AV_PIX_FMT_BGR0) << QSize(0, 7) << false;
    QTest::newRow("absurd width") << int(AV_PIX_FMT_BGR0)
                                  << QSize(VideoThumbnailer::kMaxSide + 2, 2) << false;
}

void TestVideoThumbnailer::framePicture()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(bool, made);
    AVFrame *frame = av_frame_alloc();
    frame->format = format;
    frame->width = qMax(2, size.width());
    frame->height = size.height();
    QCOMPARE(av_frame_get_buffer(frame, 64), 0);
    frame->width = size.width();
    if (format == AV_PIX_FMT_BGR0) {
        QVERIFY(size.width() == 0 || frame->linesize[0] > size.width() * 4 || !made);
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->linesize[0]; ++x)
                frame->data[0][y * frame->linesize[0] + x]
                    = uint8_t(x < size.width() * 4 ? y * 16 + x : 0xee);
    } else {
        for (int plane = 0; plane < 3; ++plane)
            memset(frame->data[plane], 0x80,
                   size_t(frame->linesize[plane])
                       * size_t(plane ? size.height() / 2 : size.height()));
    }
    SwsContext *converter = nullptr;
    const QImage picture = pictureFromFrame(frame, &converter);
    sws_freeContext(converter);
    QCOMPARE(!picture.isNull(), made);
    if (made && format == AV_PIX_FMT_BGR0) {
        for (int y = 0; y < size.height(); ++y)
            QCOMPARE(
                QByteArray(reinterpret_cast<const char *>(picture.constScanLine(y)),
                           size.width() * 4),
                QByteArray(reinterpret_cast<const char *>(frame->data[0] + y * frame->linesize[0]),
                           size.width() * 4));
    } else if (made) {
        QCOMPARE(picture.size(), size);
        // Mid grey in limited range: (128 - 16) * 255 / 219.
        QVERIFY(qAbs(qGray(picture.pixel(5, 5)) - 130) <= 1);
        QVERIFY(qAbs(qGray(picture.pixel(size.width() - 1, size.height() - 1)) - 130) <= 1);
        // The converter stores whole pixel groups: the rows it writes have
        // room behind their last pixel, so none reaches the next heap block.
        QCOMPARE(picture.bytesPerLine() % 64, 0);
    }
    av_frame_free(&frame);
}

QTEST_MAIN(TestVideoThumbnailer)
#include "tst_videothumbnailer.moc"
