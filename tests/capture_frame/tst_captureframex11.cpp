// The capture window on a real X server with two screens side by side
// (1920 x 1080 at 0,0 and 1280 x 1024 at 1920,0): it covers both, freezes
// what they show, takes the screen under the pointer and refuses a close
// request from the window manager.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "testneeds.h"

#include "capture_frame/captureframe.h"
#include "core/globals.h"
#include "core/settings.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QX11Info>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace PaintFixtures;

namespace {

// A window of known colours: red left half, blue right half.
class Swatch : public QWidget
{
public:
    Swatch()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), QColor(0xd0, 0x10, 0x20));
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(0x10, 0x30, 0xe0));
    }
};

// What a window manager sends when the user closes a window.
void sendDeleteWindow(QWidget *window)
{
    Display *display = QX11Info::display();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window->winId();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window->winId(), False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

class TestCaptureFrameX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TAVO_NEED(QGuiApplication::screens().size() >= 2, "the two-screen display of scripts/test");
        useMetrics(15);
        Globals::instance().settings()->setShowLastSelectedArea(false);
    }

    void coversBothScreensAndFreezesThem();
    void takesTheScreenUnderThePointer();
    void refusesTheWindowManagersClose();
};

void TestCaptureFrameX11::coversBothScreensAndFreezesThem()
{
    Swatch swatch;
    swatch.setGeometry(2000, 200, 200, 100);
    swatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&swatch));
    QTest::qWait(300);

    auto *frame = new CaptureFrame(Globals::instance().captureRunState());
    QPointer<CaptureFrame> guard(frame);
    frame->instantScreen();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QCOMPARE(frame->geometry(), QRect(0, 0, 3200, 1080));
    const QImage frozen = frame->frozenScreen().toImage();
    QCOMPARE(frozen.size(), QSize(3200, 1080));
    frozen.copy(1900, 150, 400, 200).save(artefactPath("tst_captureframex11", "frozen-part.png"));
    QCOMPARE(frozen.pixelColor(2050, 250), QColor(0xd0, 0x10, 0x20));
    QCOMPARE(frozen.pixelColor(2150, 250), QColor(0x10, 0x30, 0xe0));
    QVERIFY(frozen.pixelColor(2250, 250) != QColor(0x10, 0x30, 0xe0));

    // Shown as it was frozen, shaded outside the (empty) region.
    const QImage shown = frame->imageDisplay();
    const QColor red = shown.pixelColor(2050, 250);
    QVERIFY(same(red, QColor(0xd0 * 155 / 255, 0x10 * 155 / 255, 0x20 * 155 / 255), 2));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureFrameX11::takesTheScreenUnderThePointer()
{
    for (const QPoint &pointer : {QPoint(2500, 500), QPoint(300, 300)}) {
        QCursor::setPos(pointer);
        QTRY_COMPARE(QCursor::pos(), pointer);
        auto *frame = new CaptureFrame(Globals::instance().captureRunState());
        QPointer<CaptureFrame> guard(frame);
        frame->instantScreen();
        QVERIFY(frame->startScreen());
        QVERIFY(frame->startScreen()->geometry().contains(pointer));
        frame->closeAndReset();
        QTRY_VERIFY(guard.isNull());
    }
}

void TestCaptureFrameX11::refusesTheWindowManagersClose()
{
    auto *frame = new CaptureFrame(Globals::instance().captureRunState());
    QPointer<CaptureFrame> guard(frame);
    frame->instantScreen();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    sendDeleteWindow(frame);
    QTest::qWait(300);
    QVERIFY(guard);
    QVERIFY(frame->isVisible());
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

int main(int argc, char **argv)
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QApplication app(argc, argv);
    TestCaptureFrameX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_captureframex11.moc"
