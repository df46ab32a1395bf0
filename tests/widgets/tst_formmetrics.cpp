#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QTest>

class TestFormMetrics : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
};

void TestFormMetrics::sizes_data()
{
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QSize>("minimum");
    // 15 px: every m(k) is k; the cell 99 / 2 = 49.5 -> 50, 17 above the
    // icon, odd -> 51.
    QTest::newRow("15 px") << 15 << 879 << 51 << 69 << 22 << QSize(1032, 820);
    // 20 px: icon 44, cell 66, 22 above it, even.
    QTest::newRow("20 px") << 20 << 1172 << 66 << 90 << 29 << QSize(1376, 1093);
    // 12 px: icon 26, cell 39, 13 above it -> 40.
    QTest::newRow("12 px") << 12 << 704 << 40 << 54 << 17 << QSize(826, 656);
}

void TestFormMetrics::sizes()
{
    QFETCH(int, fontPixels);
    baseFontPixelSize = fontPixels;
    buildUiMetrics(100);
    QCOMPARE(projectIconSize(), scaledPx(33));
    QTEST(columnWidth(), "column");
    QTEST(projectCellSize(), "cell");
    QTEST(projectsPaneWidth(), "pane");
    QTEST(commentsBarHeight(), "bar");
    QTEST(formMinimumSize(), "minimum");
}

QTEST_MAIN(TestFormMetrics)
#include "tst_formmetrics.moc"
