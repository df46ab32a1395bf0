// The icon-font check box: construction, toggling by pointer paths, the
// silent setter, the glyphs and the hover colours.

#include "widgetfixtures.h"

#include "widgets/checkboxcustom.h"
#include "widgets/checkboxlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>

using namespace WidgetFixtures;

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The darkest pixel of a picture.
QColor darkest(const QImage &image)
{
    QColor result = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.value() < result.value())
                result = c;
        }
    return result;
}

// One step of a pointer path on the check box.
struct Step
{
    QEvent::Type type;
    Qt::MouseButton button;
    bool inside;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Step>)

class TestCheckBoxLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void cornerRadius();
    void pointerPaths_data();
    void pointerPaths();
    void silentSetter();
    void text();
    void glyphs();
    void hoverBackground();
};

void TestCheckBoxLabel::initTestCase()
{
    setUpInterface();
}

void TestCheckBoxLabel::construction()
{
    CheckBoxLabel check;
    QCOMPARE(check.box()->size(), QSize(18, 18));
    QCOMPARE(check.box()->minimumSize(), check.box()->maximumSize());
    QCOMPARE(check.box()->font().family(), QStringLiteral("Fontello"));
    QCOMPARE(check.box()->font().pixelSize(), 18);
    QCOMPARE(check.box()->text(), QString(QChar(0xe80f)));
    QVERIFY(check.textLabel()->isHidden());
    QVERIFY(!check.isChecked());
    QCOMPARE(check.styleSheet(),
             QStringLiteral("CheckBoxLabel{ background:transparent; border-radius: 3px; "
                            "border-width: 0px; border-color: transparent; } "
                            "CheckBoxLabel::hover{background:#ececec;}"));
}

void TestCheckBoxLabel::cornerRadius()
{
    CheckBoxLabel check;
    check.setCornerRadius(12);
    QCOMPARE(check.styleSheet(),
             QStringLiteral("CheckBoxLabel{ background:transparent;  border-color: transparent; "
                            "border-top-left-radius: 12px;border-top-right-radius: 12px;"
                            "border-bottom-left-radius: 12px;border-bottom-right-radius: 12px; } "
                            "CheckBoxLabel::hover{background:#ececec;}"));
    QCOMPARE(check.layout()->contentsMargins(), QMargins(3, 0, 0, 0));
}

void TestCheckBoxLabel::pointerPaths_data()
{
    using S = QVector<Step>;
    const auto press = QEvent::MouseButtonPress;
    const auto release = QEvent::MouseButtonRelease;
    QTest::addColumn<S>("path");
    QTest::addColumn<QList<bool>>("emitted");
    QTest::newRow("left click") << S {{press, Qt::LeftButton, true},
                                      {release, Qt::LeftButton, true}}
                                << QList<bool> {true};
    QTest::newRow("two clicks") << S {{press, Qt::LeftButton, true},
                                      {release, Qt::LeftButton, true},
                                      {press, Qt::LeftButton, true},
                                      {release, Qt::LeftButton, true}}
                                << QList<bool> {true, false};
    // Leaving before the release cancels, and clears the pressed mark.
    QTest::newRow("release outside, then inside") << S {{press, Qt::LeftButton, true},
                                                        {release, Qt::LeftButton, false},
                                                        {release, Qt::LeftButton, true}}
                                                  << QList<bool> {};
    QTest::newRow("right click") << S {{press, Qt::RightButton, true},
                                       {release, Qt::RightButton, true}}
                                 << QList<bool> {};
    // The released button is not looked at.
    QTest::newRow("left press, right release")
        << S {{press, Qt::LeftButton, true}, {release, Qt::RightButton, true}}
        << QList<bool> {true};
    QTest::newRow("release without press") << S {{release, Qt::LeftButton, true}} << QList<bool> {};
}

void TestCheckBoxLabel::pointerPaths()
{
    QFETCH(QVector<Step>, path);
    QFETCH(QList<bool>, emitted);
    CheckBoxLabel check;
    check.setText("Show suggested tags");
    check.resize(200, 30);
    QSignalSpy spy(&check, &CheckBoxLabel::checked);
    for (const Step &step : path) {
        const QPoint at = step.inside ? QPoint(199, 29) : QPoint(200, 10);
        QMouseEvent event(step.type, at, check.mapToGlobal(at), step.button,
                          step.type == QEvent::MouseButtonPress ? step.button : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&check, &event);
    }
    QCOMPARE(spy.count(), emitted.size());
    for (int i = 0; i < emitted.size(); ++i)
        QCOMPARE(spy.at(i).at(0).toBool(), emitted.at(i));
    const bool state = emitted.isEmpty() ? false : emitted.last();
    QCOMPARE(check.isChecked(), state);
    QCOMPARE(check.box()->isChecked(), state);
}

void TestCheckBoxLabel::silentSetter()
{
    CheckBoxLabel check;
    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    PaintCounter counter;
    check.box()->installEventFilter(&counter);
    QSignalSpy spy(&check, &CheckBoxLabel::checked);
    check.setChecked(false);
    QCOMPARE(counter.paints, 0);
    check.setChecked(true);
    QCOMPARE(counter.paints, 1); // at once, not at the next event loop pass
    QVERIFY(check.isChecked());
    check.setChecked(true);
    QCOMPARE(counter.paints, 1);
    QVERIFY(spy.isEmpty());
}

void TestCheckBoxLabel::text()
{
    CheckBoxLabel check;
    check.show();
    check.setText("Show suggested tags");
    QVERIFY(check.textLabel()->isVisible());
    check.setText(QString());
    QVERIFY(check.textLabel()->isHidden());
    check.setText("again");
    QVERIFY(check.textLabel()->isVisible());
}

void TestCheckBoxLabel::glyphs()
{
    QWidget sheet;
    sheet.setStyleSheet("background: white");
    auto *layout = new QHBoxLayout(&sheet);
    CheckBoxLabel *boxes[4];
    const char *texts[4] = {"Unchecked", "Checked", "Hovered", ""};
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new CheckBoxLabel(&sheet);
        boxes[i]->setText(texts[i]);
        layout->addWidget(boxes[i]);
    }
    boxes[1]->setChecked(true);
    boxes[3]->setChecked(true);
    boxes[3]->setFixedSize(30, 30);
    boxes[3]->setCornerRadius(15);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(boxes[2]->box(), &enter);

    const QImage off = boxes[0]->box()->grab().toImage();
    const QImage on = boxes[1]->box()->grab().toImage();
    const QImage hovered = boxes[2]->box()->grab().toImage();
    keepArtefact(sheet, "check-boxes");
    // Two different glyphs, drawn from the top left.
    QVERIFY(off != on);
    QVERIFY(same(darkest(off), QColor(0x79, 0x79, 0x79), 10));
    QVERIFY(same(darkest(on), QColor(0x79, 0x79, 0x79), 10));
    QVERIFY(same(darkest(hovered), QColor(0x11, 0x11, 0x11), 10));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(boxes[2]->box(), &leave);
    QVERIFY(same(darkest(boxes[2]->box()->grab().toImage()), QColor(0x79, 0x79, 0x79), 10));
}

void TestCheckBoxLabel::hoverBackground()
{
    QWidget sheet;
    sheet.setStyleSheet("background: white");
    auto *layout = new QHBoxLayout(&sheet);
    auto *check = new CheckBoxLabel(&sheet);
    layout->addWidget(check);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    const QPoint margin(2, check->height() / 2); // in the layout margin, left of the box
    QVERIFY(same(check->grab().toImage().pixelColor(margin), Qt::white, 0)
            || check->grab().toImage().pixelColor(margin).alpha() == 0);
    check->setAttribute(Qt::WA_UnderMouse);
    const QImage hovered = check->grab().toImage();
    keepArtefact(hovered, "hovered-without-text");
    QCOMPARE(hovered.pixelColor(margin).name(), QStringLiteral("#ececec"));
}

QTEST_MAIN(TestCheckBoxLabel)
#include "tst_checkboxlabel.moc"
