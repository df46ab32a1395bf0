// The link label, the busy button and the one-line eliding label.

#include "widgetfixtures.h"

#include "platform/widgets/busyspinner.h"
#include "widgets/buttonlabel.h"
#include "widgets/elidedlabel.h"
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
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("underline");

    const QString button("color: white; background-color: %1; border-radius: 3px;");
    QTest::newRow("link, normal") << true << true << "" << "color: #ff7ea8e8" << false;
    QTest::newRow("link, hovered") << true << true << "enter" << "color: #ff90b0e0" << true;
    QTest::newRow("link, left") << true << true << "enter leave" << "color: #ff7ea8e8" << false;
    QTest::newRow("link, disabled") << true << false << "enter" << "color: #ff7ea8e8" << false;
    QTest::newRow("button, normal") << false << true << "" << button.arg("#ff588bd6") << false;
    QTest::newRow("button, hovered") << false << true << "enter" << button.arg("#ff7494c3")
                                     << false;
    QTest::newRow("button, left") << false << true << "enter leave" << button.arg("#ff588bd6")
                                  << false;
    QTest::newRow("button, disabled") << false << false << "enter" << button.arg("#ff588bd6")
                                      << false;
}

void TestLabels::hoverLook()
{
    QFETCH(bool, link);
    QFETCH(bool, enabled);
    QFETCH(QString, script);
    QFETCH(QString, sheet);
    QFETCH(bool, underline);

    std::unique_ptr<QLabel> label;
    if (link)
        label = std::make_unique<LinkLabel>();
    else
        label = std::make_unique<ButtonLabel>();
    label->setText("Sign in");
    label->resize(80, 30);
    label->setEnabled(enabled);
    play(label.get(), script);
    QCOMPARE(label->styleSheet(), sheet);
    QCOMPARE(label->font().underline(), underline);
    if (link) {
        // The text's ink at its strongest is the link colour.
        QFont large = label->font();
        large.setPixelSize(40);
        large.setBold(true);
        label->setFont(large);
        label->resize(200, 60);
        const QImage image = render(label.get());
        const QColor wanted(sheet.mid(7));
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found = near(image.pixelColor(x, y), wanted);
        QVERIFY2(found, qPrintable(wanted.name()));
    } else {
        // The fill in the middle of the button, clear of the text.
        const QColor fill = QColor(sheet.section("background-color: ", 1).left(9));
        QVERIFY(near(render(label.get()).pixelColor(3, 15), fill));
        QVERIFY(near(render(label.get()).pixelColor(40, 2), fill));
    }
}

void TestLabels::spinner_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("spinning");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("start") << "start" << "" << true << false;
    QTest::newRow("start, stop") << "start stop" << "Sign in" << false << true;
    QTest::newRow("new text while spinning") << "start text" << "Wait" << true << false;
    QTest::newRow("new text, then stop") << "start text stop" << "Wait" << false << true;
    QTest::newRow("stop without start") << "stop" << "Sign in" << false << true;
    QTest::newRow("stop enables a disabled button")
        << "disable stop" << "Sign in" << false << true;
    QTest::newRow("disabled, start, stop") << "disable start stop" << "Sign in" << false << true;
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
    QTest::newRow("text from the constructor shows at the first resize") << "ctor wide" << true
                                                                          << false;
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
