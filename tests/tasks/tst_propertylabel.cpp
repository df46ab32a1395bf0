#include "../widgets/widgetfixtures.h"

#include "core/globals.h"
#include "pickers/digitlabel.h"
#include "pickers/messagewindow.h"
#include "pickers/propertylabel.h"
#include "platform/iconfont/iconfontkit.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace WidgetFixtures;

class TestPropertyLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void newChipShowsOnlyItsBackground();
    void partsFollowTheirContent();
    void clickRule_data();
    void clickRule();
    void styleTextAndHover();
    void numberEndsAtTheOutlineWidth_data();
    void numberEndsAtTheOutlineWidth();
    void numberFontWeightFollowsBold();
    void digitIconFontSizes();
    void messageWindowShowsPlainText();
};

void TestPropertyLabel::newChipShowsOnlyItsBackground()
{
    PropertyLabel chip;
    chip.show();
    const QList<QLabel *> parts = chip.findChildren<QLabel *>();
    QCOMPARE(parts.size(), 3);
    for (QLabel *part : parts)
        QVERIFY(part->isHidden());
    QCOMPARE(chip.height(), iconFontPixelSize * 64 / 40 + scaledPx(8));
    QCOMPARE(chip.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(chip.iconHeight(), iconFontPixelSize * 64 / 40 - scaledPx(4));
    QVERIFY(chip.styleSheet().contains("background-color: #00000000;"));
}

void TestPropertyLabel::partsFollowTheirContent()
{
    PropertyLabel chip;
    QLabel *text = chip.findChildren<QLabel *>().at(1);
    chip.setText("In progress");
    QVERIFY(!text->isHidden());
    QCOMPARE(chip.text(), QString("In progress"));
    chip.setText(QString());
    QVERIFY(text->isHidden());
    chip.setText("Done");
    QVERIFY(!text->isHidden());

    chip.setDigitText(QString(QChar(0xf073)));
    QVERIFY(!chip.digitLabel()->isHidden());
    chip.setDigitText(QString());
    QVERIFY(chip.digitLabel()->isHidden());
    chip.setDigitVisible(true);
    QVERIFY(!chip.digitLabel()->isHidden());

    QLabel *icon = chip.findChildren<QLabel *>().at(2);
    chip.setIcon(PaintFixtures::solid(QSize(40, 20), Qt::red), "<b>Ann</b> & co");
    QVERIFY(!icon->isHidden());
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(chip.iconHeight(), chip.iconHeight()));
    // A name is shown as written, never read as markup.
    QCOMPARE(icon->toolTip(), QString("<html>&lt;b&gt;Ann&lt;/b&gt; &amp; co</html>"));
    chip.setIcon(QPixmap(), "other");
    QVERIFY(icon->isHidden());
    QCOMPARE(icon->toolTip(), QString("<html>&lt;b&gt;Ann&lt;/b&gt; &amp; co</html>"));

    chip.setTextColor(QColor(1, 2, 3));
    QCOMPARE(text->styleSheet(), QString("color: #010203;"));
    QCOMPARE(chip.digitLabel()->styleSheet(), QString("color: #010203;"));
}

void TestPropertyLabel::clickRule_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("clicks");
    QTest::newRow("press and release inside") << "pLin rLin" << 1;
    QTest::newRow("right button clicks too") << "pRin rRin" << 1;
    QTest::newRow("release outside") << "pLin rLout" << 0;
    QTest::newRow("release without press") << "rLin" << 0;
    QTest::newRow("second release after a click") << "pLin rLin rLin" << 1;
}

void TestPropertyLabel::clickRule()
{
    QFETCH(QString, script);
    QFETCH(int, clicks);
    PropertyLabel chip;
    chip.resize(120, chip.height());
    chip.show();
    QSignalSpy clicked(&chip, &PropertyLabel::clicked);
    play(&chip, script);
    QCOMPARE(clicked.count(), clicks);
}

void TestPropertyLabel::styleTextAndHover()
{
    PropertyLabel chip;
    chip.resize(100, chip.height());
    chip.show();
    const QString before = chip.styleSheet();
    chip.setBackgroundColor(QColor(0x0a, 0x14, 0x1e, 0x28));
    QCOMPARE(chip.styleSheet(), before);
    chip.updateStyle();
    QCOMPARE(chip.styleSheet(),
             QString("PropertyLabel { border-radius: 0px solid transparent; "
                     "background-color: #280a141e; }"));
    chip.setHoverColor(QColor(0xec, 0xec, 0xec));
    enter(&chip);
    QVERIFY(chip.styleSheet().contains("#ffececec"));
    QVERIFY(same(render(&chip).pixelColor(2, 2), QColor(0xec, 0xec, 0xec)));
    leave(&chip);
    QVERIFY(chip.styleSheet().contains("#280a141e"));
    QCOMPARE(chip.globalPosition(), chip.mapToGlobal(QPoint(0, 0)));
}

void TestPropertyLabel::numberEndsAtTheOutlineWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("outline 2") << 2;
    QTest::newRow("outline 8") << 8;
}

void TestPropertyLabel::numberEndsAtTheOutlineWidth()
{
    QFETCH(int, width);
    DigitLabel label;
    label.setFixedSize(80, 50);
    label.setStyleSheet("background: white;");
    label.setNumberFont(32, 50, true);
    label.setNumberBrush(Qt::red);
    label.setNumberOutline(Qt::transparent, width);
    label.show();
    QVERIFY(PaintFixtures::inkBox(render(&label), [](const QColor &c) {
                return c.red() > 200 && c.green() < 80;
            }).isEmpty());
    label.setNumber(7);
    const QImage image = render(&label);
    keepArtefact(image, QStringLiteral("digit-outline-%1").arg(width));
    const QRect ink = PaintFixtures::inkBox(
        image, [](const QColor &c) { return c.red() > 200 && c.green() < 80; });
    QVERIFY(!ink.isEmpty());
    // The path starts at the glyph's origin, so its left side bearing moves
    // the ink a pixel or two to the right of that mark.
    const int fromRight = label.width() - 1 - ink.right();
    QVERIFY2(fromRight >= width - 3 && fromRight <= width + 1,
             qPrintable(QString::number(fromRight)));
    QVERIFY2(ink.bottom() >= label.height() - 3, qPrintable(QString::number(ink.bottom())));
}

void TestPropertyLabel::numberFontWeightFollowsBold()
{
    DigitLabel label;
    label.setNumberFont(20, 80, false);
    QCOMPARE(label.numberFont().weight(), 50);
    QCOMPARE(label.numberFont().pixelSize(), 20);
    label.setNumberFont(20, 30, true);
    QCOMPARE(label.numberFont().weight(), 75);
    QVERIFY(label.numberText().isEmpty());
    label.setNumber(0);
    QCOMPARE(label.numberText(), QString("0"));
}

void TestPropertyLabel::digitIconFontSizes()
{
    PropertyLabel chip;
    chip.setDigitIconFont(23);
    QCOMPARE(chip.digitLabel()->font().pixelSize(), 23);
    QCOMPARE(chip.digitLabel()->font().family(), Globals::instance().awesome()->fontName());
    chip.setDigitIconFont(0);
    QCOMPARE(chip.digitLabel()->font().pixelSize(), 23);
    chip.setDigitIconFont(-1);
    QCOMPARE(chip.digitLabel()->font().pixelSize(), iconFontPixelSize);
}

void TestPropertyLabel::messageWindowShowsPlainText()
{
    auto *window = new MessageWindow("<b>Server error</b>");
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MessageWindow> guard(window);
    window->show();
    QCOMPARE(window->textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(window->textLabel()->text(), QString("<b>Server error</b>"));
    QVERIFY(window->width() > 2 * scaledPx(200));
    QVERIFY(window->height() > 2 * scaledPx(200));
    QCOMPARE(window->closeButton()->text(), QString(QChar(0xf00d)));
    keepArtefact(*window, "message-window");
    play(window->closeButton(), "pLin rLin");
    QTRY_VERIFY(!guard);
}

QTEST_MAIN(TestPropertyLabel)
#include "tst_propertylabel.moc"
