#include "platform/widgets/roundprogressbar.h"

#include <QApplication>
#include <QTest>

class TestRoundProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void valueStaysInRange();
    void paintsTheValueClockwiseFromTwelve_data();
    void paintsTheValueClockwiseFromTwelve();
};

void TestRoundProgressBar::text_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("value, no decimals") << "%v" << 0 << 17.0 << "17";
    QTest::newRow("value rounds") << "%v" << 0 << 17.6 << "18";
    QTest::newRow("percent") << "%p%" << 1 << 15.0 << "25.0%";
    QTest::newRow("value of maximum") << "%v/%m" << 0 << 30.0 << "30/60";
    QTest::newRow("plain text") << "wait" << 0 << 5.0 << "wait";
    QTest::newRow("no text") << "" << 0 << 5.0 << "";
    QTest::newRow("negative decimals count as none") << "%v" << -3 << 2.0 << "2";
}

void TestRoundProgressBar::text()
{
    QFETCH(QString, format);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, expected);
    RoundProgressBar bar;
    bar.setRange(0, 60);
    bar.setFormat(format);
    bar.setDecimals(decimals);
    bar.setValue(value);
    QCOMPARE(bar.text(), expected);
}

void TestRoundProgressBar::valueStaysInRange()
{
    RoundProgressBar bar;
    bar.setMinimum(0);
    bar.setMaximum(60);
    bar.setValue(75);
    QCOMPARE(bar.value(), 60.0);
    bar.setValue(-4);
    QCOMPARE(bar.value(), 0.0);
    bar.setValue(40);
    bar.setMaximum(30);
    QCOMPARE(bar.value(), 30.0);
    // A minimum above the maximum carries the maximum along.
    bar.setMinimum(50);
    QCOMPARE(bar.maximum(), 50.0);
    QCOMPARE(bar.value(), 50.0);
}

void TestRoundProgressBar::paintsTheValueClockwiseFromTwelve_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QList<bool>>("filled"); // at 1:30, 4:30, 7:30, 10:30
    QTest::newRow("empty") << 0.0 << QList<bool> {false, false, false, false};
    QTest::newRow("a quarter") << 15.0 << QList<bool> {true, false, false, false};
    QTest::newRow("three quarters") << 45.0 << QList<bool> {true, true, true, false};
    QTest::newRow("full") << 60.0 << QList<bool> {true, true, true, true};
}

void TestRoundProgressBar::paintsTheValueClockwiseFromTwelve()
{
    QFETCH(double, value);
    QFETCH(QList<bool>, filled);
    RoundProgressBar bar;
    bar.resize(100, 100);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Base, Qt::yellow);
    palette.setColor(QPalette::Highlight, Qt::blue);
    bar.setPalette(palette);
    bar.setRange(0, 60);
    bar.setFormat(QString());
    bar.setOutlinePenWidth(10);
    bar.setDataPenWidth(10);
    bar.setValue(value);
    const QImage picture = bar.grab().toImage();

    // The middle of the pen on the diagonals.
    const int d = int(45 * 0.7071);
    const QPoint centre(50, 50);
    const QList<QPoint> points {{d, -d}, {d, d}, {-d, d}, {-d, -d}};
    for (int i = 0; i < points.size(); ++i) {
        const QColor expected = filled[i] ? QColor(Qt::blue) : QColor(Qt::yellow);
        QCOMPARE(picture.pixelColor(centre + points[i]), expected);
    }
}

QTEST_MAIN(TestRoundProgressBar)
#include "tst_roundprogressbar.moc"
