#include "core/globals.h"
#include "platform/exif/exifheader.h"
#include "testneeds.h"
#include "tracking/screenshotcapture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace ScreenshotCapture;

// Runs on the test script's two-screen display: 1920x1080 at 0,0 and
// 1280x1024 at 1920,0.
class TestScreenshotCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void grabsAllScreensAtTheirOffsets();
    void trailAndCursor();
    void cursorWithoutTrail();
    void scaledJpegWithExif();

private:
    static QWidget *patch(const QRect &geometry, const QColor &colour);
};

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

void TestScreenshotCapture::grabsAllScreensAtTheirOffsets()
{
    QWidget *left = patch(QRect(100, 200, 80, 60), Qt::red);
    QWidget *right = patch(QRect(2100, 300, 80, 60), Qt::blue);
    QVERIFY(QTest::qWaitForWindowExposed(left));
    QVERIFY(QTest::qWaitForWindowExposed(right));
    QTest::qWait(300);
    const QImage image = grabDesktop();
    left->close();
    right->close();
    QCOMPARE(image.size(), QSize(3200, 1080));
    QCOMPARE(image.pixelColor(140, 230), QColor(Qt::red));
    QCOMPARE(image.pixelColor(2140, 330), QColor(Qt::blue));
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
