#include "widgetfixtures.h"

#include "widgets/layoutfence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace WidgetFixtures;

namespace {

// Delivers what is posted, and what that posts in turn: a layout request
// reaches the next enclosing widget one round later.
void settle()
{
    for (int round = 0; round < 8; ++round)
        QCoreApplication::processEvents();
}

// A window with a row of labels on a half-transparent panel whose sheet has
// no selector (it reaches every widget inside), the clock label held by a
// fence or placed in the row itself.
struct ClockRow
{
    QWidget window;
    QLabel *clock = new QLabel(QStringLiteral("00:00:01"));
    LayoutFence *fence = nullptr;

    explicit ClockRow(bool fenced)
    {
        auto *outer = new QVBoxLayout(&window);
        auto *panel = new QWidget;
        panel->setStyleSheet(
            QStringLiteral("background-color: rgba(200, 40, 40, 120); color: #205080"));
        auto *row = new QHBoxLayout(panel);
        row->setSpacing(6);
        clock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        row->addWidget(new QLabel(QStringLiteral("Task time:")));
        if (fenced)
            row->addWidget(fence = new LayoutFence(clock));
        else
            row->addWidget(clock);
        row->addWidget(new QLabel(QStringLiteral("/ 00:00:00")));
        row->addStretch();
        outer->addWidget(panel);
        outer->addStretch();
        window.resize(360, 90);
        window.show();
        settle();
    }

    void apply(const QString &step)
    {
        const QString value = step.section(QLatin1Char(' '), 1);
        if (step.startsWith(QLatin1String("text ")))
            clock->setText(value);
        else if (step == QLatin1String("hide"))
            clock->hide();
        else if (step == QLatin1String("show"))
            clock->show();
        else if (step.startsWith(QLatin1String("minimumWidth ")))
            clock->setMinimumWidth(value.toInt());
        else if (step.startsWith(QLatin1String("font "))) {
            QFont font = clock->font();
            font.setPixelSize(value.toInt());
            clock->setFont(font);
        } else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        settle();
    }
};

} // namespace

class TestLayoutFence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(); }
    void placesLikeTheWidget_data();
    void placesLikeTheWidget();
    void hiddenBeforeFenced();
};

void TestLayoutFence::placesLikeTheWidget_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("windowLaidOut");

    QTest::newRow("same width") << QStringList {"text 00:00:02"} << false;
    QTest::newRow("same width, many")
        << QStringList {"text 00:00:02", "text 00:00:03", "text 00:01:00"} << false;
    QTest::newRow("wider") << QStringList {"text 100:00:00"} << true;
    QTest::newRow("narrower") << QStringList {"text 0:01"} << true;
    QTest::newRow("hidden") << QStringList {"hide"} << true;
    QTest::newRow("hidden, changed, shown")
        << QStringList {"hide", "text 100:00:00", "show"} << true;
    QTest::newRow("minimum width") << QStringList {"minimumWidth 150"} << true;
    QTest::newRow("font") << QStringList {"font 22"} << true;
}

// The fenced label ends where the label alone would, with the same
// picture; only a change of its size, limits or visibility lays the window
// out again.
void TestLayoutFence::placesLikeTheWidget()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, windowLaidOut);

    ClockRow plain(false), fenced(true);
    QCOMPARE(render(&fenced.window), render(&plain.window));
    const EventCounter requests(&fenced.window, QEvent::LayoutRequest);
    PaintSpy painted({fenced.clock});
    for (const QString &step : qAsConst(steps)) {
        plain.apply(step);
        fenced.apply(step);
    }
    QCOMPARE(requests.count() > 0, windowLaidOut);
    QCOMPARE(fenced.fence->isVisible(), plain.clock->isVisible());
    QCOMPARE(fenced.clock->isVisible(), plain.clock->isVisible());
    if (plain.clock->isVisible()) {
        QCOMPARE(fenced.clock->mapTo(&fenced.window, QPoint()),
                 plain.clock->mapTo(&plain.window, QPoint()));
        QCOMPARE(fenced.clock->size(), plain.clock->size());
        QVERIFY(painted.count() > 0);
    }
    const QImage picture = render(&fenced.window);
    QCOMPARE(picture, render(&plain.window));
    keepArtefact(picture,
                 QString::fromLatin1(QTest::currentDataTag())
                     .replace(QLatin1Char(' '), QLatin1Char('-'))
                     .remove(QLatin1Char(',')));
}

// A widget hidden before it is fenced keeps its place free until shown.
void TestLayoutFence::hiddenBeforeFenced()
{
    auto *clock = new QLabel(QStringLiteral("00:00:01"));
    clock->hide();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *fence = new LayoutFence(clock);
    row->addWidget(fence);
    window.show();
    settle();
    QVERIFY(!fence->isVisible());
    clock->show();
    settle();
    QVERIFY(fence->isVisible());
    QVERIFY(clock->isVisible());
    QCOMPARE(clock->geometry(), fence->rect());
    QVERIFY(fence->width() >= clock->sizeHint().width());
}

QTEST_MAIN(TestLayoutFence)
#include "tst_layoutfence.moc"
