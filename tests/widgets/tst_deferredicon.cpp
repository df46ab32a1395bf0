#include "widgets/deferredicon.h"

#include <QtTest>

#include <QMenu>
#include <QPainter>

class TestDeferredIcon : public QObject
{
    Q_OBJECT

private slots:
    void drawnOnFirstUse();
    void sameAsThePicture_data();
    void sameAsThePicture();
};

namespace {

// A 24-pixel picture with a half-transparent corner, counting its drawings.
QPixmap picture(int *drawn)
{
    ++*drawn;
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(4, 4, 12, 12, QColor(200, 30, 30));
    painter.fillRect(14, 14, 10, 10, QColor(20, 20, 200, 120));
    return pixmap;
}

} // namespace

// A menu that holds the icon draws nothing while it stays closed; its first
// showing draws the picture once, copies of the icon included.
void TestDeferredIcon::drawnOnFirstUse()
{
    int drawn = 0;
    const QIcon icon = deferredIcon([&drawn] { return picture(&drawn); });
    QVERIFY(!icon.isNull());
    QMenu menu;
    menu.addAction(icon, QStringLiteral("Save"));
    const QIcon copy = icon;
    menu.addAction(copy, QStringLiteral("Copy"));
    QCOMPARE(drawn, 0);

    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.grab();
    QCOMPARE(drawn, 1);
    copy.pixmap(16);
    icon.pixmap(32, QIcon::Disabled);
    QCOMPARE(drawn, 1);
}

void TestDeferredIcon::sameAsThePicture_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("modeValue"); // QIcon::Mode
    QTest::newRow("own size") << 24 << int(QIcon::Normal);
    QTest::newRow("smaller") << 16 << int(QIcon::Normal);
    QTest::newRow("disabled") << 24 << int(QIcon::Disabled);
    QTest::newRow("selected, larger") << 48 << int(QIcon::Selected);
}

// Whatever it is asked for, the icon answers as an icon of its picture.
void TestDeferredIcon::sameAsThePicture()
{
    QFETCH(int, side);
    QFETCH(int, modeValue);
    const auto mode = QIcon::Mode(modeValue);
    int drawn = 0;
    const QIcon expected(picture(&drawn));
    const QIcon icon = deferredIcon([&drawn] { return picture(&drawn); });
    const QSize size(side, side);
    QCOMPARE(icon.actualSize(size, mode), expected.actualSize(size, mode));
    QCOMPARE(icon.availableSizes(mode), expected.availableSizes(mode));
    QCOMPARE(icon.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());

    QImage painted(side, side, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    QImage paintedExpected = painted.copy();
    {
        QPainter painter(&painted);
        icon.paint(&painter, painted.rect(), Qt::AlignCenter, mode);
    }
    {
        QPainter painter(&paintedExpected);
        expected.paint(&painter, paintedExpected.rect(), Qt::AlignCenter, mode);
    }
    QCOMPARE(painted, paintedExpected);
}

QTEST_MAIN(TestDeferredIcon)
#include "tst_deferredicon.moc"
