// The tag chip: arrow and cross under the pointer, clicks, and tag names
// shown as the plain text they are.
#include "widgetfixtures.h"

#include "widgets/taglabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>

using namespace WidgetFixtures;

namespace {

// The chip's three labels in layout order: text, cross, arrow.
QList<QLabel *> labels(TagLabel &chip)
{
    QList<QLabel *> found;
    auto *layout = chip.layout();
    for (int i = 0; i < layout->count(); ++i)
        found << qobject_cast<QLabel *>(layout->itemAt(i)->widget());
    return found;
}

bool hasPixel(const QImage &image, const QColor &color, int tolerance = 0)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance
                && qAbs(c.green() - color.green()) <= tolerance
                && qAbs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

} // namespace

class TestTagLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void pointerAndClicks_data();
    void pointerAndClicks();
    void markupShownLiterally();
    void longNameWidensText();
};

// Steps: "enter", "leave", "left", "right" (presses), "disable",
// "hideArrow", "showArrow".
void TestTagLabel::pointerAndClicks_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("crossShown");
    QTest::addColumn<bool>("arrowShown");
    QTest::addColumn<bool>("chipShown");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("leaves");

    QTest::newRow("idle") << "" << false << true << true << 0 << 0;
    QTest::newRow("pointer over") << "enter" << true << false << true << 0 << 0;
    QTest::newRow("pointer left") << "enter leave" << false << true << true << 0 << 1;
    QTest::newRow("left click hides the chip") << "enter left" << true << false << false << 1 << 0;
    QTest::newRow("right press does nothing") << "enter right" << true << false << true << 0 << 0;
    QTest::newRow("arrow hidden by the owner") << "hideArrow" << false << false << true << 0 << 0;
    QTest::newRow("arrow back after leaving")
        << "hideArrow enter leave" << false << true << true << 0 << 1;
    QTest::newRow("showArrow drops the cross")
        << "enter showArrow" << false << true << true << 0 << 0;
    QTest::newRow("disabled ignores the pointer and clicks")
        << "disable enter left leave" << false << true << true << 0 << 0;
}

void TestTagLabel::pointerAndClicks()
{
    QFETCH(QString, steps);
    QFETCH(bool, crossShown);
    QFETCH(bool, arrowShown);
    QFETCH(bool, chipShown);
    QFETCH(int, clicks);
    QFETCH(int, leaves);

    QWidget window;
    auto *chip = new TagLabel(&window);
    chip->setText("Design");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(chip, &TagLabel::clicked);
    QSignalSpy leaved(chip, &TagLabel::mouseLeaved);

    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "enter" || step == "leave") {
            QEvent event(step == "enter" ? QEvent::Enter : QEvent::Leave);
            QApplication::sendEvent(chip, &event);
        } else if (step == "left" || step == "right") {
            // Sent to the chip itself: a disabled widget would not even get it
            // through the window.
            QMouseEvent press(QEvent::MouseButtonPress, chip->rect().center(),
                              step == "left" ? Qt::LeftButton : Qt::RightButton,
                              step == "left" ? Qt::LeftButton : Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(chip, &press);
        } else if (step == "disable") {
            chip->setEnabled(false);
        } else if (step == "hideArrow") {
            chip->hideArrow();
        } else if (step == "showArrow") {
            chip->showArrow();
        }
    }
    const QList<QLabel *> parts = labels(*chip);
    QCOMPARE(parts.at(1)->isVisibleTo(chip), crossShown);
    QCOMPARE(parts.at(2)->isVisibleTo(chip), arrowShown);
    QCOMPARE(chip->isVisible(), chipShown);
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(leaved.size(), leaves);
}

// A tag name comes from another user: markup in it is text, never rich text.
void TestTagLabel::markupShownLiterally()
{
    const QString name = QStringLiteral("<b>urgent</b> &amp; <a href=\"http://x\">x</a>");
    QWidget window;
    window.setStyleSheet("background: white;");
    auto *layout = new QHBoxLayout(&window);
    auto *chip = new TagLabel(&window);
    chip->setText(name);
    layout->addWidget(chip);
    layout->addStretch();
    window.resize(px300 + px100, px40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(chip->text(), name);
    QLabel *text = labels(*chip).at(0);
    QCOMPARE(text->text(), name);
    QCOMPARE(text->textFormat(), Qt::PlainText);
    // As wide as the literal text in the bold font: nothing was swallowed as
    // a tag.
    QVERIFY(text->font().bold());
    const int literalWidth = QFontMetrics(text->font()).horizontalAdvance(name);
    QVERIFY2(qAbs(text->sizeHint().width() - literalWidth) <= 2,
             qPrintable(QString::number(text->sizeHint().width())));

    const QImage idle = keepArtefact(*chip, "chip-idle");
    QVERIFY(hasPixel(idle, QColor(0x2d, 0x5d, 0xa3)));
    QVERIFY(!hasPixel(idle, hoverColor));

    QTest::mouseMove(chip, chip->rect().center());
    QTRY_VERIFY(chip->underMouse());
    QTRY_VERIFY(labels(*chip).at(1)->isVisible());
    const QImage hovered = keepArtefact(*chip, "chip-hovered");
    // Grey background under the pointer, with the cross in place of the arrow.
    QCOMPARE(hovered.pixelColor(px2, hovered.height() / 2), hoverColor);
    QCOMPARE(hovered.pixelColor(hovered.width() - px2, px2 + 1), hoverColor);
}

void TestTagLabel::longNameWidensText()
{
    TagLabel shortChip;
    shortChip.setText("UI");
    TagLabel longChip;
    longChip.setText("Infrastructure and deployment");
    QVERIFY(longChip.sizeHint().width() > shortChip.sizeHint().width());
    for (TagLabel *chip : {&shortChip, &longChip}) {
        const QList<QLabel *> parts = labels(*chip);
        const int mark = QFontMetrics(parts.at(0)->font()).horizontalAdvance("   >");
        QCOMPARE(parts.at(1)->minimumWidth(), mark);
        QCOMPARE(parts.at(1)->maximumWidth(), mark);
        QCOMPARE(parts.at(2)->maximumWidth(), mark);
        QCOMPARE(parts.at(1)->text(), QString::fromUtf8(" \u00d7 "));
        QCOMPARE(parts.at(2)->text(), QStringLiteral(" >"));
    }
    QCOMPARE(shortChip.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(shortChip.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

QTEST_MAIN(TestTagLabel)
#include "tst_taglabel.moc"
