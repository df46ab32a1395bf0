#include "artefacts.h"
#include "mainwindow/traybadge.h"

#include <QPainter>
#include <QTest>

// The unread badge on the tray and window icons.
class TestTrayBadge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownCount_data();
    void shownCount();
    void trayPixmaps_data();
    void trayPixmaps();
    void windowPixmap();
    void pictures_data();
    void pictures();
    void contactSheet();

private:
    QIcon m_base;
};

namespace {

const QColor kBadge(0xc4, 0x45, 0x12);

// A plain green square, so that badge pixels cannot be mistaken for it.
QIcon plainIcon()
{
    QPixmap pixmap(96, 96);
    pixmap.fill(QColor(0x20, 0xa0, 0x40));
    return QIcon(pixmap);
}

QImage trayImage(const QIcon &icon, int side)
{
    return icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestTrayBadge::initTestCase()
{
    m_base = plainIcon();
}

void TestTrayBadge::shownCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("99") << 99 << 99;
    QTest::newRow("150") << 150 << 99;
}

void TestTrayBadge::shownCount()
{
    QFETCH(int, count);
    QFETCH(int, shown);
    QCOMPARE(TrayBadge::shownCount(count), shown);
}

void TestTrayBadge::trayPixmaps_data()
{
    QTest::addColumn<int>("side");
    for (int side : {14, 16, 18, 22, 24, 28, 32, 48})
        QTest::addRow("%d", side) << side;
}

void TestTrayBadge::trayPixmaps()
{
    QFETCH(int, side);
    const QIcon icon = TrayBadge::trayIcon(m_base, 7);
    QVERIFY(icon.availableSizes().contains(QSize(side, side)));
    const QImage image = trayImage(icon, side);
    QCOMPARE(image.size(), QSize(side, side));
    // The badge is a disc of 0.6 of the side in the top-left corner: much
    // of it is badge colour, and nothing outside its square is touched.
    const int badge = qRound(0.6 * side);
    int filled = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (x > badge + 1 || y > badge + 1)
                QCOMPARE(colour, QColor(0x20, 0xa0, 0x40));
            else if (colour == kBadge)
                ++filled;
        }
    }
    QVERIFY2(filled * 5 > badge * badge, qPrintable(QString::number(filled)));

    // 150 is drawn as 99, and two digits differ from one.
    QCOMPARE(trayImage(TrayBadge::trayIcon(m_base, 150), side),
             trayImage(TrayBadge::trayIcon(m_base, 99), side));
    QVERIFY(trayImage(TrayBadge::trayIcon(m_base, 99), side) != image);
}

void TestTrayBadge::windowPixmap()
{
    const QImage image
        = TrayBadge::windowPixmap(m_base, 3).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(96, 96));
    // A badge of 43 pixels at the bottom-left corner, 4.5 in.
    QCOMPARE(image.pixelColor(26, 56), kBadge);
    QCOMPARE(image.pixelColor(90, 10), QColor(0x20, 0xa0, 0x40));
    QCOMPARE(image.pixelColor(2, 60), QColor(0x20, 0xa0, 0x40));
}

// Where a badge sits in a picture: 't' top-left, 'b' bottom-left, '-' none;
// a quarter with a fourth of its pixels in the badge colour holds one.
static char badgeCorner(const QImage &image)
{
    const int half = image.width() / 2;
    const auto filled = [&](int top) {
        int n = 0;
        for (int y = top; y < top + half; ++y)
            for (int x = 0; x < half; ++x)
                n += image.pixelColor(x, y) == kBadge;
        return n * 4 > half * half;
    };
    return filled(0) ? 't' : filled(half) ? 'b' : '-';
}

void TestTrayBadge::pictures_data()
{
    QTest::addColumn<bool>("separate");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("badgeShown");
    QTest::addColumn<int>("traySizes"); // pixmaps in the tray icon
    QTest::addColumn<char>("trayBadge");
    QTest::addColumn<char>("windowBadge"); // 'k': the window icon stays
    QTest::addColumn<bool>("resetWindow");
    QTest::newRow("one icon, badge") << false << 3 << true << 8 << 't' << 'b' << false;
    QTest::newRow("one icon, mid-blink") << false << 3 << false << 1 << '-' << 'k' << false;
    QTest::newRow("one icon, read") << false << 0 << true << 1 << '-' << 'k' << true;
    QTest::newRow("one icon, never blinked") << false << 0 << false << 1 << '-' << 'k' << false;
    QTest::newRow("separate, badge") << true << 3 << true << 1 << 'b' << 'b' << false;
    QTest::newRow("separate, mid-blink") << true << 3 << false << 1 << '-' << 'k' << false;
    QTest::newRow("separate, read") << true << 0 << true << 1 << '-' << 'k' << true;
    QTest::newRow("separate, 150") << true << 150 << true << 1 << 'b' << 'b' << false;
}

// Which pictures one redraw sets, with one tray icon for everything and
// with a separate one for chats.
void TestTrayBadge::pictures()
{
    QFETCH(bool, separate);
    QFETCH(int, count);
    QFETCH(bool, badgeShown);
    QFETCH(int, traySizes);
    QFETCH(char, trayBadge);
    QFETCH(char, windowBadge);
    QFETCH(bool, resetWindow);

    TrayBadge::State state;
    state.count = count;
    state.badgeShown = badgeShown;
    state.separateChatIcon = separate;
    state.windowRatio = 2.0;
    const TrayBadge::Pictures out = TrayBadge::pictures(m_base, m_base, state);
    QCOMPARE(out.resetWindow, resetWindow);
    QCOMPARE(out.tray.availableSizes().size(), traySizes);
    QCOMPARE(badgeCorner(trayImage(out.tray, 48)), trayBadge);
    if (windowBadge == 'k') {
        QVERIFY(out.window.isNull());
    } else {
        // The separate icon's window badge follows the window's pixel ratio.
        const int side = separate ? 192 : 96;
        QCOMPARE(out.window.availableSizes(), QList<QSize>({QSize(side, side)}));
        QCOMPARE(badgeCorner(trayImage(out.window, side)), windowBadge);
    }
    if (separate && count > 9 && badgeShown) {
        // Capped at 99 like the single icon.
        state.count = 99;
        QCOMPARE(trayImage(TrayBadge::pictures(m_base, m_base, state).tray, 48),
                 trayImage(out.tray, 48));
    }
}

void TestTrayBadge::contactSheet()
{
    const QIcon logo(QStringLiteral(":/assets/images/logo_new.ico"));
    QVERIFY(!logo.isNull());
    const QList<int> counts {1, 9, 42, 150};
    QImage sheet(4 * 110, 2 * 110, QImage::Format_ARGB32);
    sheet.fill(Qt::lightGray);
    QPainter painter(&sheet);
    for (int i = 0; i < counts.size(); ++i) {
        painter.drawPixmap(i * 110 + 5, 5, TrayBadge::windowPixmap(logo, counts.at(i)));
        painter.drawPixmap(i * 110 + 5, 115,
                           TrayBadge::trayIcon(logo, counts.at(i)).pixmap(48, 48));
        painter.drawPixmap(i * 110 + 60, 115,
                           TrayBadge::trayIcon(logo, counts.at(i)).pixmap(22, 22));
        painter.drawPixmap(i * 110 + 60, 160, TrayBadge::separateChatPixmap(logo, counts.at(i)));
    }
    painter.end();
    QVERIFY(
        sheet.save(artefactPath(QStringLiteral("tst_traybadge"), QStringLiteral("badges.png"))));
}

QTEST_MAIN(TestTrayBadge)
#include "tst_traybadge.moc"
