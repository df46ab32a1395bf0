#include "widgets/eventfilters.h"

#include <QAbstractEventDispatcher>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QWidget>

namespace {

// A widget that counts the events that reach it.
class Target : public QWidget
{
public:
    int seen = 0;
    int watchedType = QEvent::None;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == watchedType)
            ++seen;
        return QWidget::event(event);
    }
};

std::unique_ptr<QEvent> makeEvent(int type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return std::make_unique<QMouseEvent>(QEvent::Type(type), QPointF(3, 4), Qt::LeftButton,
                                             Qt::LeftButton, Qt::NoModifier);
    case QEvent::Resize:
        return std::make_unique<QResizeEvent>(QSize(10, 10), QSize(5, 5));
    case QEvent::Paint:
        return std::make_unique<QPaintEvent>(QRect(0, 0, 5, 5));
    default:
        return std::make_unique<QEvent>(QEvent::Type(type));
    }
}

enum Kind { Plain, Mouse, Resize, Paint };

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestEventFilters : public QObject
{
    Q_OBJECT

private slots:
    void callsForItsTypeOnly_data();
    void callsForItsTypeOnly();
    void mouseFilterGetsNullForOtherEvents();
    void goesWithItsParent();
    void nativeFilterPassesArguments();
};

void TestEventFilters::callsForItsTypeOnly_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("filterType");
    QTest::addColumn<int>("sentType");
    QTest::addColumn<bool>("consume");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("delivered");

    QTest::newRow("plain, passes")
        << Plain << int(QEvent::Show) << int(QEvent::Show) << false << 1 << 1;
    QTest::newRow("plain, consumes")
        << Plain << int(QEvent::Show) << int(QEvent::Show) << true << 1 << 0;
    QTest::newRow("plain, other type")
        << Plain << int(QEvent::Show) << int(QEvent::Hide) << true << 0 << 1;
    QTest::newRow("mouse press, consumes") << Mouse << int(QEvent::MouseButtonPress)
                                           << int(QEvent::MouseButtonPress) << true << 1 << 0;
    QTest::newRow("mouse move, passes")
        << Mouse << int(QEvent::MouseMove) << int(QEvent::MouseMove) << false << 1 << 1;
    QTest::newRow("mouse, other type") << Mouse << int(QEvent::MouseButtonRelease)
                                       << int(QEvent::MouseButtonPress) << true << 0 << 1;
    QTest::newRow("resize, consumes")
        << Resize << int(QEvent::Resize) << int(QEvent::Resize) << true << 1 << 0;
    QTest::newRow("resize, ignores paint")
        << Resize << int(QEvent::Resize) << int(QEvent::Paint) << true << 0 << 1;
    QTest::newRow("paint, passes")
        << Paint << int(QEvent::Paint) << int(QEvent::Paint) << false << 1 << 1;
    QTest::newRow("paint, ignores resize")
        << Paint << int(QEvent::Paint) << int(QEvent::Resize) << true << 0 << 1;
}

void TestEventFilters::callsForItsTypeOnly()
{
    QFETCH(Kind, kind);
    QFETCH(int, filterType);
    QFETCH(int, sentType);
    QFETCH(bool, consume);
    QFETCH(int, calls);
    QFETCH(int, delivered);

    Target target;
    target.watchedType = sentType;
    QObject owner;
    int called = 0;
    bool argumentOk = true;
    QObject *filter = nullptr;
    switch (kind) {
    case Plain:
        filter = new EventFilter(&owner, filterType, [&](QEvent *event) {
            ++called;
            argumentOk = argumentOk && event->type() == filterType;
            return consume;
        });
        break;
    case Mouse:
        filter = new MouseEventFilter(&owner, filterType, [&](QMouseEvent *event) {
            ++called;
            argumentOk = argumentOk && event && event->localPos() == QPointF(3, 4);
            return consume;
        });
        break;
    case Resize:
        filter = new ResizeEventFilter(&owner, [&](QResizeEvent *event) {
            ++called;
            argumentOk = argumentOk && event->size() == QSize(10, 10);
            return consume;
        });
        break;
    case Paint:
        filter = new PaintEventFilter(&owner, [&](QPaintEvent *event) {
            ++called;
            argumentOk = argumentOk && event->rect() == QRect(0, 0, 5, 5);
            return consume;
        });
        break;
    }

    // Not installed yet: nothing is called.
    std::unique_ptr<QEvent> event = makeEvent(sentType);
    QCoreApplication::sendEvent(&target, event.get());
    QCOMPARE(called, 0);
    QCOMPARE(target.seen, 1);

    target.seen = 0;
    target.installEventFilter(filter);
    event = makeEvent(sentType);
    QCoreApplication::sendEvent(&target, event.get());
    QCOMPARE(called, calls);
    QVERIFY(argumentOk);
    QCOMPARE(target.seen, delivered);
}

void TestEventFilters::mouseFilterGetsNullForOtherEvents()
{
    QWidget target;
    QObject owner;
    QList<QMouseEvent *> received;
    auto *filter = new MouseEventFilter(&owner, QEvent::Leave, [&](QMouseEvent *event) {
        received << event;
        return false;
    });
    target.installEventFilter(filter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&target, &leave);
    QCOMPARE(received, QList<QMouseEvent *>({nullptr}));
}

void TestEventFilters::goesWithItsParent()
{
    Target target;
    target.watchedType = QEvent::Show;
    int called = 0;
    auto *owner = new QObject;
    QPointer<EventFilter> filter = new EventFilter(owner, QEvent::Show, [&](QEvent *) {
        ++called;
        return true;
    });
    target.installEventFilter(filter);
    delete owner;
    QVERIFY(!filter);
    QEvent show(QEvent::Show);
    QCoreApplication::sendEvent(&target, &show);
    QCOMPARE(called, 0);
    QCOMPARE(target.seen, 1);
}

void TestEventFilters::nativeFilterPassesArguments()
{
    QByteArray seenType;
    void *seenMessage = nullptr;
    long *seenResult = nullptr;
    NativeEventFilter filter([&](const QByteArray &type, void *message, long *result) {
        seenType = type;
        seenMessage = message;
        seenResult = result;
        return type == "xcb_generic_event_t";
    });
    int message = 0;
    long result = 0;
    QVERIFY(filter.nativeEventFilter("xcb_generic_event_t", &message, &result));
    QVERIFY(!filter.nativeEventFilter("other", &message, &result));
    QCOMPARE(seenType, QByteArray("other"));
    QCOMPARE(seenMessage, static_cast<void *>(&message));
    QCOMPARE(seenResult, &result);
}

QTEST_MAIN(TestEventFilters)
#include "tst_eventfilters.moc"
