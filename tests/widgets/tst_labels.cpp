// The link label, the busy button and the one-line eliding label.

#include "widgetfixtures.h"

#include "platform/widgets/busyspinner.h"
#include "widgets/buttonlabel.h"
#include "widgets/elidedlabel.h"
#include "widgets/eventfilters.h"
#include "widgets/linklabel.h"
#include "widgets/uimetrics.h"

#include <QSignalSpy>

using namespace WidgetFixtures;

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pointer_data();
    void pointer();
    void hoverLook_data();
    void hoverLook();
    void buttonHoverLeavesItsSpinnerAlone();
    void spinner_data();
    void spinner();
    void spinnerGeometry_data();
    void spinnerGeometry();
    void elision_data();
    void elision();
};

void TestLabels::initTestCase()
{
    baseFontPixelSize = 15;
    buildUiMetrics(100);
}

void TestLabels::pointer_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("clicks");
    for (bool link : {true, false}) {
        const char *name = link ? "link" : "button";
        QTest::addRow("%s: left click", name) << link << "pLin rLin" << 1;
        QTest::addRow("%s: right click", name) << link << "pRin rRin" << 1;
        QTest::addRow("%s: release outside", name) << link << "pLin rLout" << 0;
        QTest::addRow("%s: release outside disarms", name) << link << "pLin rLout rLin" << 0;
        QTest::addRow("%s: release without press", name) << link << "rLin" << 0;
        QTest::addRow("%s: two clicks", name) << link << "pLin rLin pRin rLin" << 2;
    }
}

void TestLabels::pointer()
{
    QFETCH(bool, link);
    QFETCH(QString, script);
    QFETCH(int, clicks);
    std::unique_ptr<QLabel> label;
    if (link)
        label = std::make_unique<LinkLabel>();
    else
        label = std::make_unique<ButtonLabel>();
    label->resize(80, 30);
    QSignalSpy spy(label.get(), SIGNAL(clicked()));
    play(label.get(), script);
    QCOMPARE(spy.count(), clicks);
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
}

void TestLabels::hoverLook_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QColor>("colour"); // the link's text, the button's fill
    QTest::addColumn<bool>("underline");

    const QColor link(0x7e, 0xa8, 0xe8), linkHover(0x90, 0xb0, 0xe0);
    const QColor button(0x58, 0x8b, 0xd6), buttonHover(0x74, 0x94, 0xc3);
    QTest::newRow("link, normal") << true << true << "" << link << false;
    QTest::newRow("link, hovered") << true << true << "enter" << linkHover << true;
    QTest::newRow("link, left") << true << true << "enter leave" << link << false;
    QTest::newRow("link, disabled") << true << false << "enter" << link << false;
    QTest::newRow("button, normal") << false << true << "" << button << false;
    QTest::newRow("button, hovered") << false << true << "enter" << buttonHover << false;
    QTest::newRow("button, left") << false << true << "enter leave" << button << false;
    QTest::newRow("button, disabled") << false << false << "enter" << button << false;
    QTest::newRow("button, hovered twice")
        << false << true << "enter leave enter" << buttonHover << false;
}

void TestLabels::hoverLook()
{
    QFETCH(bool, link);
    QFETCH(bool, enabled);
    QFETCH(QString, script);
    QFETCH(QColor, colour);
    QFETCH(bool, underline);

    std::unique_ptr<QLabel> label;
    if (link)
        label = std::make_unique<LinkLabel>();
    else
        label = std::make_unique<ButtonLabel>();
    label->setText("Sign in");
    QFont large = label->font();
    large.setPixelSize(40);
    large.setBold(true);
    label->setFont(large);
    label->resize(200, 60);
    label->setEnabled(enabled);
    label->show();
    QVERIFY(QTest::qWaitForWindowExposed(label.get()));
    play(label.get(), script);
    QCOMPARE(label->font().underline(), underline);
    const QImage image = render(label.get());
    if (link) {
        // The text's ink at its strongest is the link colour.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found = near(image.pixelColor(x, y), colour);
        QVERIFY2(found, qPrintable(colour.name()));
    } else {
        // The fill, clear of the text.
        QVERIFY2(near(image.pixelColor(3, 30), colour), qPrintable(image.pixelColor(3, 30).name()));
        QVERIFY(near(image.pixelColor(100, 2), colour));
        // White text.
        bool white = false;
        for (int x = 0; x < image.width() && !white; ++x)
            white = near(image.pixelColor(x, 30), Qt::white);
        QVERIFY(white);
    }
}

void TestLabels::buttonHoverLeavesItsSpinnerAlone()
{
    ButtonLabel button;
    button.resize(160, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(button.spinner());
    int styleChanges = 0;
    button.spinner()->installEventFilter(
        new EventFilter(button.spinner(), QEvent::StyleChange, [&](QEvent *) {
            ++styleChanges;
            return false;
        }));
    for (int i = 0; i < 5; ++i) {
        play(&button, "enter");
        QVERIFY(near(render(&button).pixelColor(3, 20), accentHoverColor));
        play(&button, "leave");
        QVERIFY(near(render(&button).pixelColor(3, 20), buttonLabelColor));
    }
    QCOMPARE(styleChanges, 0);
}

void TestLabels::spinner_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("spinning");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("start") << "start"
                           << "" << true << false;
    QTest::newRow("start, stop") << "start stop"
                                 << "Sign in" << false << true;
    QTest::newRow("new text while spinning") << "start text"
                                             << "Wait" << true << false;
    QTest::newRow("new text, then stop") << "start text stop"
                                         << "Wait" << false << true;
    QTest::newRow("stop without start") << "stop"
                                        << "Sign in" << false << true;
    QTest::newRow("stop enables a disabled button") << "disable stop"
                                                    << "Sign in" << false << true;
    QTest::newRow("disabled, start, stop") << "disable start stop"
                                           << "Sign in" << false << true;
}

void TestLabels::spinner()
{
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    QFETCH(bool, spinning);
    QFETCH(bool, enabled);

    ButtonLabel button;
    button.setText("Sign in");
    button.resize(200, 40);
    button.show();
    for (const QString &step : steps.split(' ')) {
        if (step == "start")
            button.startSpinner();
        else if (step == "stop")
            button.stopSpinner();
        else if (step == "text")
            button.setText("Wait");
        else if (step == "disable")
            button.setEnabled(false);
    }
    QCOMPARE(button.text(), shown);
    QCOMPARE(button.isSpinning(), spinning);
    QCOMPARE(button.isEnabled(), enabled);
    QVERIFY(button.spinner());
    QCOMPARE(button.spinner()->isHidden(), !spinning);
    if (enabled) {
        QSignalSpy clicks(&button, &ButtonLabel::clicked);
        play(&button, "pLin rLin");
        QCOMPARE(clicks.count(), 1);
    }
}

void TestLabels::spinnerGeometry_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("width");
    QTest::newRow("40") << 40 << 5 << 6 << 1;
    QTest::newRow("6") << 6 << 0 << 1 << 1;
    QTest::newRow("100") << 100 << 14 << 14 << 2;
}

void TestLabels::spinnerGeometry()
{
    QFETCH(int, height);
    QFETCH(int, inner);
    QFETCH(int, length);
    QFETCH(int, width);
    ButtonLabel button;
    QVERIFY(!button.spinner());
    button.resize(160, height);
    QTest::qWait(0);
    button.show();
    QVERIFY(button.spinner());
    QCOMPARE(button.spinner()->innerRadius(), inner);
    QCOMPARE(button.spinner()->lineLength(), length);
    QCOMPARE(button.spinner()->lineWidth(), width);
    QCOMPARE(button.spinner()->geometry().center(), button.rect().center());
}

void TestLabels::elision_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("empty");

    QTest::newRow("fits") << "wide" << true << false;
    QTest::newRow("narrowed") << "wide narrow" << false << false;
    QTest::newRow("widened again") << "wide narrow wide" << true << false;
    QTest::newRow("cleared, resized") << "wide clear narrow wide" << false << true;
    QTest::newRow("text from the constructor shows at the first resize")
        << "ctor wide" << true << false;
}

void TestLabels::elision()
{
    QFETCH(QString, steps);
    QFETCH(bool, whole);
    QFETCH(bool, empty);

    const QString text = "Re: the quarterly numbers are in the shared folder";
    std::unique_ptr<ElidedLabel> label;
    if (steps.startsWith("ctor")) {
        label = std::make_unique<ElidedLabel>(text);
        QVERIFY(label->text().isEmpty());
    } else {
        label = std::make_unique<ElidedLabel>();
        label->setContentsMargins(4, 0, 6, 0);
        label->setText(text);
    }
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Hidden widgets get their resize events when shown.
    label->show();
    const int full = label->fontMetrics().horizontalAdvance(text);
    for (const QString &step : steps.split(' ')) {
        if (step == "wide")
            label->resize(full + 40, 20);
        else if (step == "narrow")
            label->resize(full / 2, 20);
        else if (step == "clear")
            label->clear();
    }
    QCOMPARE(label->fullText(), empty ? QString() : text);
    if (empty) {
        QVERIFY(label->text().isEmpty());
    } else if (whole) {
        QCOMPARE(label->text(), text);
    } else {
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= full / 2 - 10);
        QVERIFY(text.startsWith(label->text().chopped(1)));
    }
}

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
