#include "../widgets/widgetfixtures.h"

#include "pickers/calendarwidget.h"
#include "widgets/clickablelabel.h"

#include <QSignalSpy>
#include <QTest>

using namespace WidgetFixtures;

namespace {

const QColor kBlue(0x00, 0x00, 0xff);

// The day cells that show a number, by day.
QMap<int, ClickableLabel *> dayCells(Calendar *calendar)
{
    QMap<int, ClickableLabel *> cells;
    for (int row = 1; row <= 6; ++row)
        for (int column = 0; column < 7; ++column)
            if (ClickableLabel *cell = calendar->cellAt(row, column))
                if (!cell->text().isEmpty())
                    cells.insert(cell->text().toInt(), cell);
    return cells;
}

// "p" past (disabled), "t" today (blue), "f" free, one letter per day.
QString look(Calendar *calendar)
{
    QString out;
    for (ClickableLabel *cell : dayCells(calendar))
        out += !cell->isEnabled() ? 'p' : cell->textColor() == kBlue ? 't' : 'f';
    return out;
}

void click(ClickableLabel *label)
{
    play(label, QStringLiteral("pLin rLin"));
}

} // namespace

class TestCalendarWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void todaysMonth();
    void navigation_data();
    void navigation();
    void monthPageYearSteps();
    void thirtyFirstThenFebruary();
    void sixRowMonthBlankedAfter();
};

void TestCalendarWidget::todaysMonth()
{
    CalendarWidget picker(nullptr, QDate(2025, 3, 12));
    picker.show();
    keepArtefact(picker, "march-2025");
    Calendar *calendar = picker.calendar();
    QCOMPARE(picker.title()->text(), QString("Mar 2025"));
    QCOMPARE(look(calendar), QString(11, 'p') + 't' + QString(19, 'f'));
    // March 2025 starts on a Saturday.
    QCOMPARE(calendar->cellAt(1, 5)->text(), QString("1"));
    QSignalSpy clicked(&picker, &CalendarWidget::clicked);
    click(dayCells(calendar).value(17));
    click(dayCells(calendar).value(3)); // past: takes no clicks
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toDate(), QDate(2025, 3, 17));
    // Today's cell is blue where it is painted.
    const QImage image = render(calendar);
    const QRect ink = PaintFixtures::inkBox(
        image.copy(dayCells(calendar).value(12)->geometry()),
        [](const QColor &c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; });
    QVERIFY(!ink.isEmpty());
}

void TestCalendarWidget::navigation_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("steps"); // ">" next, "<" previous
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("look");
    QTest::newRow("next month") << QDate(2025, 3, 12) << ">"
                                << "Apr 2025" << QString(30, 'f');
    QTest::newRow("there and back") << QDate(2025, 3, 12) << "><"
                                    << "Mar 2025" << QString(11, 'p') + 't' + QString(19, 'f');
    QTest::newRow("earlier month") << QDate(2025, 3, 12) << "<"
                                   << "Feb 2025" << QString(28, 'p');
    QTest::newRow("into next year") << QDate(2025, 12, 5) << ">"
                                    << "Jan 2026" << QString(31, 'f');
    QTest::newRow("into last year") << QDate(2025, 1, 1) << "<"
                                    << "Dec 2024" << QString(31, 'p');
    QTest::newRow("a year on") << QDate(2024, 2, 29) << ">>>>>>>>>>>>"
                               << "Feb 2025" << QString(28, 'f');
}

void TestCalendarWidget::navigation()
{
    QFETCH(QDate, today);
    QFETCH(QString, steps);
    QFETCH(QString, title);
    QFETCH(QString, look);
    CalendarWidget picker(nullptr, today);
    picker.show();
    for (QChar step : steps)
        click(step == '>' ? picker.nextButton() : picker.previousButton());
    QCOMPARE(picker.title()->text(), title);
    QCOMPARE(::look(picker.calendar()), look);
    QVERIFY(picker.monthWidget()->isHidden());
}

void TestCalendarWidget::monthPageYearSteps()
{
    CalendarWidget picker(nullptr, QDate(2024, 2, 29));
    picker.show();
    click(picker.title());
    QVERIFY(!picker.monthWidget()->isHidden());
    QVERIFY(picker.calendar()->isHidden());
    QCOMPARE(picker.title()->text(), QString("2024"));
    keepArtefact(picker, "month-page");
    click(picker.previousButton());
    QCOMPARE(picker.title()->text(), QString("2023"));
    QCOMPARE(picker.calendar()->date(), QDate(2023, 2, 28));
    QVERIFY(picker.calendar()->isHidden());
    // The hidden grid follows: February 2023, all past.
    QCOMPARE(look(picker.calendar()), QString(28, 'p'));
    click(picker.nextButton());
    click(picker.nextButton());
    QCOMPARE(picker.title()->text(), QString("2025"));
    click(picker.title());
    QVERIFY(picker.monthWidget()->isHidden());
    QVERIFY(!picker.calendar()->isHidden());
    QCOMPARE(picker.title()->text(), QString("Feb 2025"));
}

void TestCalendarWidget::thirtyFirstThenFebruary()
{
    CalendarWidget picker(nullptr, QDate(2025, 1, 31));
    picker.show();
    click(picker.title());
    const QList<ClickableLabel *> months = picker.monthWidget()->findChildren<ClickableLabel *>();
    QCOMPARE(months.size(), 12);
    QCOMPARE(months.at(1)->text(), QString("February"));
    click(months.at(1));
    QCOMPARE(picker.calendar()->date(), QDate(2025, 2, 1));
    QCOMPARE(picker.title()->text(), QString("Feb 2025"));
    QVERIFY(picker.monthWidget()->isHidden());
    QVERIFY(!picker.calendar()->isHidden());
    QCOMPARE(look(picker.calendar()), QString(28, 'f'));
}

void TestCalendarWidget::sixRowMonthBlankedAfter()
{
    CalendarWidget picker(nullptr, QDate(2025, 3, 1));
    picker.show();
    Calendar *calendar = picker.calendar();
    // March 2025 reaches row 6 with the 31st on Monday.
    QCOMPARE(calendar->cellAt(6, 0)->text(), QString("31"));
    click(picker.nextButton());
    QCOMPARE(picker.title()->text(), QString("Apr 2025"));
    QVERIFY(calendar->cellAt(6, 0)->text().isEmpty());
    QVERIFY(!calendar->cellAt(6, 0)->isEnabled());
    // April starts on a Tuesday; row 1's Monday was never made.
    QVERIFY(!calendar->cellAt(1, 0));
    QCOMPARE(calendar->cellAt(1, 1)->text(), QString("1"));
    QCOMPARE(calendar->cellAt(5, 2)->text(), QString("30"));
    QVERIFY(calendar->cellAt(5, 3)->text().isEmpty());
    keepArtefact(picker, "april-2025");
}

QTEST_MAIN(TestCalendarWidget)
#include "tst_calendarwidget.moc"
