// The region picker of the continuous recorder, offscreen and on the test
// display (the same cases, registered twice).

#include "capture_frame/selectframe.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"
#include "logcapture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtTest>

#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

void send(QWidget *w, QEvent::Type type, const QPoint &p, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Press at `from`, move in steps to `to`, release there.
void drag(QWidget *w, const QPoint &from, const QPoint &to)
{
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const QPoint d = to - from;
    const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 4);
    for (int i = 1; i <= steps; ++i)
        send(w, QEvent::MouseMove, from + d * i / steps, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void hover(QWidget *w, const QPoint &p)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}

void hookKey(const QString &name)
{
    emit KeyMouseEventsTracker::instance()->keyPressed(name);
}

QString artefactFolder()
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
        ? QStringLiteral("tst_selectframex11")
        : QStringLiteral("tst_selectframe");
}

// A screen plugged in right of the others, as the platform reports one.
class PluggedScreen : public QPlatformScreen
{
public:
    explicit PluggedScreen(const QRect &geometry)
        : m_geometry(geometry)
    { }
    QRect geometry() const override { return m_geometry; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }

private:
    QRect m_geometry;
};

} // namespace

class TestSelectFrame : public QObject
{
    Q_OBJECT

    // Opens a picker on `region` as the main window does.
    static SelectFrame *open(QRect *region)
    {
        auto *picker = new SelectFrame(region);
        picker->instantRecord();
        return picker;
    }

private slots:
    // The first picker has no region: a click hands nothing over.
    void firstClickHandsNothing()
    {
        QRect region;
        QPointer<SelectFrame> picker = open(&region);
        QVERIFY(picker->isVisible());
        QVERIFY(picker->selection().isNull());
        drag(picker, QPoint(100, 100), QPoint(100, 100));
        QVERIFY(picker);
        QCOMPARE(picker->mode(), int(SelectFrame::Choosing));
        QVERIFY(region.isNull());
        hookKey(QStringLiteral("ESC"));
        QTRY_VERIFY(picker.isNull());
    }

    void dragHandsOver_data()
    {
        QTest::addColumn<QSize>("dragged");
        QTest::addColumn<QSize>("handed"); // empty: refused
        QTest::newRow("M(11) square")
            << QSize(px11, px11) << QSize(px11 + px11 % 2, px11 + px11 % 2);
        QTest::newRow("101 x 51") << QSize(101, 51) << QSize(102, 52);
        QTest::newRow("even already") << QSize(120, 80) << QSize(120, 80);
        QTest::newRow("narrower than M(11)") << QSize(px11 - 1, 60) << QSize();
    }

    // A dragged rectangle is handed over in even device pixels and closes
    // the picker; one below M(11) is refused and the picker stays.
    void dragHandsOver()
    {
        QFETCH(QSize, dragged);
        QFETCH(QSize, handed);
        QRect region;
        QPointer<SelectFrame> picker = open(&region);
        const QPoint anchor(150, 120);
        drag(picker, anchor, anchor + QPoint(dragged.width() - 1, dragged.height() - 1));
        if (handed.isEmpty()) {
            QVERIFY(region.isNull());
            QVERIFY(picker && picker->isVisible());
            QCOMPARE(picker->mode(), int(SelectFrame::Choosing));
            picker->deleteLater();
            return;
        }
        QCOMPARE(region, QRect(anchor, handed));
        QTRY_VERIFY(picker.isNull());
    }

    // ENTER adjusts the remembered region, and ENTER again hands over what
    // the handles made of it.
    void enterAdjustsThenHandsOver()
    {
        QRect region(60, 50, 201, 101);
        QPointer<SelectFrame> picker = open(&region);
        hookKey(QStringLiteral("ENTER"));
        QCOMPARE(picker->mode(), int(SelectFrame::Adjusting));
        // The right edge's handle, on the outline 2 px outside the region.
        const QPoint edge(region.right() + 2, region.center().y());
        hover(picker, edge);
        QCOMPARE(picker->handle(), 6);
        drag(picker, edge, edge + QPoint(20, 0));
        QCOMPARE(picker->selection(), QRect(60, 50, 221, 101));
        QCOMPARE(region, QRect(60, 50, 201, 101)); // adjusting hands nothing over by itself
        hookKey(QStringLiteral("ENTER"));
        QCOMPARE(region, QRect(60, 50, 222, 102));
        QTRY_VERIFY(picker.isNull());
    }

    // Space keeps the handle under a moving pointer.
    void spaceHoldsHandle()
    {
        QRect region(60, 50, 200, 100);
        QPointer<SelectFrame> picker = open(&region);
        hookKey(QStringLiteral("ENTER"));
        const QPoint corner = region.bottomRight() + QPoint(2, 2);
        hover(picker, corner);
        QCOMPARE(picker->handle(), 4);
        hookKey(QStringLiteral("SPACE"));
        hover(picker, QPoint(region.right() + 2, region.center().y()));
        QCOMPARE(picker->handle(), 4);
        emit KeyMouseEventsTracker::instance()->keyReleased(QStringLiteral("SPACE"));
        hover(picker, QPoint(region.right() + 2, region.center().y() + 1));
        QCOMPARE(picker->handle(), 6);
        picker->deleteLater();
    }

    void escapeFromHook_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("ESC") << QStringLiteral("ESC");
        QTest::newRow("Esc") << QStringLiteral("Esc");
        QTest::newRow("esc") << QStringLiteral("esc");
    }

    // Escape from the global hook closes the picker without the focus and
    // leaves the region as it was; the window manager cannot close it.
    void escapeFromHook()
    {
        QFETCH(QString, key);
        QRect region(10, 20, 100, 60);
        QPointer<SelectFrame> picker = open(&region);
        QVERIFY(!picker->close());
        QVERIFY(picker->isVisible());
        QWidget other;
        other.show();
        other.activateWindow();
        hookKey(key);
        QTRY_VERIFY(picker.isNull());
        QCOMPARE(region, QRect(10, 20, 100, 60));
    }

    // Screens that changed since the picker was made: the remembered region
    // belongs to the old desktop, so none is offered and ENTER does nothing.
    void screenChangeOffersNoRegion()
    {
        QRect region(60, 50, 200, 100);
        QPointer<SelectFrame> picker = new SelectFrame(&region);
        const QRect before = QGuiApplication::primaryScreen()->virtualGeometry();
        auto *plugged = new PluggedScreen(QRect(before.right() + 1, 0, 800, 600));
        QWindowSystemInterface::handleScreenAdded(plugged);
        QTRY_COMPARE(QGuiApplication::screens().size(), 2);
        LogCapture log;
        picker->instantRecord();
        QVERIFY(log.contains(QStringLiteral("screen geometry since last grab has changed from")));
        QVERIFY(picker->selection().isNull());
        hookKey(QStringLiteral("ENTER"));
        QCOMPARE(picker->mode(), int(SelectFrame::Choosing));
        QCOMPARE(region, QRect(60, 50, 200, 100));
        hookKey(QStringLiteral("ESC"));
        QTRY_VERIFY(picker.isNull());
        QWindowSystemInterface::handleScreenRemoved(plugged);
        QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    }

    // The adjusting look: the shade outside, a white-and-black border and
    // black handles outlined in white.
    void adjustingLook()
    {
        QRect region(100, 80, 240, 140);
        QPointer<SelectFrame> picker = open(&region);
        hookKey(QStringLiteral("ENTER"));
        const QImage frame = picker->imageDisplay();
        QImage shown(frame.size(), QImage::Format_RGB32);
        shown.fill(QColor(200, 220, 240));
        QPainter(&shown).drawImage(0, 0, frame);
        shown.save(artefactPath(artefactFolder(), QStringLiteral("adjusting.png")));
        if (translucentWindowsShow()) {
            QCOMPARE(qAlpha(frame.pixel(20, 20)), 100); // shade
            QCOMPARE(qAlpha(frame.pixel(region.center())), 0); // the region shows through
        } else {
            // Without a compositing manager the window shows the desktop as
            // it was when it opened: shaded outside the region, as it was
            // inside.
            const QImage desktop = picker->backdrop().toImage();
            QCOMPARE(QColor(frame.pixel(region.center())), QColor(desktop.pixel(region.center())));
            const QColor was(desktop.pixel(20, 20));
            const QColor now(frame.pixel(20, 20));
            for (const auto &[a, b] : {std::pair {was.red(), now.red()},
                                       {was.green(), now.green()},
                                       {was.blue(), now.blue()}})
                QVERIFY2(qAbs(b - a * 155 / 255) <= 2,
                         qPrintable(now.name() + " over " + was.name()));
        }
        const QRect o = region.adjusted(-2, -2, 2, 2);
        // Handle on the bottom-right corner: black inside its white outline.
        QCOMPARE(frame.pixelColor(o.bottomRight() + QPoint(1, 1)), QColor(Qt::black));
        // Its white outline, over the shade below the corner (grey ~130).
        int outlineGray = 0;
        for (int d = -5; d <= 5; ++d)
            for (int row : {4, 5})
                outlineGray
                    = qMax(outlineGray, qGray(shown.pixel(o.bottomRight() + QPoint(d, row))));
        QVERIFY2(outlineGray > 170, qPrintable(QString::number(outlineGray)));
        // Border on the top edge, between handles: white inside, black out.
        const int x = o.left() + o.width() / 4;
        // (Over the desktop of a display without a compositing manager the
        // smoothed white line is lighter than what lies below, if not white.)
        QVERIFY(qGray(shown.pixel(x, o.top()))
                > (translucentWindowsShow() ? 200 : qGray(frame.pixel(x, o.top() - 6)) + 80));
        QVERIFY(qGray(shown.pixel(x, o.top() - 2)) < 60);
        // Size label above the region.
        QVERIFY(qAlpha(frame.pixel(region.left() + 4, region.top() - 12)) > 120);
        picker->deleteLater();
    }
};

QTEST_MAIN(TestSelectFrame)
#include "tst_selectframe.moc"
