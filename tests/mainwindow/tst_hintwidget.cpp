#include "formfixture.h"

#include "core/globals.h"
#include "core/settings.h"
#include "tasks/hintwidget.h"
#include "widgets/clickablelabel.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>

using namespace FormFixture;

namespace {

QLabel *hintLabel(const HintWidget &bubble)
{
    return child<QLabel>(bubble, "hint");
}

// The five tips the bubble draws from.
const QStringList &tips()
{
    static const QStringList all {
        "<b><span style=\"color:#d44d32;\">Screenshots mode: </span></b><i>Hold <b>CTRL</b> to "
        "move frame</i>",
        "<b><span style=\"color:#d44d32;\">Screenshots mode: </span></b><i>Hold <b>SHIFT</b> "
        "to draw straight lines</i>",
        "<b><span style=\"color:#d44d32;\">Screenshots mode: </span></b><i>Hold <b>SHIFT</b> "
        "to draw square</i>",
        "<b><span style=\"color:#d44d32;\">Screenshots mode: </span></b><i>Use keyboard arrow "
        "keys to move selected object</i>",
        "<i>You can define hotkeys for different tools and actions on the Settings screen</i>",
    };
    return all;
}

// Lets the bubble's deferred read of the settings run.
void settle()
{
    QTest::qWait(30);
}

} // namespace

class TestHintWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void setting_data();
    void setting();
    void keepsItsTipUntilCleared();
    void closing();
    void onlyTheCloseGlyphAnnounces();
    void looks_data();
    void looks();
    void registrationEndsWithTheBubble();
};

void TestHintWidget::initTestCase()
{
    registerFonts();
    useFontPixelSize(15);
}

void TestHintWidget::cleanup()
{
    Globals::instance().settings()->setShowHintAboutApp(true);
    useFontPixelSize(15);
}

void TestHintWidget::setting_data()
{
    QTest::addColumn<bool>("showHints");
    QTest::newRow("hints on") << true;
    QTest::newRow("hints off") << false;
}

void TestHintWidget::setting()
{
    QFETCH(bool, showHints);
    Globals::instance().settings()->setShowHintAboutApp(showHints);
    QWidget parent;
    auto *bubble = new HintWidget(&parent);
    parent.show();
    // Until the settings are read the bubble is enabled and shown.
    QVERIFY(bubble->isHintEnabled());
    QVERIFY(bubble->isVisible());
    settle();
    QCOMPARE(bubble->isHintEnabled(), showHints);
    QCOMPARE(bubble->isVisible(), showHints);
    bubble->updateHint();
    QCOMPARE(hintLabel(*bubble)->text().isEmpty(), !showHints);
}

void TestHintWidget::keepsItsTipUntilCleared()
{
    HintWidget bubble;
    settle();
    QVERIFY(hintLabel(bubble)->text().isEmpty());
    bubble.updateHint();
    const QString first = hintLabel(bubble)->text();
    QVERIFY(tips().contains(first));
    QCOMPARE(bubble.size(), bubble.sizeHint());

    // A second call keeps the tip; after clearHint a new one is drawn from
    // the five (it may be the same one again).
    for (int i = 0; i < 20; ++i) {
        bubble.updateHint();
        QCOMPARE(hintLabel(bubble)->text(), first);
    }
    QSet<QString> drawn;
    for (int i = 0; i < 200; ++i) {
        bubble.clearHint();
        QVERIFY(hintLabel(bubble)->text().isEmpty());
        bubble.updateHint();
        QVERIFY(tips().contains(hintLabel(bubble)->text()));
        drawn << hintLabel(bubble)->text();
    }
    QCOMPARE(drawn.size(), 5);
}

void TestHintWidget::closing()
{
    QWidget parent;
    auto *bubble = new HintWidget(&parent);
    parent.show();
    settle();
    bubble->updateHint();
    QSignalSpy updated(bubble, &HintWidget::hintUpdated);

    auto *close = child<ClickableLabel>(*bubble, "closeButton");
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(updated.count(), 1);
    QVERIFY(!bubble->isHintEnabled());
    QVERIFY(!bubble->isVisible());
    QVERIFY(hintLabel(*bubble)->text().isEmpty());
    // The user closed this bubble; the setting stays as it was.
    QVERIFY(Globals::instance().settings()->showHintAboutApp());
    bubble->updateHint();
    QVERIFY(hintLabel(*bubble)->text().isEmpty());

    // The settings page switches hints on again.
    bubble->setHintEnabled(true);
    QVERIFY(bubble->isVisible());
    bubble->updateHint();
    QVERIFY(!hintLabel(*bubble)->text().isEmpty());
}

void TestHintWidget::onlyTheCloseGlyphAnnounces()
{
    HintWidget bubble;
    QSignalSpy updated(&bubble, &HintWidget::hintUpdated);
    bubble.updateHint();
    bubble.setHintEnabled(false);
    bubble.setHintEnabled(true);
    bubble.clearHint();
    settle();
    QCOMPARE(updated.count(), 0);
}

void TestHintWidget::looks_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<int>("glyphSide");
    QTest::newRow("font 15") << 15
                             << "HintWidget {background-color: white; border-radius: 4px; border: "
                                "1px solid #dadada; margin-top: 15px;}"
                             << 25;
    QTest::newRow("font 21") << 21
                             << "HintWidget {background-color: white; border-radius: 5px; border: "
                                "1px solid #dadada; margin-top: 21px;}"
                             << 35;
}

void TestHintWidget::looks()
{
    QFETCH(int, base);
    QFETCH(QString, styleSheet);
    QFETCH(int, glyphSide);
    useFontPixelSize(base);

    QWidget parent;
    parent.resize(scaledPx(879), scaledPx(80));
    auto *bubble = new HintWidget(&parent);
    QCOMPARE(bubble->styleSheet(), styleSheet);
    QCOMPARE(bubble->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(bubble->layout()->objectName(), QString("hintWidgetLayout"));

    auto *close = child<ClickableLabel>(*bubble, "closeButton");
    QCOMPARE(close->font().family(), QString("Fontello"));
    QCOMPARE(close->text(), QString(QChar(0xe908)));
    QCOMPARE(close->minimumSize(), QSize(glyphSide, glyphSide));
    QCOMPARE(close->maximumSize(), QSize(glyphSide, glyphSide));
    QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(hintLabel(*bubble)->alignment(), Qt::AlignCenter);

    bubble->setFixedWidth(scaledPx(879));
    bubble->updateHint();
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    settle();
    const QImage image
        = keepPicture(*bubble, "tst_hintwidget", QStringLiteral("bubble-%1px").arg(base));
    // Inside the frame, below its top margin, the bubble is white.
    QCOMPARE(image.pixelColor(px10, bubble->height() - px10), QColor(Qt::white));
    // Above the frame is the margin that keeps it off the row above.
    QVERIFY(image.pixelColor(bubble->width() / 2, px15 / 2) != QColor(0xda, 0xda, 0xda));
}

void TestHintWidget::registrationEndsWithTheBubble()
{
    auto *bubble = new HintWidget;
    Globals::instance().setHintWidget(bubble);
    QCOMPARE(Globals::instance().hintWidget(), bubble);
    delete bubble;
    QCOMPARE(Globals::instance().hintWidget(), nullptr);
}

QTEST_MAIN(TestHintWidget)
#include "tst_hintwidget.moc"
