#include "core/globals.h"
#include "platform/exif/exifheader.h"
#include "platform/jpeg/stripworkers.h"
#include "platform/x11grab/x11shmgrab.h"
#include "testneeds.h"
#include "tracking/screenshotcapture.h"
#include "tracking/x11screengrabber.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QtConcurrent>

#include <algorithm>

using namespace ScreenshotCapture;

// Runs on the test script's two-screen display: 1920x1080 at 0,0 and
// 1280x1024 at 1920,0.
class TestScreenshotCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void grabsAllScreensAtTheirOffsets_data();
    void grabsAllScreensAtTheirOffsets();
    void sharedMemoryIsReusedAndReleased();
    void sharedMemoryGrabAsQtGrabs();
    void withoutSharedMemoryQtGrabs();
    void pointerAskedOffTheGuiThread_data();
    void pointerAskedOffTheGuiThread();
    void trailAndCursor();
    void cursorWithoutTrail();
    void trailOnTheScaledPicture();
    void fullSizeShotOfEachDesktopSize();
    void scaledShotAsDrawnThenScaled_data();
    void scaledShotAsDrawnThenScaled();
    void scalingInStripsAsInOne_data();
    void scalingInStripsAsInOne();
    void scaledJpegWithExif();

private:
    static QWidget *patch(const QRect &geometry, const QColor &colour);
};

namespace {

// An X server of its own without MIT-SHM; its display name, or empty.
QByteArray startServerWithoutShm(QProcess &server)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return QByteArray();
    server.start(xvfb,
                 {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-extension", "MIT-SHM",
                  "-screen", "0", "320x240x24"});
    if (!server.waitForStarted(10000))
        return QByteArray();
    QByteArray number;
    while (!number.endsWith('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    return number.trimmed().isEmpty() ? QByteArray() : ':' + number.trimmed();
}

} // namespace

void TestScreenshotCapture::initTestCase()
{
    TAVO_NEED(QGuiApplication::screens().size() == 2, "the two-screen test display");
}

QWidget *TestScreenshotCapture::patch(const QRect &geometry, const QColor &colour)
{
    auto *w = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    w->setGeometry(geometry);
    w->show();
    return w;
}

void TestScreenshotCapture::grabsAllScreensAtTheirOffsets_data()
{
    QTest::addColumn<bool>("sharedMemory");
    QTest::newRow("Qt's grab") << false;
    QTest::newRow("MIT-SHM") << true;
}

void TestScreenshotCapture::grabsAllScreensAtTheirOffsets()
{
    QFETCH(bool, sharedMemory);
    auto shm = std::make_shared<X11ShmGrab>();
    QVERIFY(shm->isAvailable()); // the test display has the extension
    X11ScreenGrabber grabber(sharedMemory ? shm : nullptr);
    // The shared-memory grab happens in the job, off the GUI thread: a job
    // made before the windows show sees them. Qt's grab is done at once.
    ScreenGrabber::Job job = sharedMemory ? grabber.grab() : ScreenGrabber::Job();
    QWidget *left = patch(QRect(100, 200, 80, 60), Qt::red);
    QWidget *right = patch(QRect(2100, 300, 80, 60), Qt::blue);
    QVERIFY(QTest::qWaitForWindowExposed(left));
    QVERIFY(QTest::qWaitForWindowExposed(right));
    QTest::qWait(300);
    if (!sharedMemory)
        job = grabber.grab();
    QVERIFY(job);
    const QImage image = job();
    left->close();
    right->close();
    QCOMPARE(image.size(), QSize(3200, 1080));
    QCOMPARE(image.pixelColor(140, 230), QColor(Qt::red));
    QCOMPARE(image.pixelColor(2140, 330), QColor(Qt::blue));
}

void TestScreenshotCapture::sharedMemoryIsReusedAndReleased()
{
    X11ShmGrab shm;
    const QRect rect(1900, 500, 64, 48); // across both screens
    QImage first = shm.grab(rect);
    QCOMPARE(first.size(), rect.size());
    const uchar *segment = first.constBits();
    // Held: the next grab cannot have the segment.
    QVERIFY(shm.grab(rect, 50).isNull());
    first = QImage();
    QImage second = shm.grab(rect, 0);
    QCOMPARE(second.constBits(), segment);
    second = QImage();
    // A shot lets go of it before it returns and owns its own pixels.
    Scene scene;
    scene.desktop = rect;
    for (const int height : {48, 24}) {
        const Shot shot = renderShot(shm.grab(rect, 0), scene, {}, height);
        QCOMPARE(shot.image.height(), height);
        QVERIFY(shot.image.constBits() != segment);
        QVERIFY(!shot.jpeg.isEmpty());
    }
    QVERIFY(!shm.grab(rect, 0).isNull());
    // Outside the root window the server refuses, also when only the last
    // rows are outside; the segment is free again and the grab right.
    QVERIFY(shm.grab(QRect(3100, 0, 200, 10), 0).isNull());
    QVERIFY(shm.grab(QRect(0, 900, 64, 400), 0).isNull());
    QVERIFY(!shm.grab(rect, 0).isNull());
    QCOMPARE(shm.grab(rect, 0).size(), rect.size());
}

void TestScreenshotCapture::sharedMemoryGrabAsQtGrabs()
{
    // Thin patches on both screens at rows all down the desktop: the
    // shared-memory grab of a rectangle at an odd place holds the pixels of
    // Qt's grab of it, row for row.
    QList<QWidget *> patches;
    for (int i = 0; i < 12; ++i) {
        const QRect at(i % 2 ? 1950 + i * 40 : 30 + i * 60, 40 + i * 83, 50, 7);
        patches << patch(at, QColor::fromHsv(i * 30, 255, 255));
    }
    for (QWidget *w : qAsConst(patches))
        QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
    const QRect rect(7, 3, 3190, 1001);
    X11ShmGrab shm;
    const QImage grabbed = shm.grab(rect, 0);
    const QImage qt = QGuiApplication::primaryScreen()
                          ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
    for (QWidget *w : qAsConst(patches))
        w->close();
    QCOMPARE(grabbed.size(), rect.size());
    QCOMPARE(grabbed.pixel(30 + 4 * 60 - 7 + 10, 40 + 4 * 83 - 3 + 3),
             QColor::fromHsv(120, 255, 255).rgb());
    QCOMPARE(grabbed, qt);
}

void TestScreenshotCapture::withoutSharedMemoryQtGrabs()
{
    QProcess server;
    const QByteArray display = startServerWithoutShm(server);
    TAVO_NEED(!display.isEmpty(), "Xvfb");
    auto shm = std::make_shared<X11ShmGrab>(display);
    QVERIFY(!shm->isAvailable());
    QVERIFY(shm->grab(QRect(0, 0, 10, 10)).isNull());
    server.kill();
    server.waitForFinished(5000);
    // The grabber then grabs through Qt at once, on the GUI thread.
    X11ScreenGrabber grabber(shm);
    QWidget *left = patch(QRect(300, 200, 80, 60), Qt::green);
    QVERIFY(QTest::qWaitForWindowExposed(left));
    QTest::qWait(300);
    const ScreenGrabber::Job job = grabber.grab();
    QVERIFY(!grabber.pointer()); // Qt asks for it on the GUI thread
    left->close();
    QCoreApplication::processEvents();
    QVERIFY(job);
    const QImage image = job();
    QCOMPARE(image.size(), QSize(3200, 1080));
    QCOMPARE(image.pixelColor(340, 230), QColor(Qt::green));
}

void TestScreenshotCapture::pointerAskedOffTheGuiThread_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<double>("scale");
    QTest::newRow("left screen") << QPoint(700, 400) << 1.0;
    QTest::newRow("right screen") << QPoint(2500, 900) << 1024 / 1080.0;
}

// The shared-memory grab's connection tells where the pointer is, on the
// worker; the cursor then takes the size of the screen it is on.
void TestScreenshotCapture::pointerAskedOffTheGuiThread()
{
    QFETCH(QPoint, at);
    QFETCH(double, scale);
    X11ScreenGrabber grabber;
    const ScreenGrabber::PointerJob pointer = grabber.pointer();
    QVERIFY(pointer);
    QCursor::setPos(at);
    const auto askOnWorker = [&pointer] {
        return QtConcurrent::run([&pointer] { return pointer(); }).result();
    };
    QTRY_COMPARE(askOnWorker(), std::optional<QPoint>(at));
    Scene scene = currentScene(false);
    QCOMPARE(scene.cursor, QPoint());
    placeCursor(scene, *askOnWorker());
    QCOMPARE(scene.cursor, at);
    QCOMPARE(scene.cursorScale, scale);
    QCOMPARE(currentScene().cursorScale, scale); // as asking Qt gives it
}

void TestScreenshotCapture::trailAndCursor()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    Scene scene;
    scene.desktop = QRect(0, 0, 400, 300);
    scene.cursor = QPoint(10, 10);
    scene.cursorScale = 1.0;
    scene.cursorOffset = 2;
    drawTrailAndCursor(image, scene, {QPoint(50, 100), QPoint(150, 100), QPoint(250, 100)});
    // The newest segment is red and mostly opaque; the oldest end fades out.
    const QColor newest = image.pixelColor(240, 100);
    QVERIFY2(newest.red() > 200 && newest.green() < 120, qPrintable(newest.name()));
    const QColor oldest = image.pixelColor(52, 100);
    QVERIFY2(oldest.green() > 200, qPrintable(oldest.name()));
    // The cursor sits at the newest point, moved up and left by the offset.
    QCOMPARE(image.pixelColor(252, 106), QColor(Qt::black));
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white)); // not at the pointer
}

void TestScreenshotCapture::cursorWithoutTrail()
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    Scene scene;
    scene.desktop = QRect(-100, 0, 200, 200); // a screen left of the primary
    scene.cursor = QPoint(0, 50);
    scene.cursorScale = 2.0;
    drawTrailAndCursor(image, scene, {QPoint(0, 50)});
    // One position draws no line; the doubled cursor lands at desktop x 0.
    QCOMPARE(image.pixelColor(108, 72), QColor(Qt::black));
    QCOMPARE(image.pixelColor(60, 50), QColor(Qt::white));
}

void TestScreenshotCapture::trailOnTheScaledPicture()
{
    // A desktop of 800x600 at -200,0 shot at half its height: the trail and
    // the cursor land where they would on the full picture scaled down.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    Scene scene;
    scene.desktop = QRect(-200, 0, 800, 600);
    scene.cursorScale = 2.0;
    const Shot shot = renderShot(image, scene, {QPoint(0, 200), QPoint(400, 200)}, 300);
    QCOMPARE(shot.image.size(), QSize(400, 300));
    QCOMPARE(image.pixelColor(300, 200), QColor(Qt::white)); // the input is untouched
    // The newest segment (half opaque at most with two points), half as
    // thick: one pixel of red coverage split over two rows.
    const QColor above = shot.image.pixelColor(290, 99), below = shot.image.pixelColor(290, 100);
    QVERIFY2(above.red() > 240 && below.red() > 240
                 && (255 - above.green()) + (255 - below.green()) > 90,
             qPrintable(above.name() + below.name()));
    QCOMPARE(shot.image.pixelColor(290, 104), QColor(Qt::white));
    QCOMPARE(shot.image.pixelColor(303, 107), QColor(Qt::black)); // the cursor's body
    QCOMPARE(shot.image.pixelColor(150, 160), QColor(Qt::white));
}

void TestScreenshotCapture::fullSizeShotOfEachDesktopSize()
{
    // At full size the shot is the grab with the trail drawn on it and the
    // JPEG is that picture's, also when the desktop changes size between
    // shots (the picture buffers are kept from one shot to the next).
    Scene scene;
    scene.cursorScale = 1.0;
    const QList<QPoint> trail {QPoint(30, 40), QPoint(700, 300), QPoint(1500, 900)};
    for (const QSize &size : {QSize(3840, 1080), QSize(3200, 1024), QSize(3840, 1080)}) {
        QImage grab(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(grab.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb((x * 7 + y * 3) & 0xFF, (x ^ y) & 0xFF, (y * 5) & 0xFF);
        }
        scene.desktop = QRect(QPoint(0, 0), size);
        QImage expected = grab.copy();
        drawTrailAndCursor(expected, scene, trail);
        QImage reference;
        QVERIFY(reference.loadFromData(encodeJpeg(expected), "JPEG"));
        // On the global pool and on workers of the shot's own (15 strips).
        StripWorkers own(14);
        for (StripWorkers *workers : {static_cast<StripWorkers *>(nullptr), &own}) {
            const Shot shot = renderShot(grab, scene, trail, size.height(), workers);
            QCOMPARE(shot.image, expected);
            QVERIFY(shot.image.constBits() != grab.constBits());
            QImage decoded;
            QVERIFY(decoded.loadFromData(shot.jpeg, "JPEG"));
            QCOMPARE(decoded, reference);
        }
    }
}

void TestScreenshotCapture::scaledShotAsDrawnThenScaled_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("stripwise"); // scaled strip by strip as encoded
    QTest::newRow("two screens to 720") << QSize(3840, 1080) << 720 << true;
    QTest::newRow("two screens to 480") << QSize(3840, 1080) << 480 << true;
    QTest::newRow("1024 to 720") << QSize(1280, 1024) << 720 << false;
    QTest::newRow("720 up to 1080") << QSize(1280, 720) << 1080 << false;
}

void TestScreenshotCapture::scaledShotAsDrawnThenScaled()
{
    // However the shot is made, its picture is the grab with the trail and
    // cursor drawn on it, scaled in one go (rounding at the seams of the
    // strips aside), and the JPEG is that picture's.
    QFETCH(QSize, size);
    QFETCH(int, height);
    QFETCH(bool, stripwise);
    QImage grab(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grab.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y * 3) & 0xFF, (x ^ y) & 0xFF, (y * 5) & 0xFF);
    }
    Scene scene;
    scene.desktop = QRect(QPoint(-200, 0), size);
    scene.cursorScale = 1.5;
    // Crosses the seams of the strips, ends with the cursor on one.
    QList<QPoint> trail;
    for (int i = 0; i <= 40; ++i)
        trail << QPoint(-150 + i * (size.width() - 300) / 40, (i * 97) % size.height());
    trail << QPoint(size.width() / 2, size.height() * 3 / 8);
    QImage drawn = grab.copy();
    drawTrailAndCursor(drawn, scene, trail);
    const QImage expected = drawn.scaledToHeight(height, Qt::SmoothTransformation);

    // On the global pool and on workers of the shot's own (15 strips).
    StripWorkers own(14);
    for (StripWorkers *workers : {static_cast<StripWorkers *>(nullptr), &own}) {
        Shot direct;
        QCOMPARE(scaledAndEncoded(drawn, height, &direct, workers), stripwise);
        const Shot shot = renderShot(grab, scene, trail, height, workers);
        QCOMPARE(shot.image.size(), expected.size());
        int worst = 0;
        QPoint at;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = expected.pixel(x, y), b = shot.image.pixel(x, y);
                const int d = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                        qAbs(qBlue(a) - qBlue(b))});
                if (d > worst) {
                    worst = d;
                    at = QPoint(x, y);
                }
            }
        }
        QVERIFY2(worst <= 2,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(worst).arg(at.x()).arg(at.y())));
        QImage decoded, reference;
        QVERIFY(decoded.loadFromData(shot.jpeg, "JPEG"));
        QVERIFY(reference.loadFromData(encodeJpeg(shot.image), "JPEG"));
        QCOMPARE(decoded, reference);
        if (stripwise)
            QCOMPARE(direct.image, shot.image);
    }
}

void TestScreenshotCapture::scalingInStripsAsInOne_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("height");
    QTest::newRow("two screens to 720") << QSize(3840, 1080) << 720;
    QTest::newRow("two screens to 480") << QSize(3840, 1080) << 480;
    QTest::newRow("1024 to 720") << QSize(1280, 1024) << 720;
    QTest::newRow("no common rows") << QSize(1000, 1081) << 720;
    QTest::newRow("720 up to 1080") << QSize(1280, 720) << 1080;
}

void TestScreenshotCapture::scalingInStripsAsInOne()
{
    QFETCH(QSize, size);
    QFETCH(int, height);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y * 3) & 0xFF, (x ^ y) & 0xFF, (y * 5) & 0xFF);
    }
    const QImage whole = image.scaledToHeight(height, Qt::SmoothTransformation);
    StripWorkers own(14);
    for (StripWorkers *workers : {static_cast<StripWorkers *>(nullptr), &own}) {
        const QImage strips = scaledToHeight(image, height, workers);
        QCOMPARE(strips.size(), whole.size());
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb a = whole.pixel(x, y), b = strips.pixel(x, y);
                worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                  qAbs(qBlue(a) - qBlue(b))});
            }
        }
        // Rounding at the seams: two steps of 255 at most.
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }
}

void TestScreenshotCapture::scaledJpegWithExif()
{
    QImage image(3840, 1080, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QImage scaled = scaledToHeight(image, 480);
    QCOMPARE(scaled.size(), QSize(1707, 480));
    const QByteArray jpeg = encodeJpeg(scaled);
    QImage decoded;
    QVERIFY(decoded.loadFromData(jpeg, "JPEG"));
    QCOMPARE(decoded.size(), QSize(1707, 480));
    ExifHeader exif;
    QVERIFY(exif.loadFromJpeg(jpeg));
    QCOMPARE(exif.software(), QStringLiteral("Tavo %1").arg(Globals::versionWithOs()));
    QVERIFY(!exif.dateTimeOriginal().isEmpty());
}

int main(int argc, char **argv)
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QApplication app(argc, argv);
    TestScreenshotCapture test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenshotcapture.moc"
