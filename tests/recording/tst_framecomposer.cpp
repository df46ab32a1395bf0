#include "recording/clickripple.h"
#include "recording/framecomposer.h"

#include "artefacts.h"
#include "logcapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

const QColor cursorColor(0, 255, 0);

// A clock the test moves by hand.
struct FakeClock
{
    qint64 now = 1'000'000;
    FrameComposer::Clock clock()
    {
        return [this] {
            return now;
        };
    }
};

// Four coloured quadrants: red, green / blue, yellow.
QImage quadrants(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(200, 0, 0));
    painter.fillRect(w, 0, size.width() - w, h, QColor(0, 200, 0));
    painter.fillRect(0, h, w, size.height() - h, QColor(0, 0, 200));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(200, 200, 0));
    return image;
}

// A BGR0 device frame of `image` with rows wider than the picture.
AVFrame *deviceFrame(const QImage &image, int padding = 64)
{
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_BGR0;
    frame->width = image.width();
    frame->height = image.height();
    frame->linesize[0] = image.width() * 4 + padding;
    av_frame_get_buffer(frame, 0);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame->data[0] + y * frame->linesize[0], rgb.constScanLine(y), image.width() * 4);
    return frame;
}

QPixmap solidCursor()
{
    QPixmap cursor(10, 10);
    cursor.fill(cursorColor);
    return cursor;
}

RecorderFrameData frameAt(qint64 ts, const QImage &image, const QRect &rect)
{
    RecorderFrameData frame;
    frame.ts = ts;
    frame.image = image;
    frame.rect = rect;
    frame.cursorPos = QPoint(-100, -100); // off the picture unless a test sets it
    return frame;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40;
}

int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isRed(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class TestFrameComposer : public QObject
{
    Q_OBJECT

    const QRect rect {40, 30, 160, 120};
    const FrameComposer::Effects plain {30, false, false};

private slots:
    void initTestCase() { clickRippleFrames(); }

    // Captured frames with their lateness at processing, in frame periods;
    // the first four of a recording are always dropped.
    void keepOrDrop_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<QList<double>>("latenessMs");
        QTest::addColumn<QList<int>>("keptFrames");
        QTest::newRow("five timely frames")
            << 30 << QList<double> {0, 0, 0, 0, 0} << QList<int> {4};
        QTest::newRow("four frames") << 30 << QList<double> {0, 0, 0, 0} << QList<int> {};
        QTest::newRow("two periods late")
            << 30 << QList<double> {0, 0, 0, 0, 66.7} << QList<int> {};
        QTest::newRow("1.5 periods late") << 30 << QList<double> {0, 0, 0, 0, 50} << QList<int> {4};
        QTest::newRow("54 ms late at 30 fps")
            << 30 << QList<double> {0, 0, 0, 0, 54} << QList<int> {};
        QTest::newRow("27 ms late at 60 fps")
            << 60 << QList<double> {0, 0, 0, 0, 27} << QList<int> {};
        QTest::newRow("26 ms late at 60 fps")
            << 60 << QList<double> {0, 0, 0, 0, 26} << QList<int> {4};
        QTest::newRow("late first, then timely")
            << 30 << QList<double> {0, 0, 0, 0, 56.7, 0, 0} << QList<int> {5, 6};
        QTest::newRow("one period late kept")
            << 30 << QList<double> {0, 0, 0, 0, 0, 33.3, 0} << QList<int> {4, 5, 6};
    }

    void keepOrDrop()
    {
        QFETCH(int, fps);
        QFETCH(QList<double>, latenessMs);
        QFETCH(QList<int>, keptFrames);
        FakeClock clock;
        FrameComposer composer(clock.clock());
        composer.setCursor(solidCursor());
        composer.begin({fps, 1.0, false, QRect(0, 0, 800, 600), nullptr});
        const qint64 start = clock.now;
        composer.setStartTime(start);
        const QImage picture = quadrants(rect.size());
        FrameComposer::Effects effects = plain;
        effects.fps = fps;
        QList<qint64> kept;
        QList<qint64> expected;
        for (int i = 0; i < latenessMs.size(); ++i) {
            const qint64 ts = qint64(i * 1000.0 / fps);
            if (keptFrames.contains(i))
                expected << ts - qint64(keptFrames.first() * 1000.0 / fps);
            clock.now = start + ts + qint64(latenessMs[i]);
            RecorderFrameData frame = frameAt(ts, picture, rect);
            qint64 out = -1;
            QImage image;
            if (composer.compose(frame, effects, &out, &image)) {
                QCOMPARE(image.size(), rect.size());
                kept << out;
            }
        }
        // Stamps count from the first kept frame.
        QCOMPARE(kept, expected);
    }

    void cursorJumpScale_data()
    {
        QTest::addColumn<qint64>("frameIndex");
        QTest::addColumn<qint64>("press");
        QTest::addColumn<qint64>("release");
        QTest::addColumn<bool>("down");
        QTest::addColumn<double>("scale");
        QTest::newRow("no press yet") << qint64(10) << qint64(-1) << qint64(-1) << false << 1.0;
        QTest::newRow("no press, released")
            << qint64(10) << qint64(-1) << qint64(3) << false << 1.0;
        QTest::newRow("just pressed") << qint64(10) << qint64(10) << qint64(-1) << true << 1.0;
        QTest::newRow("pressed 166 ms ago") << qint64(15) << qint64(10) << qint64(-1) << true
                                            << std::cos(166 * M_PI / 250) * 0.15 + 0.85;
        QTest::newRow("held") << qint64(100) << qint64(10) << qint64(-1) << true << 0.7;
        QTest::newRow("just released") << qint64(20) << qint64(10) << qint64(20) << false << 0.7;
        QTest::newRow("released 133 ms ago") << qint64(24) << qint64(10) << qint64(20) << false
                                             << std::cos(133 * M_PI / 250 + M_PI) * 0.15 + 0.85;
        QTest::newRow("released long ago")
            << qint64(90) << qint64(10) << qint64(20) << false << 1.0;
    }

    void cursorJumpScale()
    {
        QFETCH(qint64, frameIndex);
        QFETCH(qint64, press);
        QFETCH(qint64, release);
        QFETCH(bool, down);
        QFETCH(double, scale);
        RecorderFrameData frame;
        frame.frameIndex = frameIndex;
        frame.pressFrameIndex = press;
        frame.releaseFrameIndex = release;
        frame.mouseDown = down;
        QVERIFY2(std::abs(FrameComposer::cursorJumpScale(frame, 30) - scale) < 1e-4,
                 qPrintable(QString::number(FrameComposer::cursorJumpScale(frame, 30))));
        if (QByteArray(QTest::currentDataTag()) == "pressed 166 ms ago")
            QVERIFY(std::abs(scale - 0.776) < 0.001);
    }

    // Cursor and ripples on a picture of the other sources.
    void overlays()
    {
        FakeClock clock;
        FrameComposer composer(clock.clock());
        composer.setCursor(solidCursor());
        composer.begin({30, 1.0, false, QRect(0, 0, 800, 600), nullptr});
        composer.setStartTime(clock.now);
        const QImage picture = quadrants(rect.size());
        qint64 ts = 0;
        QImage image;
        for (int i = 0; i < FrameComposer::framesToSkip; ++i) {
            RecorderFrameData skipped = frameAt(0, picture, rect);
            QVERIFY(!composer.compose(skipped, plain, &ts, &image));
        }

        // Without effects only the cursor, unscaled, at its position.
        RecorderFrameData frame = frameAt(0, picture, rect);
        frame.cursorPos = QPoint(20, 15);
        frame.pressFrameIndex = 0;
        frame.mouseDown = true;
        frame.frameIndex = 100;
        frame.clicks = {{0, QPoint(100, 80)}};
        QVERIFY(composer.compose(frame, plain, &ts, &image));
        QCOMPARE(image.pixelColor(20, 15), cursorColor);
        QCOMPARE(image.pixelColor(29, 24), cursorColor);
        QCOMPARE(image.pixelColor(30, 25), QColor(200, 0, 0));
        QCOMPARE(redPixels(image), redPixels(picture) - 100); // only the cursor covers red

        // A fresh click inside: red ring pixels around its centre on the
        // green quadrant, none elsewhere; the held cursor is drawn smaller.
        const FrameComposer::Effects both {30, true, true};
        const QImage green(rect.size(), QImage::Format_RGB32);
        QImage greenPicture = green;
        greenPicture.fill(QColor(0, 90, 0));
        RecorderFrameData clicked = frameAt(200, greenPicture, rect);
        clicked.cursorPos = QPoint(20, 15);
        clicked.frameIndex = 100;
        clicked.pressFrameIndex = 10;
        clicked.mouseDown = true;
        clicked.clicks = {{200 - 150, QPoint(rect.left() + 80, rect.top() + 60)}};
        clock.now += 200;
        QVERIFY(composer.compose(clicked, both, &ts, &image));
        image.save(artefactPath(QStringLiteral("tst_framecomposer"), QStringLiteral("click.png")));
        QVERIFY(redPixels(image) > 20);
        const QPoint centre(80 - 2, 60 - 2);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isRed(image.pixel(x, y)))
                    QVERIFY(QLineF(centre, QPoint(x, y)).length() < rippleSide() / 2.0);
        QCOMPARE(image.pixelColor(centre), QColor(0, 90, 0));
        // Held cursor: 0.7 times the screen factor of the offscreen screen.
        const double factor = 0.7 * QGuiApplication::primaryScreen()->geometry().height() / 1080.0;
        const int side = int(std::lround(10 * factor));
        QCOMPARE(image.pixelColor(20 + side - 1, 15 + side - 1), cursorColor);
        QCOMPARE(image.pixelColor(20 + side + 1, 15 + side + 1), QColor(0, 90, 0));

        // The same click after its ripple is over, or with ripples off:
        // no red.
        RecorderFrameData later = clicked;
        later.ts = 200 + 400;
        clock.now += 400;
        QVERIFY(composer.compose(later, both, &ts, &image));
        QCOMPARE(redPixels(image), 0);
        RecorderFrameData noRipple = clicked;
        noRipple.ts = 633;
        clock.now += 33;
        QVERIFY(composer.compose(noRipple, FrameComposer::Effects {30, false, true}, &ts, &image));
        QCOMPARE(redPixels(image), 0);
    }

    // Device frames: plain copies by rows, scaled ones, cut-outs of the whole
    // desktop, and frames of another size dropped with a log line.
    void deviceFrames_data()
    {
        QTest::addColumn<bool>("wholeDesktop");
        QTest::addColumn<bool>("withScaler");
        QTest::addColumn<QSize>("deviceSize");
        QTest::addColumn<bool>("kept");
        // The rectangle relative to the desktop's top-left corner.
        QTest::addColumn<QRect>("area");
        const QRect area(140, 30, 160, 120);
        QTest::newRow("rectangle, BGR0") << false << false << QSize(160, 120) << true << area;
        QTest::newRow("rectangle, scaled") << false << true << QSize(160, 120) << true << area;
        QTest::newRow("whole desktop, BGR0") << true << false << QSize(400, 300) << true << area;
        QTest::newRow("whole desktop, scaled") << true << true << QSize(400, 300) << true << area;
        // Beyond the desktop's corner the cut-out is black.
        QTest::newRow("whole desktop, past the corner")
            << true << false << QSize(400, 300) << true << QRect(300, 220, 160, 120);
        QTest::newRow("whole desktop, past the corner, scaled")
            << true << true << QSize(400, 300) << true << QRect(300, 220, 160, 120);
        QTest::newRow("rectangle, wrong size")
            << false << false << QSize(162, 120) << false << area;
        QTest::newRow("whole desktop, wrong size")
            << true << false << QSize(380, 300) << false << area;
    }

    void deviceFrames()
    {
        QFETCH(bool, wholeDesktop);
        QFETCH(bool, withScaler);
        QFETCH(QSize, deviceSize);
        QFETCH(bool, kept);
        QFETCH(QRect, area);
        const QRect desktop(-100, 0, 400, 300);
        const QImage desktopPicture = quadrants(desktop.size());
        const QImage source = wholeDesktop
            ? desktopPicture.copy(0, 0, deviceSize.width(), deviceSize.height())
            : desktopPicture.copy(area.left(), area.top(), deviceSize.width(), deviceSize.height());
        SwsContext *scaler = nullptr;
        AVFrame *device = deviceFrame(source);
        if (withScaler) {
            // An RGBA device: the scaler turns it into BGR0.
            AVFrame *rgba = av_frame_alloc();
            rgba->format = AV_PIX_FMT_RGBA;
            rgba->width = source.width();
            rgba->height = source.height();
            av_frame_get_buffer(rgba, 0);
            const QImage rgbaImage = source.convertToFormat(QImage::Format_RGBA8888);
            for (int y = 0; y < source.height(); ++y)
                memcpy(rgba->data[0] + y * rgba->linesize[0], rgbaImage.constScanLine(y),
                       source.width() * 4);
            av_frame_free(&device);
            device = rgba;
            scaler = sws_getContext(source.width(), source.height(), AV_PIX_FMT_RGBA,
                                    source.width(), source.height(), AV_PIX_FMT_BGR0,
                                    SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        }
        FakeClock clock;
        FrameComposer composer(clock.clock());
        composer.begin({30, 1.0, wholeDesktop, desktop, scaler});
        composer.setStartTime(clock.now);
        qint64 ts = 0;
        QImage image;
        for (int i = 0; i < FrameComposer::framesToSkip; ++i) {
            RecorderFrameData skipped = frameAt(0, QImage(), area);
            skipped.avFrame = av_frame_alloc();
            QVERIFY(!composer.compose(skipped, plain, &ts, &image));
            QVERIFY(!skipped.avFrame);
        }
        RecorderFrameData frame = frameAt(0, QImage(), area);
        frame.image = QImage();
        frame.avFrame = device;
        LogCapture log;
        QCOMPARE(composer.compose(frame, plain, &ts, &image), kept);
        QVERIFY(!frame.avFrame); // freed on every path
        sws_freeContext(scaler);
        if (!kept) {
            QVERIFY(log.contains(QStringLiteral("dropped a frame of")));
            return;
        }
        QCOMPARE(image.size(), area.size());
        // Probes in the four quadrants of the rectangle and at its corners.
        const QImage expected = desktopPicture.copy(area);
        for (const QPoint &p : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 119), QPoint(159, 119),
                                QPoint(59, 119), QPoint(61, 119), QPoint(100, 50)}) {
            QCOMPARE(image.pixelColor(p), expected.pixelColor(p));
        }
    }
};

QTEST_MAIN(TestFrameComposer)
#include "tst_framecomposer.moc"
