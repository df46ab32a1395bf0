#include "../widgets/widgetfixtures.h"

#include "comments/commentimagelabel.h"
#include "widgets/uimetrics.h"

#include <QSignalSpy>
#include <QTest>

using namespace WidgetFixtures;

namespace {

QPixmap picture(QSize size, qreal ratio)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(0x30, 0x60, 0x90));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Counts the presses and releases that reach it.
class Parent : public QWidget
{
public:
    int seen = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++seen; }
    void mouseReleaseEvent(QMouseEvent *) override { ++seen; }
};

} // namespace

class TestCommentImageLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void beforeAnyPicture();
    void scaling_data();
    void scaling();
    void clickRule_data();
    void clickRule();
};

void TestCommentImageLabel::beforeAnyPicture()
{
    CommentImageLabel label;
    QCOMPARE(label.sizeHint(), QSize(-1, -1));
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    label.resize(120, 40);
    QCOMPARE(label.height(), 40);
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    QSignalSpy clicked(&label, &CommentImageLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
}

void TestCommentImageLabel::scaling_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<int>("minimumWidth");
    QTest::addColumn<int>("shownWidth"); // device pixels
    QTest::addColumn<int>("fixedHeight");

    const int half = qRound(565 * interfaceScale) / 2; // 282 at scale 100
    QTest::newRow("ratio 2") << QSize(400, 300) << 2.0 << 200 << QSize(200, 150) << qMin(200, half)
                             << 400 << 150;
    QTest::newRow("half width") << QSize(600, 450) << 1.0 << 300 << QSize(600, 450) << half << 300
                                << 225;
    QTest::newRow("narrow picture: minimum is its width")
        << QSize(100, 50) << 1.0 << 100 << QSize(100, 50) << 100 << 100 << 50;
    QTest::newRow("wide picture: minimum is L / 2")
        << QSize(900, 300) << 1.0 << 450 << QSize(900, 300) << half << 450 << 150;
    QTest::newRow("odd size at ratio 2 rounds halves up")
        << QSize(301, 201) << 2.0 << 151 << QSize(151, 101) << qMin(151, half) << 302 << 101;
}

void TestCommentImageLabel::scaling()
{
    QFETCH(QSize, pixels);
    QFETCH(qreal, ratio);
    QFETCH(int, width);
    QFETCH(QSize, natural);
    QFETCH(int, minimumWidth);
    QFETCH(int, shownWidth);
    QFETCH(int, fixedHeight);

    QCOMPARE(qRound(565 * interfaceScale) / 2, 282);
    QWidget host;
    host.resize(1000, 600);
    host.show();
    auto &label = *new CommentImageLabel(&host);
    label.show();
    label.setImage(picture(pixels, ratio));
    QCOMPARE(label.sizeHint(), natural);
    // The fixed height takes the place of the maximum height.
    QCOMPARE(label.maximumWidth(), natural.width());
    QCOMPARE(label.minimumWidth(), minimumWidth);
    label.resize(width, 10);
    QCOMPARE(label.pixmap(Qt::ReturnByValue).width(), shownWidth);
    QCOMPARE(label.height(), fixedHeight);
    QCOMPARE(label.minimumHeight(), fixedHeight);
    QCOMPARE(label.maximumHeight(), fixedHeight);
}

void TestCommentImageLabel::clickRule_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left press and release inside") << "pLin rLin" << 1;
    QTest::newRow("release outside") << "pLin rLout" << 0;
    QTest::newRow("release without a new press") << "pLin rLout rLin" << 0;
    QTest::newRow("right button") << "pRin rRin" << 0;
    QTest::newRow("two clicks") << "pLin rLin pLin rLin" << 2;
}

void TestCommentImageLabel::clickRule()
{
    QFETCH(QString, script);
    QFETCH(int, clicks);
    Parent parent;
    auto *label = new CommentImageLabel(&parent);
    label->setImage(picture(QSize(200, 100), 1.0));
    label->resize(200, 100);
    parent.resize(400, 200);
    parent.show();
    QSignalSpy clicked(label, &CommentImageLabel::clicked);
    play(label, script);
    QCOMPARE(clicked.count(), clicks);
    // Presses and releases on the label stay with it.
    QCOMPARE(parent.seen, 0);
}

QTEST_MAIN(TestCommentImageLabel)
#include "tst_commentimagelabel.moc"
