#include "core/appeventfilter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestAppEventFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pressOnWidgetIsReported();
    void otherEventsAreIgnored_data();
    void otherEventsAreIgnored();
    void eventsPassOn();

private:
    AppEventFilter filter;
    QWidget *window = nullptr;
    QLineEdit *edit = nullptr;
};

void TestAppEventFilter::init()
{
    window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    edit = new QLineEdit(window);
    layout->addWidget(edit);
    window->resize(200, 100);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    qApp->installEventFilter(&filter);
}

void TestAppEventFilter::cleanup()
{
    qApp->removeEventFilter(&filter);
    delete window;
}

void TestAppEventFilter::pressOnWidgetIsReported()
{
    QObject context;
    QList<QObject *> watched;
    QList<QEvent::Type> types;
    connect(&filter, &AppEventFilter::mousePressed, &context, [&](QObject *object, QEvent *event) {
        watched << object;
        types << event->type(); // the event is valid during the signal
    });
    // Through the window system, as a real click arrives.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {},
                      edit->mapTo(window, edit->rect().center()));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {},
                        edit->mapTo(window, edit->rect().center()));
    QVERIFY(!watched.isEmpty());
    QVERIFY(watched.contains(edit));
    for (QObject *object : qAsConst(watched))
        QVERIFY2(!object->inherits("QWidgetWindow"), object->metaObject()->className());
    for (QEvent::Type type : qAsConst(types))
        QCOMPARE(type, QEvent::MouseButtonPress);
}

void TestAppEventFilter::otherEventsAreIgnored_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("release") << 0;
    QTest::newRow("double-click") << 1;
    QTest::newRow("key press") << 2;
    QTest::newRow("wheel") << 3;
    QTest::newRow("move") << 4;
}

void TestAppEventFilter::otherEventsAreIgnored()
{
    QFETCH(int, kind);
    QObject context;
    int pressed = 0;
    connect(&filter, &AppEventFilter::mousePressed, &context, [&] { ++pressed; });
    const QPoint at = edit->rect().center();
    switch (kind) {
    case 0: {
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, {}, {});
        QApplication::sendEvent(edit, &release);
        break;
    }
    case 1: {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(edit, &dbl);
        break;
    }
    case 2:
        QTest::keyClick(edit, Qt::Key_A);
        break;
    case 3: {
        QWheelEvent wheel(at, edit->mapToGlobal(at), {}, {0, 120}, {}, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(edit, &wheel);
        break;
    }
    case 4:
        QTest::mouseMove(edit, at);
        break;
    }
    QCOMPARE(pressed, 0);
}

void TestAppEventFilter::eventsPassOn()
{
    // The filter stops nothing: the line edit still gets its keys and clicks.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    QMouseEvent press(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton, {});
    QVERIFY(!filter.eventFilter(edit, &press));
}

QTEST_MAIN(TestAppEventFilter)
#include "tst_appeventfilter.moc"
