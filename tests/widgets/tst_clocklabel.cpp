#include "widgetfixtures.h"

#include "widgets/clocklabel.h"
#include "widgets/clocktext.h"

#include <QLabel>

using namespace WidgetFixtures;

class TestClockLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(); }
    void patterns_data();
    void patterns();
    void hintsOfAPlainLabel_data();
    void hintsOfAPlainLabel();
};

void TestClockLabel::patterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("clock") << "01:29:57"
                           << "00:00:00";
    QTest::newRow("hundred hours") << "100:00:00"
                                   << "000:00:00";
    QTest::newRow("hours and minutes") << "3h 22m"
                                       << "0h 00m";
    QTest::newRow("no digits") << "--:--"
                               << "--:--";
    QTest::newRow("empty") << ""
                           << "";
}

void TestClockLabel::patterns()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QCOMPARE(ClockText::pattern(text), pattern);
}

void TestClockLabel::hintsOfAPlainLabel_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("steps");

    const QStringList clock {"text 00:00:01",  "text 00:00:02", "text 00:59:59", "text 99:59:59",
                             "text 100:00:00", "text 0:00",     "text 3h 22m",   "text 13h 2m"};
    QTest::newRow("texts") << QString() << clock;
    QTest::newRow("texts in a sheet's font")
        << QStringLiteral("font-size: 21px; font-weight: 600; padding: 3px 9px") << clock;
    QTest::newRow("font between texts")
        << QString()
        << QStringList {"text 00:00:01", "font 24", "text 00:00:02", "font 11", "text 00:00:03"};
    QTest::newRow("margins between texts")
        << QString()
        << QStringList {"text 00:00:01", "margins 7", "text 00:00:02", "indent 12",
                        "text 00:00:03"};
}

// After every step the clock label asks for the size a plain label with the
// same text and settings asks for; the fonts here have tabular digits, so
// the hints come from its pattern cache.
void TestClockLabel::hintsOfAPlainLabel()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, steps);

    ClockLabel clock;
    QLabel plain;
    for (QLabel *label : {static_cast<QLabel *>(&clock), &plain})
        label->setStyleSheet(sheet);
    for (const QString &step : qAsConst(steps)) {
        const QString value = step.section(QLatin1Char(' '), 1);
        for (QLabel *label : {static_cast<QLabel *>(&clock), &plain}) {
            if (step.startsWith(QLatin1String("text ")))
                label->setText(value);
            else if (step.startsWith(QLatin1String("font "))) {
                QFont font = label->font();
                font.setPixelSize(value.toInt());
                label->setFont(font);
            } else if (step.startsWith(QLatin1String("margins ")))
                label->setContentsMargins(value.toInt(), 1, value.toInt(), 1);
            else if (step.startsWith(QLatin1String("indent ")))
                label->setIndent(value.toInt());
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        QCOMPARE(clock.sizeHint(), plain.sizeHint());
        QCOMPARE(clock.minimumSizeHint(), plain.minimumSizeHint());
    }
    QVERIFY(ClockText::digitsShareOneWidth(clock.font()));
}

QTEST_MAIN(TestClockLabel)
#include "tst_clocklabel.moc"
