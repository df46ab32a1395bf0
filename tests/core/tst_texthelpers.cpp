#include "core/texthelpers.h"

#include <QFont>
#include <QGuiApplication>
#include <QTest>

class TestTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void formatSeconds_data();
    void formatSeconds();
    void shortDate();
    void capitalize_data();
    void capitalize();
    void isoString();
    void elide();
    void highlight_data();
    void highlight();
};

void TestTextHelpers::formatSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00:00";
    QTest::newRow("59 s") << 59 << "00:00:59";
    QTest::newRow("one hour") << 3600 << "01:00:00";
    QTest::newRow("mixed") << 3723 << "01:02:03";
    QTest::newRow("100 hours") << 360000 << "100:00:00";
    QTest::newRow("negative") << -1 << QString();
}

void TestTextHelpers::formatSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(::formatSeconds(seconds), text);
    QCOMPARE(::formatSeconds(seconds).isNull(), text.isNull());
}

void TestTextHelpers::shortDate()
{
    const int year = QDate::currentDate().year();
    QCOMPARE(formatShortDate(QDateTime(QDate(year, 3, 5), QTime(10, 0))), QString("5 Mar"));
    QCOMPARE(formatShortDate(QDateTime(QDate(year - 1, 12, 31), QTime(23, 0))),
             QString("31 Dec %1").arg(year - 1));
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(formatShortDate(QDateTime(QDate(year, 5, 1), QTime())), QString("1 May"));
    QLocale::setDefault(QLocale::c());
}

void TestTextHelpers::capitalize_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain") << "report sent"
                           << "Report sent";
    QTest::newRow("accent") << "élan"
                            << "Élan";
    QTest::newRow("already") << "Done"
                             << "Done";
}

void TestTextHelpers::capitalize()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(capitalizeFirst(in), out);
}

void TestTextHelpers::isoString()
{
    QCOMPARE(toIsoString(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC)),
             QString("2024-01-02T03:04:05"));
}

void TestTextHelpers::elide()
{
    const QFontMetrics fm(QFont(QStringLiteral("Sans"), 10));
    const QString text = QStringLiteral("A rather long task title");
    QCOMPARE(elideText(text, 10000, fm), text);
    QVERIFY(elideText(text, 0, fm) != text);
    const QString shorter = elideText(text, fm.horizontalAdvance(text) / 2, fm);
    QVERIFY(shorter.endsWith(QChar(0x2026)));
    QVERIFY(fm.horizontalAdvance(shorter) <= fm.horizontalAdvance(text) / 2);
}

void TestTextHelpers::highlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("html");

    const QString s = QStringLiteral("<span style=\"background-color: #ff00ff00\">");
    QTest::newRow("case kept") << "report sent"
                               << "Report" << 0 << s + "report</span> sent";
    QTest::newRow("whole words only") << "reports report"
                                      << "report" << 0 << "reports " + s + "report</span>";
    QTest::newRow("two words") << "fix the login page"
                               << "login, fix" << 0
                               << s + "fix</span> the " + s + "login</span> page";
    QTest::newRow("empty search") << "a <b> title"
                                  << "" << 0 << "a &lt;b&gt; title";
    QTest::newRow("no cut at full length") << "alpha beta"
                                           << "beta" << 10 << "alpha " + s + "beta</span>";
    QTest::newRow("markup in title is escaped")
        << "<img src=x onerror=alert(1)> bug"
        << "bug" << 0 << "&lt;img src=x onerror=alert(1)&gt; " + s + "bug</span>";
    QTest::newRow("entity text is not matched") << "R&D plan"
                                                << "amp" << 0 << "R&amp;D plan";
    QTest::newRow("inserted markup is not matched")
        << "a span"
        << "span style" << 0 << "a " + s + "span</span>";
    QTest::newRow("excerpt around word")
        << "one two three four five six seven eight nine target ten eleven"
        << "target" << 20 << " nine " + s + "target</span> ten ele";
    QTest::newRow("pair too far apart starts at 0")
        << "alpha a b c d e f g h i omega tail words"
        << "alpha omega" << 12 << s + "alpha</span> a b c ";
}

void TestTextHelpers::highlight()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(int, maxLength);
    QFETCH(QString, html);
    QCOMPARE(highlightSearchWords(text, search, QColor(Qt::green), maxLength), html);
}

QTEST_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
